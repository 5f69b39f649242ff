#pragma once

#include <cstdint>

#include "window/LoaderState.h"
#include "window/MainWindowModel.h"

namespace velto {

// What a slot build reads from the window's option controls and the settings flags, taken at
// one moment so that the conversion, the header builders and the command-line tool all see
// the same values.
struct SlotOptions {
    bool VddShown = false;  // "3.3V VDD Voltage Output" shown
    bool VddChecked = false;
    bool LimitShown = false;  // "Limit Programs Allowed" shown
    bool LimitChecked = false;
    std::int32_t ProgCount = 10;  // the count limit, 1..65535
    std::int32_t LedRepeat = 10;  // "LED (Error) Repeat No.", 0..255
    // "Preserve Data Memory" checked and enabled: a disabled box is unchecked by its handler
    // before the header is built, so the conversion must not act on it either.
    bool DataSave = false;
    bool BootSave = false;           // "Preserve Boot Block" checked
    bool ProgUserIdChecked = false;  // "Program User ID" checked
    std::int32_t ProgramOps = ui::kProgramAll;
    bool HighVoltage = true;   // "High Voltage Programming" selected
    bool UnusedFuses = false;  // "Mask Unimplemented Fuses to 0" checked
    // Settings-file flags.
    bool SkipBlankEeprom = false;
    bool LedOptionBit = false;
    bool ResetPulse = false;
    bool VddFirst = true;
    std::uint8_t ProgrammerType = 0;
};

SlotOptions ReadSlotOptions(const ui::MainWindowModel& window, const LoaderState& state,
                            std::uint8_t programmerType);

}  // namespace velto
