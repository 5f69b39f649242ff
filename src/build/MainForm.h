#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "build/TData.h"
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
inline constexpr const char* kPortableTitle = "Velto USB Portable Programmer Loader v";
inline constexpr const char* kHandheldTitle = "Velto USB Handheld Programmer Loader v";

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

// The window's behaviour that other parts of the program provide. Each starts as a stand-in
// (MainFormStandIns.h) that keeps the window usable; the full behaviour replaces it.
struct MainFormParts {
    // The window's first display, in this order: the layout steps that come before the
    // settings (limitProgramsClick, PortButton hidden), the settings file read into the
    // controls, then the version texts, title and the layout that depends on the settings.
    std::function<void()> FormShowStart;
    std::function<void()> LoadSettings;
    std::function<void()> FormShowLayout;
    // Writes the settings file, telling the user itself when that fails.
    std::function<void()> SaveSettings;
    // Family list, captions, visibility and title for a programmer type; raises
    // ReadProgrammer::EISPException when the device database cannot be opened.
    std::function<void(std::uint8_t)> ConfigureForProgrammerType;
    // Ctrl+Shift+F1..F5 reveal service controls.
    std::function<void(int)> ServiceKey;
    // Grid refills for many slots (types 2, 3) and one program (types 0, 1).
    std::function<void(const TProgramEntryList&)> ShowSlotList;
    std::function<void(const TProgramEntryList&)> ShowSingleSlot;
    // The Erase Options dialog as it opens: which choices the device allows.
    std::function<void()> EraseOpsFormShow;
    // The find dialog as it opens, and its "Find Next" (text, match case, whole word).
    std::function<void()> FindDialog1Show;
    std::function<void(const std::string&, bool, bool)> FindDialog1Find;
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
    MainFormParts Parts;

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

    // The window title for a programmer type, with the version texts of progsetting.ini.
    std::string TitleFor(std::uint8_t programmerType) const;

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
    void FormCreate();
    void WireButtons();

    MainFormPorts p_;
    ContentsCommands commands_;
};

}  // namespace velto
