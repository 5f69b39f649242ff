#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataflash/SlotEntry.h"
#include "window/MainWindowModel.h"

namespace velto {

// The window settings a slot header was built from.
struct SlotDetails {
    std::int32_t Family = ui::kFamily18F;
    std::string DeviceName;
    bool HighVoltageOn = false;
    bool MatchDeviceIdOn = false;
    bool ProgramUserIdOn = false;
    bool BulkEraseOn = false;
    bool VerifyConfigurationOn = false;
    bool PreserveDataMemoryOn = false;
    bool PreserveBootBlockOn = false;
    bool Supply3V3On = false;
    // PIC16F-PIC12F only (ui::kProgramAll, ...); none when the header leaves the choice as it is.
    std::optional<std::int32_t> ProgramChoice;
    // PIC18 J only: the configuration bytes differ from the unmasked pattern.
    bool MaskUnusedFusesOn = false;
    // None when the slot has no count limit.
    std::optional<std::uint16_t> CountLimit;
    // The programmer's count of chips programmed from the slot.
    std::uint16_t CurrentCount = 0;
    std::uint8_t LedRepeat = 0;
    std::string Filename;
};

// The names the window gives a family (ui::kFamily18F...) and a program choice.
std::string FamilyName(std::int32_t family);
std::string ProgramChoiceName(std::int32_t choice);

SlotDetails DecodeSlotDetails(const SlotEntry& entry);
// A readable summary, one "Name: value" line each.
std::vector<std::string> SlotDetailsLines(const SlotDetails& details);

}  // namespace velto
