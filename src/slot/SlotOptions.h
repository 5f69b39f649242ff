#pragma once

#include <cstdint>

namespace velto {

// What a PIC16 slot programs ("Program Options").
enum class ProgramOperation { All, DataOnly, CodeOnly };

// How the programmer enters programming mode.
enum class ProgrammingMode { LowVoltage, HighVoltage };

// The option choices and settings flags a slot is built with, taken at one moment so that the
// conversion, the header builders and the command-line tool all see the same values.
struct SlotOptions {
    bool VddShown = false;  // "3.3V VDD Voltage Output" shown
    bool VddChecked = false;
    bool LimitShown = false;  // "Limit Programs Allowed" shown
    bool LimitChecked = false;
    std::int32_t ProgramCount = 10;  // the count limit, 1..65535
    std::int32_t LedRepeat = 10;     // "LED (Error) Repeat No.", 0..255
    // "Preserve Data Memory" checked and enabled: a disabled box is unchecked by its handler
    // before the header is built, so the conversion must not act on it either.
    bool PreserveData = false;
    bool PreserveBoot = false;   // "Preserve Boot Block" checked
    bool ProgramUserId = false;  // "Program User ID" checked
    ProgramOperation Operation = ProgramOperation::All;
    ProgrammingMode Mode = ProgrammingMode::HighVoltage;
    bool MaskUnusedFuses = false;  // "Mask Unimplemented Fuses to 0" checked
    // Settings-file flags.
    bool SkipBlankEeprom = false;
    bool LedOptionBit = false;
    bool ResetPulse = false;
    bool VddFirst = true;
    std::uint8_t ProgrammerType = 0;
};

}  // namespace velto
