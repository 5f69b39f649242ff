#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "dataflash/SlotDirectory.h"
#include "link/ProgrammerLink.h"
#include "ports/Clipboard.h"
#include "ports/FirmwareUpdater.h"
#include "ports/ProgrammerChoiceDialog.h"
#include "ports/ProgrammerTypeDialog.h"
#include "ports/ProgressView.h"
#include "ports/Prompter.h"
#include "slot/SlotBuildRecord.h"
#include "window/DeviceSelection.h"
#include "window/EraseOptions.h"
#include "window/LoaderState.h"
#include "window/MainLayout.h"
#include "window/MainWindowModel.h"
#include "window/ProfileCommands.h"
#include "window/ProgrammerPicker.h"
#include "window/SettingsFile.h"
#include "window/SlotListPanel.h"
#include "window/SlotListView.h"
#include "window/SlotOptionsActions.h"
#include "window/SlotUpload.h"
#include "window/UnitCommands.h"

namespace velto {

inline constexpr const char* kUnplugMessage = "Unplug Programmer to exit Loader Mode";
inline constexpr const char* kEscapedErrorPrefix = "Application access Error -";

// What the window core asks of the desktop beyond message boxes and file choices: the cursor,
// closing the window and the modal dialogs that belong to the window itself.
class MainShell {
  public:
    virtual ~MainShell() = default;
    virtual void SetBusyCursor(bool busy) = 0;
    // Closes the main window; its close handling (`MainWindowController::SaveSettingsAndClose`)
    // follows.
    virtual void CloseMainWindow() = 0;
    // The "Erase Options" dialog over `MainWindowController::EraseOps`, modal.
    virtual void ShowEraseOptions() = 0;
    // The "Printer Port" dialog, modal; the index of the port chosen (-1 for none).
    virtual std::int32_t ChoosePrinterPort() = 0;
    // The find dialog for the slot list (search down, no direction buttons).
    virtual void ShowFindDialog() = 0;
    // The write log, read-only (`WriteLogTable` of the settings folder). A front end without
    // windows has its own way to print it.
    virtual void ShowWriteLog() {}
};

struct MainFormPorts {
    ProgrammerLink& Link;
    Prompter& Prompts;
    ProgressViewFactory& ProgressWindows;
    ProgrammerTypeDialog& TypeDialog;
    FirmwareUpdater& Updater;
    Clipboard& Clip;
    FolderRule Folders;
    MainShell& Shell;
    // Asks which programmer to use when several are connected (the desktop); without one a
    // Read with several connected and none chosen refuses, as the command line does.
    ProgrammerChoiceDialog* Chooser = nullptr;
};

// The main window's core: the window's controls and state, the device record and the
// programmer commands behind the buttons. Front ends draw `Window` and `EraseOps`, turn the
// user's actions into the controls' user actions, and call the handlers below at start-up and
// close; every exception that escapes a handler goes through `ReportEscaped`.
class MainWindowController final : public SlotListView {
  public:
    explicit MainWindowController(MainFormPorts ports);
    MainWindowController(const MainWindowController&) = delete;
    MainWindowController& operator=(const MainWindowController&) = delete;

    ui::MainWindowModel Window;
    ui::EraseOptionsDialogModel EraseOps;
    SlotBuildRecord Data;
    LoaderState State;

    ProgrammerLink& Link() { return p_.Link; }
    Prompter& Prompts() { return p_.Prompts; }
    ProgressViewFactory& ProgressWindows() { return p_.ProgressWindows; }
    Clipboard& Clip() { return p_.Clip; }
    MainShell& Shell() { return p_.Shell; }

    // "Read", also run once at start-up before the window is shown.
    ReadOutcome Read();
    // First display: runs before the window becomes visible.
    void ShowAfterRead();
    // The window closes: settings are written and the user told to unplug, unless the
    // program is quitting from start-up or an unattended run.
    void SaveSettingsAndClose();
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
    SlotListPanel& Slots() { return slots_; }
    SlotUpload& Upload() { return upload_; }
    UnitCommands& Commands() { return commands_; }
    // The slot's family, device, options, HEX file and description set by name.
    SlotOptionsActions& SlotOptions() { return slotOptions_; }

    // SlotListView: what Read and the whole-unit commands ask of the window.
    void SetBusyCursor(bool busy) override;
    void ShowSlotList(const SlotDirectory& entries) override;
    void ShowSingleSlot(const SlotDirectory& entries) override;
    void ConfigureForProgrammerType(std::uint8_t programmerType) override;
    void ShowDemoMode() override;
    void ClearSlotRows() override;
    void ShowTitleRowOnly() override;
    void ShowUnknownList() override;
    void OnFamilyChanged() override;
    void CloseMainWindow() override;

  private:
    void WireButtons();
    void ShowProgrammerInUse();

    MainFormPorts p_;
    UnitCommands commands_;
    // Each part attaches its handlers to the controls as it is built; the order is the order
    // in which a handler may need another part's work done.
    DeviceSelection devices_;
    EraseOptions eraseOptions_;
    MainLayout layout_;
    SettingsFile settings_;
    ProfileCommands profiles_;
    SlotListPanel slots_;
    SlotUpload upload_;
    SlotOptionsActions slotOptions_;
};

}  // namespace velto
