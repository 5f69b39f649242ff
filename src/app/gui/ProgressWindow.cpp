#include "app/gui/ProgressWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/gui/Bindings.h"
#include "app/gui/WindowPlacement.h"
#include "app/shared/DurationText.h"
#include "dataflash/DataFlashOperations.h"

namespace velto::gui {

namespace {

// A window that lives only as long as its command: the factory hands it out as a view, and
// progress steps reach the observer through it.
class ObservedProgressWindow final : public ProgressView {
  public:
    ObservedProgressWindow(QWidget* parent, std::function<void(ProgressWindow&)> observer)
        : window_(new ProgressWindow(parent)), observer_(std::move(observer)) {}
    ~ObservedProgressWindow() override { delete window_; }
    ObservedProgressWindow(const ObservedProgressWindow&) = delete;
    ObservedProgressWindow& operator=(const ObservedProgressWindow&) = delete;

    void SetCaption(const std::string& caption) override { window_->SetCaption(caption); }
    void SetMessage(const std::string& message) override { window_->SetMessage(message); }
    void SetProgress(std::int32_t position, std::int32_t max) override {
        window_->SetProgress(position, max);
        if (observer_) {
            observer_(*window_);
        }
    }
    void Show() override { window_->Show(); }
    void Close() override { window_->Close(); }
    void SetOperationFinished(bool finished) override { window_->SetOperationFinished(finished); }
    ProgressWindow& Window() { return *window_; }

  private:
    ProgressWindow* window_;
    std::function<void(ProgressWindow&)> observer_;
};

}  // namespace

ProgressWindow::ProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint),
      notice_(new QLabel(QStringLiteral("Window cannot be closed until operation finished"), this)),
      message_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      timeLeft_(new QLabel(this)),
      closeButton_(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(QString::fromLatin1(DataFlashOperations::kDefaultCaption));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(420, 150);
    message_->setObjectName(QStringLiteral("messageLabel"));
    bar_->setObjectName(QStringLiteral("MainProgress"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    timeLeft_->setObjectName(QStringLiteral("TimeLeftLabel"));
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    closeButton_->hide();
    connect(closeButton_, &QPushButton::clicked, this, [this] { close(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notice_);
    layout->addWidget(message_);
    layout->addWidget(bar_);
    layout->addWidget(timeLeft_, 0, Qt::AlignRight);
    layout->addWidget(closeButton_, 0, Qt::AlignRight);
}

void ProgressWindow::SetCaption(const std::string& caption) {
    setWindowTitle(ToQt(caption));
}

void ProgressWindow::SetMessage(const std::string& message) {
    // A new message is a new step (loading, verifying, repairing): its time counts afresh.
    if (message_->text() != ToQt(message)) {
        stepStarted_ = true;
        timeLeft_->clear();
    }
    message_->setText(ToQt(message));
    if (isVisible()) {
        message_->repaint();
    }
}

void ProgressWindow::SetProgress(std::int32_t position, std::int32_t max) {
    bar_->setMaximum(std::max(max, 0));
    bar_->setValue(std::clamp(position, 0, std::max(max, 0)));
    if (clock_ != nullptr) {
        if (max != barMax_ || stepStarted_ || position < lastPosition_) {
            // A new bar or a new step: its time counts from here.
            barMax_ = max;
            barStartMs_ = clock_->NowMs();
            barStartPosition_ = std::clamp(position, 0, std::max(max, 0));
            stepStarted_ = false;
        }
        lastPosition_ = position;
        const auto left = shared::TimeLeftMs(position - barStartPosition_, max - barStartPosition_,
                                             clock_->NowMs() - barStartMs_);
        timeLeft_->setText(left ? QStringLiteral("Time left ") +
                                      QString::fromStdString(shared::FormatDuration(*left))
                                : QString());
    }
    Pump();
}

void ProgressWindow::Show() {
    if (!isVisible()) {
        // Centred on the screen, not over the main window: at start-up that is still hidden.
        CentreOnScreen(*this, parentWidget());
        show();
        CentreOnScreen(*this, parentWidget());
        raise();
    }
    Pump();
}

void ProgressWindow::Close() {
    finished_ = true;
    hide();
}

void ProgressWindow::SetOperationFinished(bool finished) {
    finished_ = finished;
}

QString ProgressWindow::Message() const {
    return message_->text();
}

int ProgressWindow::Position() const {
    return bar_->value();
}

int ProgressWindow::Maximum() const {
    return bar_->maximum();
}

QString ProgressWindow::TimeLeft() const {
    return timeLeft_->text();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    if (finished_) {
        event->accept();
    } else {
        event->ignore();
    }
}

void ProgressWindow::reject() {
    if (finished_) {
        QDialog::reject();
    }
}

void ProgressWindow::Pump() {
    // The window is modal: input for the other windows is refused, so handling everything
    // pending only repaints and lets this window be moved.
    QApplication::processEvents();
}

std::unique_ptr<ProgressView> ProgressWindowFactory::OpenProgressView() {
    ++opened;
    auto view = std::make_unique<ObservedProgressWindow>(parent_, onProgress);
    view->Window().SetClock(clock_);
    return view;
}

}  // namespace velto::gui
