#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "build/DeviceSelection.h"
#include "build/EraseOptions.h"
#include "build/MainLayout.h"
#include "build/Profile.h"
#include "build/Settings.h"
#include "build/SlotList.h"
#include "build/TData.h"
#include "build/Upload.h"
#include "contents/ContentsCommands.h"
#include "contents/ContentsWindow.h"
#include "contents/FirmwareUpdater.h"
#include "contents/MainState.h"
#include "link/ReadProgrammer.h"
#include "ui/Clipboard.h"
#include "ui/MainWindow.h"
#include "ui/ProgrammerTypeDialog.h"
#include "ui/ProgressView.h"
#include "ui/Prompter.h"

namespace velto {

inline constexpr const char* kUnplugMessage = "Unplug Programmer to exit Loader Mode";
inline constexpr const char* kEscapedErrorPrefix = "Application access Error -";

// What the window core asks of the desktop beyond message boxes and file choices: the cursor,
// closing the window and the modal dialogs that belong to the window itself.
class MainShell {
  public:
    virtual ~MainShell() = default;
    virtual void SetBusyCursor(bool busy) = 0;
    // Closes the main window; its close handling (`TMainForm::FormClose`) follows.
    virtual void CloseMainWindow() = 0;
    // The "Erase Options" dialog over `TMainForm::EraseOps`, modal.
    virtual void ShowEraseOptions() = 0;
    // The "Printer Port" dialog, modal; the index of the port chosen (-1 for none).
    virtual std::int32_t ChoosePrinterPort() = 0;
    // The find dialog for the slot list (search down, no direction buttons).
    virtual void ShowFindDialog() = 0;
};

struct MainFormPorts {
    TReadProg& Link;
    Prompter& Prompts;
    ProgressViewFactory& ProgressWindows;
    ProgrammerTypeDialog& TypeDialog;
    FirmwareUpdater& Updater;
    Clipboard& Clip;
    FolderRule Folders;
    MainShell& Shell;
};

// The main window's core: the window's controls and state, the device record and the
// programmer commands behind the buttons. Front ends draw `Window` and `EraseOps`, turn the
// user's actions into the controls' user actions, and call the handlers below at start-up and
// close; every exception that escapes a handler goes through `ReportEscaped`.
class TMainForm final : public ContentsWindow {
  public:
    explicit TMainForm(MainFormPorts ports);
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    ui::MainWindow Window;
    ui::EraseOpsForm EraseOps;
    TData Data;
    MainState State;

    TReadProg& Link() { return p_.Link; }
    Prompter& Prompts() { return p_.Prompts; }
    Clipboard& Clip() { return p_.Clip; }
    MainShell& Shell() { return p_.Shell; }

    // "Read", also run once at start-up before the window is shown.
    ReadOutcome ReadProgButtonClick();
    // First display: runs before the window becomes visible.
    void FormShow();
    // The window closes: settings are written and the user told to unplug, unless the
    // program is quitting from start-up or an unattended run.
    void FormClose();
    // Ctrl+Shift+F1..F5.
    void ServiceKey(int key);
    // Runs a handler; an exception that escapes it is shown and the program goes on.
    void RunGuarded(const std::function<void()>& handler);
    void ReportEscaped(const std::exception& e);

    // The behaviour behind the controls, for front ends that drive it directly.
    DeviceSelection& Devices() { return devices_; }
    MainLayout& Layout() { return layout_; }
    EraseOptions& EraseOptionsLogic() { return eraseOptions_; }
    SettingsFile& Settings() { return settings_; }
    ProfileCommands& Profiles() { return profiles_; }
    SlotList& Slots() { return slots_; }
    SlotUpload& Upload() { return upload_; }
    ContentsCommands& Commands() { return commands_; }

    // ContentsWindow: what Read and the whole-unit commands ask of the window.
    void SetBusyCursor(bool busy) override;
    void ShowSlotList(const TProgramEntryList& entries) override;
    void ShowSingleSlot(const TProgramEntryList& entries) override;
    void ConfigureForProgrammerType(std::uint8_t programmerType) override;
    void ShowDemoMode() override;
    void ClearSlotRows() override;
    void ShowTitleRowOnly() override;
    void FamilyClick() override;
    void CloseMainWindow() override;

  private:
    void WireButtons();

    MainFormPorts p_;
    ContentsCommands commands_;
    // Each part attaches its handlers to the controls as it is built; the order is the order
    // in which a handler may need another part's work done.
    DeviceSelection devices_;
    EraseOptions eraseOptions_;
    MainLayout layout_;
    SettingsFile settings_;
    ProfileCommands profiles_;
    SlotList slots_;
    SlotUpload upload_;
};

}  // namespace velto
