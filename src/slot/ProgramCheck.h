#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hex/MemoryImage.h"
#include "slot/DeviceMemoryMap.h"
#include "slot/PicFamily.h"
#include "slot/SlotBuildRecord.h"

namespace velto {

// What a HEX file holds that does not fit the chosen device.
enum class CheckFindingKind {
    CodeBeyondProgramMemory,
    ConfigurationMissing,
    ConfigurationMisplaced,
    ConfigurationBeyondDevice,
    ConfigurationUnimplementedBits,
    ConfigurationMixedSetting,
    EepromWithoutEeprom,
    EepromBeyondSize,
    EepromMisplaced,
    UserIdMisplaced,
    CalibrationWord,
    ReadOnlyLocation,
    DroppedRecords,
};

// Refused: the slot would be wrong for the device, nothing is built. Warning: the slot may be
// what the user wants; the window asks, the command line builds it only with --yes.
enum class CheckSeverity { Refused, Warning };

struct CheckFinding {
    CheckFindingKind Kind;
    CheckSeverity Severity;
    // The first device address concerned (a word on the PIC16 cores).
    std::uint32_t Address = 0;
    // The user's text, naming the file, the device and the address.
    std::string Text;
};

// A configuration word or byte, or an ID location, of the device and what the file gives it.
struct ProgramLocation {
    std::uint32_t Address = 0;
    std::optional<std::uint16_t> Value;  // nothing: the file leaves it blank
};

struct ProgramSummary {
    std::string File;    // the HEX file's name, without its folder
    std::string Device;  // the DEVICES.INI section
    PicFamily Family = PicFamily::Pic18F;
    PicCore Core = PicCore::Pic18;
    // Program memory in the device's locations: words on the PIC16 cores, bytes on PIC18.
    std::uint32_t ProgramUsed = 0;
    std::uint32_t ProgramSize = 0;
    std::uint32_t EepromUsed = 0;  // bytes
    std::uint32_t EepromSize = 0;
    std::vector<ProgramLocation> Configuration;
    std::vector<ProgramLocation> UserId;
    // See ProgramChecksum.
    std::uint16_t Checksum = 0;
};

struct ProgramCheck {
    DeviceMemoryMap Map;
    ProgramSummary Summary;
    std::vector<CheckFinding> Findings;

    bool Refused() const;
    bool HasWarnings() const;
};

// Checks a HEX file's memory image (HEX byte addresses, as the file's records put them) against
// the device whose DEVICES.INI values are in `device`: what lies beyond its program memory,
// where the configuration is and which of its bits the device implements, data EEPROM, ID
// locations, factory calibration words, and records the family's conversion would leave out.
// `file` names the file in the texts.
ProgramCheck CheckProgram(const MemoryImage& hex, const SlotBuildRecord& device,
                          const std::string& file);

// Reads the HEX file into an image of every address a PIC HEX file uses (16 MiB, the PIC18 data
// EEPROM at 0xF00000 included) and checks it. Throws like LoadHexFile when the file cannot be
// read, is in no hex format, holds a damaged record or an address beyond 16 MiB.
ProgramCheck CheckProgramFile(const std::filesystem::path& hexFile, const SlotBuildRecord& device);

// The size of the image CheckProgramFile reads a file into.
inline constexpr std::uint32_t kProgramCheckImageSize = 0x1000000;

// The names a finding's kind and severity have in JSON output ("codeBeyondProgramMemory",
// "refused").
const char* CheckFindingKindName(CheckFindingKind kind);
const char* CheckSeverityName(CheckSeverity severity);

}  // namespace velto
