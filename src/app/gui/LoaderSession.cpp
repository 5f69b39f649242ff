#include "app/gui/LoaderSession.h"

#include "app/shared/IspFirmwareUpdater.h"

namespace velto::gui {

LoaderSession::LoaderSession(SessionPorts ports)
    : clock_(ports.LinkClock, PumpWithoutInput),
      link_(ports.LinkBridge, clock_, ports.Prompts),
      prompter_(ports.Prompts) {
    if (ports.Updater == nullptr) {
        ownUpdater_ =
            std::make_unique<shared::IspFirmwareUpdater>(ports.LinkBridge, clock_, ports.Prompts);
    }
    controller_ = std::make_unique<MainWindowController>(MainFormPorts{
        link_, ports.Prompts, progress_,
        ports.TypeDialog != nullptr ? *ports.TypeDialog : ownTypeDialog_,
        ports.Updater != nullptr ? *ports.Updater : *ownUpdater_, clipboard_,
        std::move(ports.Folders), shell_, ports.Chooser != nullptr ? ports.Chooser : &ownChooser_});
    link_.ChosenProgrammer = std::move(ports.Programmer);
    // The window keeps a programmer to itself only while an operation runs.
    link_.KeepLockWhenClosed = false;
    controller_->State.Parameters = std::move(ports.Parameters);
    // The window's Load on a one-program programmer asks before writing over its program.
    controller_->State.ConfirmOneProgramOverwrite = true;
    window_ = std::make_unique<MainWindowWidget>(*controller_, ports.Prompts);
    shell_.Attach(window_.get());
    progress_.SetParent(window_.get());
    progress_.SetClock(&clock_);
}

LoaderSession::~LoaderSession() {
    // The window's observers go quietly; the core outlives them.
    window_.reset();
}

bool LoaderSession::Start(const std::function<void()>& afterRead) {
    controller_->RunGuarded([this] { outcome_ = controller_->Read(); });
    if (afterRead) {
        afterRead();
    }
    if (controller_->State.QuitRequested || shell_.CloseRequested()) {
        return false;
    }
    controller_->RunGuarded([this] { controller_->ShowAfterRead(); });
    window_->show();
    return true;
}

}  // namespace velto::gui
