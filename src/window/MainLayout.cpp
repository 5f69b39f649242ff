#include "window/MainLayout.h"

#include <array>

#include "slot/DeviceDatabase.h"
#include "store/IniFile.h"

namespace velto {

namespace {

constexpr const char* kHexFilter = "Hex|*.hex|All Files|*.*";
constexpr const char* kPic18KFamily = "PIC18 K ";

}  // namespace

std::int32_t ClockDivisorForLoaderSpeed(std::int32_t item) {
    constexpr std::array<std::int32_t, 4> kFastDivisors{5, 23, 47, 99};
    if (item >= 0 && item < static_cast<std::int32_t>(kFastDivisors.size())) {
        return kFastDivisors[static_cast<std::size_t>(item)];
    }
    return 250;
}

std::string MainWindowTitle(std::uint8_t programmerType, const LoaderState& state) {
    if (programmerType == 3) {
        return "Velto USB Portable Programmer Loader v" + state.AppVersionPortable;
    }
    return "Velto USB Handheld Programmer Loader v" + state.AppVersionHandheld;
}

MainLayout::MainLayout(ui::MainWindowModel& window, LoaderState& state, SlotBuildRecord& data,
                       ProgrammerLink& link, Prompter& prompter)
    : w_(window), state_(state), data_(data), link_(link), prompter_(prompter) {
    w_.LimitProgramsCheck.OnClick = [this] { OnLimitProgramsChanged(); };
    w_.LinkSpeedCombo.OnChange = [this] { OnLinkSpeedChanged(); };
    w_.PageDelaySpin.OnChange = [this] { OnPageDelayChanged(); };
    w_.HalfDelaySpin.OnChange = [this] { OnHalfDelayChanged(); };
    w_.ForceUpdateButton.OnClick = [this] { ToggleForceUpdate(); };
    w_.HexFileEdit.OnChange = [this] { OnHexFileEdited(); };
    w_.HexFileEdit.OnEnter = [this] { OnHexFileFocused(); };
    w_.BrowseHexButton.OnClick = [this] { BrowseHexFile(); };
}

void MainLayout::SetUpGridTitle() {
    w_.SlotGrid.SetCell(0, 0, "Description");
    w_.SlotGrid.SetCell(1, 0, "Filename");
    w_.SlotGrid.SetCell(2, 0, "Device");
    w_.SlotUseCountLabel.Hide();
}

void MainLayout::ShowAfterRead(const std::function<void()>& loadSettings) {
    BeginFirstShow();
    if (loadSettings) {
        loadSettings();
    }
    FinishFirstShow();
}

void MainLayout::BeginFirstShow() {
    OnLimitProgramsChanged();
    w_.PrinterPortButton.Hide();
}

void MainLayout::FinishFirstShow() {
    const std::uint8_t type = ProgrammerType();
    w_.Window.SetCaption(MainWindowTitle(type, state_));

    w_.BulkEraseCheck.Hide();
    w_.BulkEraseNote1Label.SetCaption("");
    w_.BulkEraseNote2Label.SetCaption("");
    if (w_.FamilyGroup.ItemIndex() == ui::kFamily18F) {
        w_.Vdd3V3Check.Show();
    }

    if (type == 3) {
        ShowTypeControls(type);
    } else if (type != 2) {
        w_.FindNameButton.Hide();
        ShowWholeUnitButtons(false);
        ShowTypeControls(type);
    } else {
        w_.FindNameButton.Hide();
    }

    w_.SelectedSlotNumberLabel.SetCaption("");
    state_.BatchNew = false;
}

void MainLayout::ShowWholeUnitButtons(bool show) {
    w_.EraseUnitButton.SetVisible(show);
    w_.LoadUnitButton.SetVisible(show);
    w_.CopyUnitButton.SetVisible(show);
    w_.WholeUnitPanel.SetVisible(show);
    w_.WholeUnitTitle.SetVisible(show);
}

void MainLayout::ShowTypeControls(std::uint8_t programmerType) {
    // The portable programmer has no LED repeat; the count box stays when it counts Load Lots.
    const bool led = programmerType != 3;
    w_.LedRepeatCaption.SetVisible(led);
    w_.LedRepeatSpin.SetVisible(led || loadLotsRevealed_);
    w_.LoadLotsCountCaption.SetVisible(!led && loadLotsRevealed_);
    const bool slots = programmerType == 2 || programmerType == 3;
    w_.SelectedDescriptionEdit.SetVisible(slots);
    w_.SelectedSlotNumberLabel.SetVisible(slots);
}

void MainLayout::ConfigureForProgrammerType(std::uint8_t programmerType) {
    state_.OfferPic18KOnType1 =
        IniFile(state_.SettingsFolder / "setting.ini").ReadBool("ProgSettings", "KonOld", false);

    if (programmerType != 1 || state_.OfferPic18KOnType1) {
        const DeviceDatabase database(state_.ProgramFolder);
        if (!database.Exists()) {
            throw ProgrammerError("Error Opening Device File - " + state_.ProgramFolder.string() +
                                  kDeviceFileName);
        }
        if (database.CountKSections() > 0 && w_.FamilyGroup.Count() == 3) {
            w_.FamilyGroup.AddItem(kPic18KFamily);
        }
    } else if (w_.FamilyGroup.Count() == 4) {
        if (w_.FamilyGroup.ItemIndex() == ui::kFamily18K) {
            // Leave the family before it goes, so the device list is the PIC18F one.
            w_.FamilyGroup.SetItemIndex(ui::kFamily18F);
            w_.FamilyGroup.RemoveItem(ui::kFamily18K);
            if (w_.FamilyGroup.OnClick) {
                w_.FamilyGroup.OnClick();
            }
        } else {
            w_.FamilyGroup.RemoveItem(ui::kFamily18K);
        }
    }

    const bool slots = programmerType == 2 || programmerType == 3;
    if (slots) {
        w_.FindNameButton.SetVisible(programmerType == 3);
        ShowWholeUnitButtons(true);
        w_.ProfilePanelTitle.SetCaption("Program Slot Options");
    } else {
        w_.FindNameButton.Hide();
        ShowWholeUnitButtons(false);
    }
    w_.Window.SetCaption(MainWindowTitle(programmerType, state_));

    if (programmerType == 2) {
        w_.LimitProgramsCheck.Show();
        w_.ProgramCountCaption.Show();
        w_.ProgramCountCaption.SetCaption("Number of Programs/slot");
        w_.ProgramCountSpin.Show();
    } else if (programmerType == 3) {
        w_.LimitProgramsCheck.Hide();
        w_.ProgramCountCaption.Hide();
        w_.ProgramCountSpin.Hide();
    }
    if (slots) {
        w_.DeleteSlotButton.Show();
        w_.ReplaceSlotButton.Show();
        w_.ProfilePanelTitle.SetCaption("Program Slot Options");
    } else {
        w_.LimitProgramsCheck.Show();
        w_.ProgramCountCaption.Show();
        w_.ProgramCountCaption.SetCaption("Number of Programs");
        w_.ProgramCountSpin.Show();
        w_.DeleteSlotButton.Hide();
        w_.ReplaceSlotButton.Hide();
        w_.SelectedDescriptionEdit.Hide();
        w_.SelectedSlotNumberLabel.Hide();
        w_.ProfilePanelTitle.SetCaption("Program Options");
        w_.NewSlotButton.SetEnabled(true);
    }
    ShowTypeControls(programmerType);

    w_.SelectedSlotNumberLabel.SetCaption("");
}

void MainLayout::ServiceKey(int number) {
    switch (number) {
        case 1:
            w_.ForceUpdateButton.Show();
            break;
        case 2:
            w_.HalfDelaySpin.Show();
            w_.PageDelaySpin.Show();
            w_.SpeedCaption.Show();
            w_.PageDelayCaption.Show();
            w_.HalfDelayCaption.Show();
            w_.LinkSpeedCombo.Show();
            break;
        case 3:
            w_.CopyUnitButton.Show();
            w_.LoadUnitButton.Show();
            break;
        case 4:
            w_.EraseUnitButton.Show();
            break;
        case 5:
            loadLotsRevealed_ = true;
            w_.LoadLotsButton.Show();
            w_.LedRepeatSpin.Show();
            w_.LedRepeatSpin.SetValue(10);
            ShowTypeControls(ProgrammerType());
            break;
        default:
            break;
    }
}

void MainLayout::OnLimitProgramsChanged() {
    const bool limited = w_.LimitProgramsCheck.Checked();
    w_.ProgramCountCaption.SetEnabled(limited);
    w_.ProgramCountSpin.SetEnabled(limited);
}

void MainLayout::OnLinkSpeedChanged() {
    // A divisor set here lasts until the next connection starts again at its own.
    link_.ClockDivisor = ClockDivisorForLoaderSpeed(w_.LinkSpeedCombo.ItemIndex());
}

void MainLayout::OnPageDelayChanged() {
    link_.PageDelay = w_.PageDelaySpin.Value();
}

void MainLayout::OnHalfDelayChanged() {
    link_.HalfPageDelay = w_.HalfDelaySpin.Value();
}

void MainLayout::ToggleForceUpdate() {
    link_.ToggleForceUpdate();
    w_.ForceUpdateButton.SetCaption(link_.ForceUpdateCaption());
}

void MainLayout::OnHexFileEdited() {
    // An empty box names no file; the folder alone would be saved and later opened as one.
    data_.HexFileName = w_.HexFileEdit.Text().empty()
                            ? std::string()
                            : (state_.HexFolder / w_.HexFileEdit.Text()).string();
}

void MainLayout::OnHexFileFocused() {
    OnHexFileEdited();
}

void MainLayout::BrowseHexFile() {
    const auto chosen = prompter_.OpenFile("", kHexFilter, state_.HexFolder.string());
    if (!chosen) {
        return;
    }
    const std::filesystem::path file(*chosen);
    data_.HexFileName = file.string();
    // The next dialog opens in this folder. The process's working folder stays as it is:
    // every file the loader opens is named from a folder it keeps itself.
    state_.HexFolder = file.parent_path() / "";
    w_.HexFileEdit.SetText(file.filename().string());
}

}  // namespace velto
