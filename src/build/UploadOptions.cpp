#include "build/UploadOptions.h"

namespace velto {

SlotOptions ReadSlotOptions(const ui::MainWindow& window, const MainState& state,
                            std::uint8_t programmerType) {
    SlotOptions o;
    o.VddShown = window.VDD_Voltage.Visible();
    o.VddChecked = window.VDD_Voltage.Checked();
    o.LimitShown = window.limitPrograms.Visible();
    o.LimitChecked = window.limitPrograms.Checked();
    o.ProgCount = window.ProgCount.Value();
    o.LedRepeat = window.SpinEdit1.Value();
    o.DataSave = window.DataSave.Checked() && window.DataSave.Enabled();
    o.BootSave = window.bootSave.Checked();
    o.ProgUserIdChecked = window.progUserID.Checked();
    o.ProgramOps = window.ProgramOps.ItemIndex();
    o.HighVoltage = window.progMode.ItemIndex() == ui::kHighVoltage;
    o.UnusedFuses = window.unusedFuses.Checked();
    o.e2_skipFF = state.e2_skipFF;
    o.PP_Led_on = state.PP_Led_on;
    o.ResetPulse = state.ResetPulse;
    o.VDD1st = state.VDD1st;
    o.ProgrammerType = programmerType;
    return o;
}

}  // namespace velto
