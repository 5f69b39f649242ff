#include "window/SlotDetails.h"

#include <algorithm>
#include <array>

#include "window/SlotRows.h"

namespace velto {

namespace {

// Header bytes the window's settings are stored in.
namespace Header {
constexpr std::size_t OptionsA = 45;  // 0x80 match ID, 0x40 HV, 0x20 user ID, 0x10 bulk erase,
                                      // 0x08 no config verify, 0x04 PIC16 family
constexpr std::size_t ProgramOperation = 46;  // PIC16: 0x0C mask, 0x04 code, 0x08 data
constexpr std::size_t OptionsB = 47;          // 0x80 PIC18 J, 0x40 keep data, 0x20 PIC18 K,
                                              // 0x02 keep boot block
constexpr std::size_t JConfig = 56;           // 8 configuration bytes of a PIC18 J slot
constexpr std::size_t Supply = 81;            // 0xFF: 5 V supply
constexpr std::size_t CurrentCount = 82;      // 2 bytes, high byte first
constexpr std::size_t CountLimit = 84;        // 2 bytes, high byte first; 0xFFFF: no limit
constexpr std::size_t LedRepeat = 86;
}  // namespace Header

constexpr std::array<std::uint8_t, 8> kUnmaskedJConfig{0xFF, 0xF7, 0xFF, 0xFF,
                                                       0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::array<const char*, 4> kFamilyNames{"PIC18F", "PIC16F-PIC12F", "PIC18 J", "PIC18 K"};
constexpr std::array<const char*, 3> kProgramChoiceNames{"Program All", "Program Data Only",
                                                         "Program Code Only"};

std::uint16_t BigEndian(const SlotHeaderBytes& h, std::size_t at) {
    return static_cast<std::uint16_t>(h[at] << 8 | h[at + 1]);
}

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

}  // namespace

SlotDetails DecodeSlotDetails(const SlotEntry& entry) {
    const SlotHeaderBytes& h = entry.Header();
    SlotDetails d;
    const std::uint8_t a = h[Header::OptionsA];
    const std::uint8_t b = h[Header::OptionsB];
    if (a & 0x04) {
        d.Family = ui::kFamily16F;
    } else if (b & 0x80) {
        d.Family = ui::kFamily18J;
    } else if (b & 0x20) {
        d.Family = ui::kFamily18K;
    }
    d.DeviceName = TrimSpaces(entry.Device());
    d.MatchDeviceIdOn = (a & 0x80) != 0;
    d.HighVoltageOn = (a & 0x40) != 0;
    d.ProgramUserIdOn = (a & 0x20) != 0;
    d.BulkEraseOn = (a & 0x10) != 0;
    d.VerifyConfigurationOn = (a & 0x08) == 0;
    d.PreserveDataMemoryOn = (b & 0x40) != 0;
    d.PreserveBootBlockOn = (b & 0x02) != 0;
    d.Supply3V3On = h[Header::Supply] != 0xFF;
    if (d.Family == ui::kFamily16F) {
        switch (h[Header::ProgramOperation] & 0x0C) {
            case 0x04:
                d.ProgramChoice = ui::kProgramCodeOnly;
                break;
            case 0x08:
                d.ProgramChoice = ui::kProgramDataOnly;
                break;
            case 0x0C:
                d.ProgramChoice = ui::kProgramAll;
                break;
            default:
                break;
        }
    }
    d.MaskUnusedFusesOn =
        d.Family == ui::kFamily18J &&
        !std::equal(kUnmaskedJConfig.begin(), kUnmaskedJConfig.end(), h.begin() + Header::JConfig);
    const std::uint16_t limit = BigEndian(h, Header::CountLimit);
    if (limit != 0xFFFF) {
        d.CountLimit = limit;
    }
    d.CurrentCount = BigEndian(h, Header::CurrentCount);
    d.LedRepeat = h[Header::LedRepeat];
    d.Filename = TrimSpaces(entry.Filename());
    return d;
}

std::string FamilyName(std::int32_t family) {
    return kFamilyNames.at(static_cast<std::size_t>(family));
}

std::string ProgramChoiceName(std::int32_t choice) {
    return kProgramChoiceNames.at(static_cast<std::size_t>(choice));
}

std::vector<std::string> SlotDetailsLines(const SlotDetails& d) {
    std::vector<std::string> lines{
        std::string("Family: ") + kFamilyNames.at(static_cast<std::size_t>(d.Family)),
        "Device: " + d.DeviceName,
        std::string("Programming Mode: ") +
            (d.HighVoltageOn ? "High Voltage Programming" : "Low Voltage Programming"),
        std::string("Match Device ID: ") + OnOff(d.MatchDeviceIdOn),
        std::string("Program User ID: ") + OnOff(d.ProgramUserIdOn),
        std::string("Bulk Erase: ") + OnOff(d.BulkEraseOn),
        std::string("Verify Configuration Bytes: ") + OnOff(d.VerifyConfigurationOn),
        std::string("Preserve Data Memory: ") + OnOff(d.PreserveDataMemoryOn),
        std::string("Preserve Boot Block: ") + OnOff(d.PreserveBootBlockOn),
        std::string("3.3V VDD Voltage Output: ") + OnOff(d.Supply3V3On)};
    if (d.ProgramChoice) {
        lines.push_back(std::string("Program Options: ") +
                        kProgramChoiceNames.at(static_cast<std::size_t>(*d.ProgramChoice)));
    }
    if (d.Family == ui::kFamily18J) {
        lines.push_back(std::string("Mask Unimplemented Fuses to 0: ") +
                        OnOff(d.MaskUnusedFusesOn));
    }
    lines.push_back("Count Limit: " + (d.CountLimit ? std::to_string(*d.CountLimit) : "none"));
    lines.push_back("Current Count: " + std::to_string(d.CurrentCount));
    lines.push_back("LED (Error) Repeat No.: " + std::to_string(d.LedRepeat));
    lines.push_back("Filename: " + d.Filename);
    return lines;
}

}  // namespace velto
