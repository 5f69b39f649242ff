#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/ProgSettings.h"

namespace velto {

// What identification learns about the connected programmer. One object per link; the values
// of the last identification stay until the next one (a failed one may leave them partly set).
struct ProgrammerGeometry {
    std::uint8_t ProgrammerType = 0;
    // The type recorded by the last successful Read (and before each write); set by callers.
    std::uint8_t SavedProgrammerType = 0;
    std::int32_t DataFlashSize = 8388608;
    std::int32_t SlotBlockSize = 34816;
    std::int32_t PageSize = 1024;
    std::int32_t MaxSlots = 0;
    std::uint8_t ExpectedFirmwareVersion = 0x80;
    // Relative to the program folder, in the program's Windows form.
    std::string FirmwareFileName;
    std::string SoftwareVersionText;
    // What the programmer answered to 'V' at the last identification that got that far.
    std::optional<std::uint8_t> ReportedFirmwareVersion;
    std::optional<std::uint8_t> ReportedHardwareVersion;
    // The settings file's values as read by the last identification.
    ProgSettings Settings;
    // The main window's caption for this programmer ("Velto USB Handheld Programmer v5.0.0").
    std::string Caption;
    // A type-2 programmer whose DataFlash was just told to use power-of-two pages keeps its
    // old page size until it is switched off and on: every page address would be wrong, so no
    // DataFlash write may run until an identification after the power cycle.
    bool PowerCycleNeeded = false;
    // Whether the main window shows its program-count limit (the limit check box, its caption
    // and the count); a type-2 identification leaves it as it was.
    bool ProgramLimitVisible = true;
};

}  // namespace velto
