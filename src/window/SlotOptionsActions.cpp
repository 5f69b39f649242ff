#include "window/SlotOptionsActions.h"

namespace velto {

SlotOptionsActions::SlotOptionsActions(ui::MainWindowModel& window, LoaderState& state,
                                       SlotBuildRecord& data, DeviceSelection& devices)
    : w_(window), state_(state), data_(data), devices_(devices) {}

std::int32_t SlotOptionsActions::OfferedFamilyCount() const {
    return w_.FamilyGroup.Count();
}

std::int32_t SlotOptionsActions::SelectedFamily() const {
    return w_.FamilyGroup.ItemIndex();
}

void SlotOptionsActions::SelectFamily(std::int32_t family) {
    // A group runs its handler only for a new selection; the same family still refills the list.
    if (w_.FamilyGroup.ItemIndex() == family) {
        devices_.OnFamilyChanged();
    } else {
        w_.FamilyGroup.SetItemIndex(family);
    }
}

const std::vector<std::string>& SlotOptionsActions::DeviceNames() const {
    return w_.DeviceCombo.Items();
}

bool SlotOptionsActions::SelectDevice(const std::string& name) {
    const std::int32_t index = w_.DeviceCombo.IndexOf(name);
    if (index < 0) {
        return false;
    }
    w_.DeviceCombo.SetItemIndex(index);
    devices_.OnDeviceChanged();
    return true;
}

void SlotOptionsActions::SetMatchDeviceId(bool on) {
    w_.MatchDeviceIdCheck.SetChecked(on);
}

void SlotOptionsActions::SetHighVoltage(bool on) {
    w_.ProgModeGroup.SetItemIndex(on ? ui::kHighVoltage : ui::kLowVoltage);
}

void SlotOptionsActions::SetProgramUserId(bool on) {
    w_.ProgramUserIdCheck.SetChecked(on);
}

void SlotOptionsActions::SetVerifyConfiguration(bool on) {
    w_.VerifyConfigCheck.SetChecked(on);
}

void SlotOptionsActions::SetPreserveDataMemory(bool on) {
    w_.PreserveDataCheck.SetChecked(on);
}

void SlotOptionsActions::SetPreserveBootBlock(bool on) {
    w_.PreserveBootCheck.SetChecked(on);
}

void SlotOptionsActions::SetSupply3V3(bool on) {
    w_.Vdd3V3Check.SetChecked(on);
}

void SlotOptionsActions::SetBulkErase(bool on) {
    w_.BulkEraseCheck.SetChecked(on);
}

void SlotOptionsActions::SetProgramChoice(std::int32_t choice) {
    w_.ProgramOpsGroup.SetItemIndex(choice);
}

void SlotOptionsActions::LimitPrograms(std::int32_t count) {
    w_.LimitProgramsCheck.SetChecked(true);
    w_.ProgramCountSpin.SetValue(count);
}

void SlotOptionsActions::SetLedRepeat(std::int32_t repeat) {
    w_.LedRepeatSpin.SetValue(repeat);
}

void SlotOptionsActions::SetMaskUnusedFuses(bool on) {
    w_.MaskUnusedFusesCheck.SetChecked(on);
}

void SlotOptionsActions::UseHexFile(const std::filesystem::path& file) {
    state_.HexFolder = file.parent_path() / "";
    // The file box's handler joins the folder and the name; the full path is set last so
    // that it stands whatever that handler made of it.
    w_.HexFileEdit.SetText(file.filename().string());
    data_.HexFileName = file.string();
}

void SlotOptionsActions::SetDescription(const std::string& text) {
    w_.DescriptionEdit.SetText(text);
}

}  // namespace velto
