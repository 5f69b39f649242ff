#include "window/SlotOptionsFromWindow.h"

#include <array>
#include <utility>

namespace velto {

namespace {

constexpr std::array<std::pair<std::int32_t, PicFamily>, 4> kFamilyItems{{
    {ui::kFamily18F, PicFamily::Pic18F},
    {ui::kFamily16F, PicFamily::Pic16F},
    {ui::kFamily18J, PicFamily::Pic18J},
    {ui::kFamily18K, PicFamily::Pic18K},
}};

constexpr std::array<std::pair<std::int32_t, ProgramOperation>, 3> kOperationItems{{
    {ui::kProgramAll, ProgramOperation::All},
    {ui::kProgramDataOnly, ProgramOperation::DataOnly},
    {ui::kProgramCodeOnly, ProgramOperation::CodeOnly},
}};

}  // namespace

PicFamily FamilyOfItem(std::int32_t familyItem) {
    for (const auto& [item, family] : kFamilyItems) {
        if (item == familyItem) {
            return family;
        }
    }
    // No item chosen: the first family, whose devices a device list without a family never
    // shows.
    return PicFamily::Pic18F;
}

std::int32_t FamilyItem(PicFamily family) {
    for (const auto& [item, itemFamily] : kFamilyItems) {
        if (itemFamily == family) {
            return item;
        }
    }
    return ui::kFamily18F;
}

ProgramOperation OperationOfItem(std::int32_t programOpsItem) {
    for (const auto& [item, operation] : kOperationItems) {
        if (item == programOpsItem) {
            return operation;
        }
    }
    return ProgramOperation::All;
}

ProgrammingMode ModeOfItem(std::int32_t progModeItem) {
    return progModeItem == ui::kHighVoltage ? ProgrammingMode::HighVoltage
                                            : ProgrammingMode::LowVoltage;
}

SlotOptions ReadSlotOptions(const ui::MainWindowModel& window, const LoaderState& state,
                            std::uint8_t programmerType) {
    SlotOptions o;
    o.VddShown = window.Vdd3V3Check.Visible();
    o.VddChecked = window.Vdd3V3Check.Checked();
    o.LimitShown = window.LimitProgramsCheck.Visible();
    o.LimitChecked = window.LimitProgramsCheck.Checked();
    o.ProgramCount = window.ProgramCountSpin.Value();
    o.LedRepeat = window.LedRepeatSpin.Value();
    o.PreserveData = window.PreserveDataCheck.Checked() && window.PreserveDataCheck.Enabled();
    o.PreserveBoot = window.PreserveBootCheck.Checked();
    o.ProgramUserId = window.ProgramUserIdCheck.Checked();
    o.Operation = OperationOfItem(window.ProgramOpsGroup.ItemIndex());
    o.Mode = ModeOfItem(window.ProgModeGroup.ItemIndex());
    o.MaskUnusedFuses = window.MaskUnusedFusesCheck.Checked();
    o.SkipBlankEeprom = state.SkipBlankEeprom;
    o.LedOptionBit = state.LedOptionBit;
    o.ResetPulse = state.ResetPulse;
    o.VddFirst = state.VddFirst;
    o.ProgrammerType = programmerType;
    return o;
}

}  // namespace velto
