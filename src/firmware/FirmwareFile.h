#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/FirmwareLineCipher.h"

namespace velto::firmware {

// The pass phrase built into the program; the cipher key is its RIPEMD-256 digest.
inline constexpr std::string_view kFirmwareKeyPhrase = "Quarrystone Meridian Works, 1984.";

// The firmware files' cipher: Blowfish keyed by RIPEMD-256(kFirmwareKeyPhrase), `cmCTS` lines.
const FirmwareLineCipher& FirmwareCipher();

// The user's texts of the failures ("\r" separates the lines of a message box).
std::string FirmwareNotFoundMessage(const std::filesystem::path& file);
// A folder named where a firmware file belongs.
std::string FirmwareFolderMessage(const std::filesystem::path& file);
std::string FirmwareCorruptedMessage(const std::filesystem::path& file);
// A correctly signed file whose records cannot be programmed: no hex records (or no firmware
// bytes at all), or records beyond the controller's flash.
std::string FirmwareNoRecordsMessage(const std::filesystem::path& file);
std::string FirmwareTooLargeMessage(const std::filesystem::path& file, std::uint32_t flashSize);
inline constexpr std::string_view kFirmwareVersionIncorrectMessage =
    "Firmware File version is incorrect\rClosing...";

// A firmware version as the file carries it: two upper-case hex digits (192 gives "C0").
std::string FirmwareVersionText(std::uint8_t version);

// The integrity line for the lines after it: Base64 of the RIPEMD-256 digest of those lines,
// each followed by CR LF, so the file's own line ends do not matter.
std::string IntegrityLine(const std::vector<std::string>& linesAfterIt);

// Hex text (pairs of digits of either case) to bytes; a single digit left at the end is
// dropped. Any character that is not a hex digit gives nullopt.
std::optional<Bytes> HexTextToBytes(std::string_view text);
// Bytes to upper-case hex text.
std::string BytesToHexText(std::span<const std::uint8_t> bytes);

// One encrypted line to its plain text, and back. nullopt: the line is no hex text.
std::optional<std::string> DecryptFirmwareLine(std::string_view cipherLine);
std::string EncryptFirmwareLine(std::string_view plainLine);

// A firmware file's contents after the integrity check and decryption.
struct DecryptedFirmware {
    std::string version;                // the decrypted version line ("C0"); empty if none
    std::vector<std::string> hexLines;  // the firmware's hex records, plain (empty ones left out)
};

// Checks the integrity line (line 1) against the rest and decrypts the rest. nullopt: the
// file is corrupted (no lines, a digest that differs, a line that is no hex text). The text
// form works on the file's text where it lies (CR LF, CR or LF line ends).
std::optional<DecryptedFirmware> DecryptFirmwareLines(const std::vector<std::string>& lines);
std::optional<DecryptedFirmware> DecryptFirmwareText(std::string_view text);

// The lines of a firmware file for `version` carrying `hexLines` (empty lines are left out):
// integrity line, encrypted version, encrypted records. DecryptFirmwareLines accepts them.
std::vector<std::string> PackFirmwareLines(const std::vector<std::string>& hexLines,
                                           std::uint8_t version);

}  // namespace velto::firmware
