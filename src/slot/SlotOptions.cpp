#include "slot/SlotOptions.h"

namespace velto {

SlotOptions ReadSlotOptions(const ui::MainWindowModel& window, const LoaderState& state,
                            std::uint8_t programmerType) {
    SlotOptions o;
    o.VddShown = window.Vdd3V3Check.Visible();
    o.VddChecked = window.Vdd3V3Check.Checked();
    o.LimitShown = window.LimitProgramsCheck.Visible();
    o.LimitChecked = window.LimitProgramsCheck.Checked();
    o.ProgCount = window.ProgramCountSpin.Value();
    o.LedRepeat = window.LedRepeatSpin.Value();
    o.DataSave = window.PreserveDataCheck.Checked() && window.PreserveDataCheck.Enabled();
    o.BootSave = window.PreserveBootCheck.Checked();
    o.ProgUserIdChecked = window.ProgramUserIdCheck.Checked();
    o.ProgramOps = window.ProgramOpsGroup.ItemIndex();
    o.HighVoltage = window.ProgModeGroup.ItemIndex() == ui::kHighVoltage;
    o.UnusedFuses = window.MaskUnusedFusesCheck.Checked();
    o.SkipBlankEeprom = state.SkipBlankEeprom;
    o.LedOptionBit = state.LedOptionBit;
    o.ResetPulse = state.ResetPulse;
    o.VddFirst = state.VddFirst;
    o.ProgrammerType = programmerType;
    return o;
}

}  // namespace velto
