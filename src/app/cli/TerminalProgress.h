#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "link/Clock.h"
#include "ports/ProgressView.h"

namespace velto::cli {

// The progress window on a terminal: each step on a line of its own, and a bar that shows
// position of total, the time elapsed and the time left, redrawn in place at every whole
// percent. Where the stream is no terminal (a log, a pipe) nothing is redrawn: the bar is a
// line of its own at most once per tenth of the work. Times come from the link's clock, so a
// simulated run shows the protocol's time.
class TerminalProgressView final : public ProgressView {
  public:
    TerminalProgressView(std::ostream& err, const Clock& clock, bool terminal);

    void SetCaption(const std::string& caption) override;
    void SetMessage(const std::string& message) override;
    // The error that follows says it.
    void ShowFailure(const std::string&) override {}
    void SetProgress(std::int32_t position, std::int32_t max) override;
    void Show() override {}
    void Close() override;
    void SetOperationFinished(bool) override {}

  private:
    void EndBar();

    std::ostream& err_;
    const Clock& clock_;
    bool terminal_;
    std::string caption_;
    std::string message_;
    std::uint64_t startMs_ = 0;
    std::int32_t max_ = -1;
    std::int32_t drawnPercent_ = -1;
    bool barOpen_ = false;
};

// With `quiet` (--quiet) the views show nothing: only the errors and the results are printed.
class TerminalProgressFactory final : public ProgressViewFactory {
  public:
    TerminalProgressFactory(std::ostream& err, const Clock& clock, bool terminal, bool quiet)
        : err_(err), clock_(clock), terminal_(terminal), quiet_(quiet) {}
    std::unique_ptr<ProgressView> OpenProgressView() override;

  private:
    std::ostream& err_;
    const Clock& clock_;
    bool terminal_;
    bool quiet_;
};

// The bar line for position of max after `elapsedMs`.
std::string ProgressLine(std::int32_t position, std::int32_t max, std::uint64_t elapsedMs);

}  // namespace velto::cli
