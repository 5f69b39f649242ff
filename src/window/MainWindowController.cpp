#include "window/MainWindowController.h"

#include "store/IniFile.h"
#include "store/ProgramFiles.h"

namespace velto {

MainWindowController::MainWindowController(MainFormPorts ports)
    : p_(std::move(ports)),
      commands_(ContentsPorts{p_.Link, State, p_.Prompts, *this, p_.ProgressWindows, p_.TypeDialog,
                              p_.Updater, p_.Folders,
                              [this] {
                                  if (p_.Chooser != nullptr) {
                                      ProgrammerPicker(p_.Link, *p_.Chooser).PickBeforeRead();
                                  }
                              }}),
      devices_(Window, EraseOps, State, Data),
      eraseOptions_(EraseOps, Window, Data),
      layout_(Window, State, Data, p_.Link, p_.Prompts),
      settings_(Window, State, Data, p_.Link, p_.Prompts),
      profiles_(Window, State, Data, p_.Prompts),
      slots_(SlotListPorts{Window, State, Data, p_.Link, p_.Prompts, p_.ProgressWindows, p_.Clip}),
      upload_(UploadPorts{Window, State, Data, p_.Link, p_.Prompts, p_.ProgressWindows, *this}),
      slotOptions_(Window, State, Data, devices_) {
    layout_.SetUpGridTitle();
    slots_.ShowFindDialog = [this] { p_.Shell.ShowFindDialog(); };
    WireButtons();
}

void MainWindowController::WireButtons() {
    ui::MainWindowModel& w = Window;
    w.ReadButton.OnClick = [this] { Read(); };
    w.LoadUnitButton.OnClick = [this] { commands_.LoadUnit(); };
    w.CopyUnitButton.OnClick = [this] { commands_.CopyUnit(); };
    w.EraseUnitButton.OnClick = [this] { commands_.EraseUnit(); };
    w.CloseButton.OnClick = [this] { p_.Shell.CloseMainWindow(); };
    w.WriteLogAction.OnClick = [this] { p_.Shell.ShowWriteLog(); };
    w.EraseOptionsButton.OnClick = [this] {
        eraseOptions_.EnableChoicesForDevice();
        p_.Shell.ShowEraseOptions();
    };
    // The port chosen matters only to parallel-port programmers, which this loader does not drive.
    w.PrinterPortButton.OnClick = [this] { static_cast<void>(p_.Shell.ChoosePrinterPort()); };
}

ReadOutcome MainWindowController::Read() {
    const ReadOutcome outcome = commands_.Read();
    ShowProgrammerInUse();
    return outcome;
}

void MainWindowController::ShowProgrammerInUse() {
    // Several programmers may hang on one PC: the window says which one it lists.
    const ProgrammerLink& link = p_.Link;
    std::string text;
    if (!State.DemoMode && !State.QuitRequested && !link.OpenedSerial.empty()) {
        text = "Programmer " + link.OpenedSerial;
        if (!link.OpenedLocation.empty()) {
            text += " at USB " + link.OpenedLocation;
        }
    }
    Window.ProgrammerInUseLabel.SetCaption(text);
}

void MainWindowController::ShowAfterRead() {
    layout_.ShowAfterRead([this] {
        settings_.LoadSettings();
        const IniFile progsetting(ResolveProgramFile(State.ProgramFolder, "progsetting.ini"));
        State.AppVersionHandheld = progsetting.ReadString("AppSetting", "PCZRM", "");
        State.AppVersionPortable = progsetting.ReadString("AppSetting", "PCSUPER", "");
    });
}

void MainWindowController::SaveSettingsAndClose() {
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

void MainWindowController::ServiceKey(int key) {
    layout_.ServiceKey(key);
}

void MainWindowController::RunGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ReportEscaped(e);
    }
}

void MainWindowController::ReportEscaped(const std::exception& e) {
    p_.Prompts.ShowError(std::string(kEscapedErrorPrefix) + e.what());
}

void MainWindowController::SetBusyCursor(bool busy) {
    p_.Shell.SetBusyCursor(busy);
}

void MainWindowController::ShowSlotList(const SlotDirectory& entries) {
    slots_.ShowSlotList(entries);
}

void MainWindowController::ShowSingleSlot(const SlotDirectory& entries) {
    slots_.ShowSingleSlot(entries);
}

void MainWindowController::ConfigureForProgrammerType(std::uint8_t programmerType) {
    layout_.ConfigureForProgrammerType(programmerType);
}

void MainWindowController::ShowDemoMode() {
    slots_.ShowDemoMode();
}

void MainWindowController::ClearSlotRows() {
    slots_.ClearSlotRows();
}

void MainWindowController::ShowTitleRowOnly() {
    slots_.ShowTitleRowOnly();
}

void MainWindowController::ShowUnknownList() {
    slots_.ShowUnknownList();
}

void MainWindowController::OnFamilyChanged() {
    devices_.OnFamilyChanged();
}

void MainWindowController::CloseMainWindow() {
    p_.Shell.CloseMainWindow();
}

}  // namespace velto
