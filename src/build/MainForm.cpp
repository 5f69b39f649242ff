#include "build/MainForm.h"

#include "build/MainFormStandIns.h"

namespace velto {

TMainForm::TMainForm(MainFormPorts ports)
    : p_(std::move(ports)),
      commands_(ContentsPorts{p_.Link, State, p_.Prompts, *this, p_.ProgressWindows, p_.TypeDialog,
                              p_.Updater, p_.Folders}) {
    InstallStandIns(*this);
    FormCreate();
    WireButtons();
}

void TMainForm::FormCreate() {
    ui::Grid& grid = Window.StringGrid1;
    grid.SetCell(0, 0, "Description");
    grid.SetCell(1, 0, "Filename");
    grid.SetCell(2, 0, "Device");
    Window.Label11.Hide();
}

void TMainForm::WireButtons() {
    ui::MainWindow& w = Window;
    w.ReadProgButton.OnClick = [this] { ReadProgButtonClick(); };
    w.LoadButton.OnClick = [this] { commands_.LoadButtonClick(); };
    w.CopyButton.OnClick = [this] { commands_.CopyButtonClick(); };
    w.EraseButton.OnClick = [this] { commands_.EraseButtonClick(); };
    w.cancel.OnClick = [this] { p_.Shell.CloseMainWindow(); };
    w.Button4.OnClick = [this] {
        p_.Link.Button4Click();
        Window.Button4.SetCaption(p_.Link.ForceUpdateCaption());
    };
    w.Button2.OnClick = [this] {
        if (Parts.EraseOpsFormShow) {
            Parts.EraseOpsFormShow();
        }
        p_.Shell.ShowEraseOptions();
    };
    w.PortButton.OnClick = [this] { Data.PortNumber = p_.Shell.ChoosePrinterPort(); };
    w.FindButton.OnClick = [this] { p_.Shell.ShowFindDialog(); };
}

ReadOutcome TMainForm::ReadProgButtonClick() {
    return commands_.ReadProgButtonClick();
}

void TMainForm::FormShow() {
    for (const auto* step : {&Parts.FormShowStart, &Parts.LoadSettings, &Parts.FormShowLayout}) {
        if (*step) {
            (*step)();
        }
    }
    State.BatchNew = false;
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
    if (Parts.SaveSettings) {
        Parts.SaveSettings();
    }
    p_.Prompts.Inform(kUnplugMessage);
}

void TMainForm::ServiceKey(int key) {
    if (Parts.ServiceKey) {
        Parts.ServiceKey(key);
    }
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

std::string TMainForm::TitleFor(std::uint8_t programmerType) const {
    return programmerType == 3 ? kPortableTitle + State.AppVersionPortable
                               : kHandheldTitle + State.AppVersionHandheld;
}

void TMainForm::SetBusyCursor(bool busy) {
    p_.Shell.SetBusyCursor(busy);
}

void TMainForm::ShowSlotList(const TProgramEntryList& entries) {
    if (Parts.ShowSlotList) {
        Parts.ShowSlotList(entries);
    }
}

void TMainForm::ShowSingleSlot(const TProgramEntryList& entries) {
    if (Parts.ShowSingleSlot) {
        Parts.ShowSingleSlot(entries);
    }
}

void TMainForm::ConfigureForProgrammerType(std::uint8_t programmerType) {
    if (Parts.ConfigureForProgrammerType) {
        Parts.ConfigureForProgrammerType(programmerType);
    }
}

void TMainForm::ShowDemoMode() {
    Window.Label9.SetCaption("Demo Mode - No Programmer");
    Window.Label16.SetCaption("");
    Window.ProgCaption2.SetText("");
}

void TMainForm::ClearSlotRows() {
    Window.StringGrid1.ClearRowsBelowTitle();
}

void TMainForm::ShowTitleRowOnly() {
    Window.StringGrid1.SetRowCount(1);
}

void TMainForm::FamilyClick() {
    if (Window.family.OnClick) {
        Window.family.OnClick();
    }
}

void TMainForm::CloseMainWindow() {
    p_.Shell.CloseMainWindow();
}

}  // namespace velto
