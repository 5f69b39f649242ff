#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "store/IniFile.h"

namespace velto::firmware {

// A programmer controller that firmware exists for, and where "progsetting.ini" (section
// "AppSetting") names its firmware file and version.
struct FirmwareTarget {
    std::string_view signature;  // six upper-case hex digits, as the ISP signature reads
    std::string_view fileNameKey;
    std::string_view defaultFileName;  // relative to the program folder, Windows form
    std::string_view versionKey;
    std::uint8_t defaultVersion;
    std::uint16_t ispPageSize;
    std::uint32_t ispFlashSize;
};

inline constexpr std::string_view kProgSettingsSection = "AppSetting";

// The table row of a signature (ATmega128 "1E9702", ATmega8515 "1E9306"); nullptr for others.
const FirmwareTarget* FindFirmwareController(std::string_view signature);

// What the update needs to know about the firmware for one controller.
struct FirmwareChoice {
    std::filesystem::path file;  // full path, in the program folder
    std::uint8_t expectedVersion = 0;
    std::uint16_t ispPageSize = 0;
    std::uint32_t ispFlashSize = 0;
};

// The firmware for `signature` as "progsetting.ini" names it (a missing key gives the table's
// default; the version is an integer, "$" for hex, kept as one byte). nullopt for a signature
// that has no row; then nothing is read.
std::optional<FirmwareChoice> SelectFirmware(std::string_view signature,
                                             const std::filesystem::path& programFolder,
                                             const IniFile& progsetting);

}  // namespace velto::firmware
