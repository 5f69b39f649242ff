#include "build/MainForm.h"

#include "store/IniFile.h"
#include "store/ProgramFiles.h"

namespace velto {

TMainForm::TMainForm(MainFormPorts ports)
    : p_(std::move(ports)),
      commands_(ContentsPorts{p_.Link, State, p_.Prompts, *this, p_.ProgressWindows, p_.TypeDialog,
                              p_.Updater, p_.Folders}),
      devices_(Window, EraseOps, State, Data),
      eraseOptions_(EraseOps, Window, Data),
      layout_(Window, State, Data, p_.Link, p_.Prompts),
      settings_(Window, State, Data, p_.Link, p_.Prompts),
      profiles_(Window, State, Data, p_.Prompts),
      slots_(SlotListPorts{Window, State, Data, p_.Link, p_.Prompts, p_.ProgressWindows, p_.Clip}),
      upload_(UploadPorts{Window, State, Data, p_.Link, p_.Prompts, p_.ProgressWindows, *this}) {
    layout_.FormCreate();
    slots_.ShowFindDialog = [this] { p_.Shell.ShowFindDialog(); };
    WireButtons();
}

void TMainForm::WireButtons() {
    ui::MainWindow& w = Window;
    w.ReadProgButton.OnClick = [this] { ReadProgButtonClick(); };
    w.LoadButton.OnClick = [this] { commands_.LoadButtonClick(); };
    w.CopyButton.OnClick = [this] { commands_.CopyButtonClick(); };
    w.EraseButton.OnClick = [this] { commands_.EraseButtonClick(); };
    w.cancel.OnClick = [this] { p_.Shell.CloseMainWindow(); };
    w.Button2.OnClick = [this] {
        eraseOptions_.FormShow();
        p_.Shell.ShowEraseOptions();
    };
    w.PortButton.OnClick = [this] { Data.PortNumber = p_.Shell.ChoosePrinterPort(); };
}

ReadOutcome TMainForm::ReadProgButtonClick() {
    return commands_.ReadProgButtonClick();
}

void TMainForm::FormShow() {
    layout_.FormShow([this] {
        settings_.LoadSettings();
        const IniFile progsetting(ResolveProgramFile(State.ProgramFolder, "progsetting.ini"));
        State.AppVersionHandheld = progsetting.ReadString("AppSetting", "PCZRM", "");
        State.AppVersionPortable = progsetting.ReadString("AppSetting", "PCSUPER", "");
    });
}

void TMainForm::FormClose() {
    // The link never stays open past the window: an interactive Load Unit leaves it open for
    // the next operation's identification.
    if (p_.Link.Connected) {
        p_.Link.DisconnectUsb();
    }
    if (State.QuitRequested) {
        return;
    }
    settings_.SaveSettings();
    p_.Prompts.Inform(kUnplugMessage);
}

void TMainForm::ServiceKey(int key) {
    layout_.ServiceKey(key);
}

void TMainForm::RunGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ReportEscaped(e);
    }
}

void TMainForm::ReportEscaped(const std::exception& e) {
    p_.Prompts.ShowError(std::string(kEscapedErrorPrefix) + e.what());
}

void TMainForm::SetBusyCursor(bool busy) {
    p_.Shell.SetBusyCursor(busy);
}

void TMainForm::ShowSlotList(const TProgramEntryList& entries) {
    slots_.ShowSlotList(entries);
}

void TMainForm::ShowSingleSlot(const TProgramEntryList& entries) {
    slots_.ShowSingleSlot(entries);
}

void TMainForm::ConfigureForProgrammerType(std::uint8_t programmerType) {
    layout_.ConfigureForProgrammerType(programmerType);
}

void TMainForm::ShowDemoMode() {
    slots_.ShowDemoMode();
}

void TMainForm::ClearSlotRows() {
    slots_.ClearSlotRows();
}

void TMainForm::ShowTitleRowOnly() {
    slots_.ShowTitleRowOnly();
}

void TMainForm::FamilyClick() {
    devices_.familyClick();
}

void TMainForm::CloseMainWindow() {
    p_.Shell.CloseMainWindow();
}

}  // namespace velto
