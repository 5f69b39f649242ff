#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace velto {

// The face of the progress window in which programmer operations run: a caption, a message
// line naming the current step and a bar. While an operation runs the window cannot be closed;
// `SetOperationFinished(true)` says it may be. Front ends draw it (a window, a bar on a
// terminal); tests record it.
class ProgressView {
  public:
    virtual ~ProgressView() = default;

    virtual void SetCaption(const std::string& caption) = 0;
    // The current step; the front end repaints at once.
    virtual void SetMessage(const std::string& message) = 0;
    // Why the operation failed, when the command goes on to tell the user the same text in a
    // message: the window keeps it on its message line, a terminal shows it only once.
    virtual void ShowFailure(const std::string& text) { SetMessage(text); }
    // Bar maximum := max, position := position, then let the front end process what is
    // pending (repaint, events). Called at every page or erase block.
    virtual void SetProgress(std::int32_t position, std::int32_t max) = 0;
    virtual void Show() = 0;
    // Releases the window at the end of a command.
    virtual void Close() = 0;
    virtual void SetOperationFinished(bool finished) = 0;
};

// A view that shows nothing, for callers that run an operation without a window.
class NullProgressView final : public ProgressView {
  public:
    void SetCaption(const std::string&) override {}
    void SetMessage(const std::string&) override {}
    void SetProgress(std::int32_t, std::int32_t) override {}
    void Show() override {}
    void Close() override {}
    void SetOperationFinished(bool) override {}
};

// Each command opens its own progress window and releases it at its end.
class ProgressViewFactory {
  public:
    virtual ~ProgressViewFactory() = default;
    virtual std::unique_ptr<ProgressView> OpenProgressView() = 0;
};

}  // namespace velto
