#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/Dialogs.h"
#include "app/gui/MainWindowWidget.h"
#include "app/gui/ProgrammerChoiceWindow.h"
#include "app/gui/ProgressWindow.h"
#include "app/gui/QtPrompter.h"
#include "app/gui/ResponsiveClock.h"
#include "link/Bridge.h"
#include "link/Clock.h"
#include "window/MainWindowController.h"

namespace velto::gui {

// What one run of the desktop program is made of that differs between the real program and
// its tests: the bridge and clock of the link, the message boxes, the folders and the command
// line. Null dialogs and updaters mean the desktop's own.
struct SessionPorts {
    Bridge& LinkBridge;
    Clock& LinkClock;
    Prompter& Prompts;
    FolderRule Folders;
    std::vector<std::string> Parameters;
    ProgrammerTypeDialog* TypeDialog = nullptr;
    FirmwareUpdater* Updater = nullptr;
    // Which of several connected programmers to use; null means the desktop's own dialog.
    ProgrammerChoiceDialog* Chooser = nullptr;
    // The programmer chosen before the window opens (VELTO_PROGRAMMER); empty: none yet.
    std::string Programmer = {};
};

// The program's objects for one run: the link, the window core with its main window (created
// hidden) and the progress windows; `Start` runs the start-up Read and shows the window.
class LoaderSession {
  public:
    explicit LoaderSession(SessionPorts ports);
    ~LoaderSession();
    LoaderSession(const LoaderSession&) = delete;
    LoaderSession& operator=(const LoaderSession&) = delete;

    // Runs Read as the "Read" button does, then `afterRead`. Unless the program is to end
    // (Abort, a failure that closes it, an unattended run), runs ShowAfterRead and shows the
    // window: true then.
    bool Start(const std::function<void()>& afterRead = {});
    // How the start-up Read ended.
    const ReadOutcome& StartOutcome() const { return outcome_; }

    MainWindowController& Controller() { return *controller_; }
    MainWindowWidget& Window() { return *window_; }
    ProgressWindowFactory& ProgressWindows() { return progress_; }
    DesktopShell& Shell() { return shell_; }
    ProgrammerLink& Link() { return link_; }

  private:
    ResponsiveClock clock_;
    ProgrammerLink link_;
    ProgressWindowFactory progress_;
    QtProgrammerTypeDialog ownTypeDialog_;
    QtProgrammerChoiceDialog ownChooser_;
    std::unique_ptr<FirmwareUpdater> ownUpdater_;
    QtClipboard clipboard_;
    DesktopShell shell_;
    Prompter& prompter_;
    std::unique_ptr<MainWindowController> controller_;
    std::unique_ptr<MainWindowWidget> window_;
    ReadOutcome outcome_;
};

}  // namespace velto::gui
