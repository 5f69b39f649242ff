#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/FirmwareChoice.h"
#include "firmware/FirmwareFile.h"
#include "hex/MemoryImage.h"
#include "store/IniFile.h"

namespace velto::firmware {

// Reads a firmware file, checks its integrity line and decrypts it. With `expectedVersion`
// the version line must be that version. Throws ProgrammerError carrying the
// user's text: "Firmware file not found\r<path>\rClosing...", "Firmware file
// Corrupted\r<path>\rClosing..." or "Firmware File version is incorrect\rClosing...".
DecryptedFirmware ReadFirmwareFile(const std::filesystem::path& file,
                                   std::optional<std::uint8_t> expectedVersion);

// The controller's flash image: `flashSize` blank bytes with the hex records read into them.
// Nothing that cannot be programmed whole gets through, since the controller is erased after
// this: throws ProgrammerError with "Firmware file Corrupted..." for a damaged
// record, "Firmware file holds no firmware\r<file>\rClosing..." for text that is no hex or
// holds no firmware byte, and "Firmware file does not fit the controller's N bytes of
// flash\r<file>\rClosing..." for a record beyond the flash.
MemoryImage BuildFirmwareImage(const std::vector<std::string>& hexLines, std::uint32_t flashSize,
                               const std::filesystem::path& file = {});

struct FirmwareImage {
    FirmwareChoice selection;  // file, expected version, IspPageSize, IspFlashSize
    MemoryImage image;         // IspFlashSize bytes
};

// The firmware file step of the update, all before anything is erased: select the firmware
// for the controller `signature` ("1E9702"/"1E9306") from "progsetting.ini", read, check,
// decrypt, check the version, build the image. `requestedFile` (the file the caller offered,
// relative to `programFolder` or absolute) only names the file in the "not found" message of
// a signature that has no firmware. Throws ProgrammerError as ReadFirmwareFile.
FirmwareImage LoadFirmwareForController(const std::filesystem::path& programFolder,
                                        std::string_view signature, const IniFile& progsetting,
                                        const std::filesystem::path& requestedFile = {});

// The whole .upd text for an Intel HEX text (see PackFirmwareLines), lines ended by CR LF.
// The text is walked where it lies.
std::string PackFirmware(std::string_view intelHexText, std::uint8_t version);

}  // namespace velto::firmware
