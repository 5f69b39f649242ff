#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "link/Clock.h"
#include "ports/ProgressView.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace velto::gui {

// The "Update Programmer" window in which programmer operations run. It stays on top, blocks
// the other windows and cannot be closed while an operation runs; each progress step repaints
// it and lets the application handle what is pending, so the windows keep painting during a
// long operation.
class ProgressWindow final : public QDialog, public ProgressView {
    Q_OBJECT

  public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    // The clock the link waits on: the time left is worked out from it (none shows none).
    void SetClock(const Clock* clock) { clock_ = clock; }

    void SetCaption(const std::string& caption) override;
    void SetMessage(const std::string& message) override;
    void SetProgress(std::int32_t position, std::int32_t max) override;
    void Show() override;
    void Close() override;
    void SetOperationFinished(bool finished) override;

    bool OperationFinished() const { return finished_; }
    QString Message() const;
    int Position() const;
    int Maximum() const;
    QString TimeLeft() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void Pump();

    QLabel* notice_;
    QLabel* message_;
    QProgressBar* bar_;
    QLabel* timeLeft_;
    QPushButton* closeButton_;
    bool finished_ = true;
    const Clock* clock_ = nullptr;
    // Where the current step began: the time left is worked out from the step's own pace, as a
    // verify reads far faster than a write writes.
    std::uint64_t barStartMs_ = 0;
    std::int32_t barStartPosition_ = 0;
    std::int32_t barMax_ = -1;
    std::int32_t lastPosition_ = 0;
    bool stepStarted_ = true;
};

// Opens one progress window per command. `onProgress`, when set, hears every progress step
// with the window as it is then (tests look at it there).
class ProgressWindowFactory final : public ProgressViewFactory {
  public:
    explicit ProgressWindowFactory(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    void SetClock(const Clock* clock) { clock_ = clock; }
    std::unique_ptr<ProgressView> OpenProgressView() override;

    std::function<void(ProgressWindow&)> onProgress;
    int opened = 0;

  private:
    QWidget* parent_;
    const Clock* clock_ = nullptr;
};

}  // namespace velto::gui
