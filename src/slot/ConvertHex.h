#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "hex/MemoryImage.h"
#include "ports/Prompter.h"
#include "slot/SlotBuildRecord.h"
#include "window/UnitCommands.h"

namespace velto {

// The working files a conversion leaves in the settings folder for the slot assembly: the code
// exactly as it goes into the slot, and the data EEPROM addressed from 0.
inline constexpr const char* kFlashWorkFile = "zq_flash.hex";
inline constexpr const char* kEepromWorkFile = "zq_eeprom.hex";

// The largest code memory and data EEPROM, in bytes, that the family's conversion can place
// for a device of that PIC16 algorithm (`column`); sizes beyond them cannot be built.
std::int64_t ConvertibleFlashSize(std::int32_t family, std::int32_t column);
std::int64_t ConvertibleEepromSize(std::int32_t family, std::int32_t column);

// What a conversion works with. The device's values, the HEX file name and the results are in
// `Data`; the two option boxes are read once, when the upload starts building.
struct ConversionContext {
    SlotBuildRecord& Data;
    std::filesystem::path SettingsFolder;
    Prompter& Prompts;
    bool DataSave = false;     // "Preserve Data Memory" checked and enabled
    bool UnusedFuses = false;  // "Mask Unimplemented Fuses to 0" checked
};

// PIC18F / PIC18 K: splits the HEX file's lines into the working files and takes the
// configuration bytes and user ID out of them. Raises ProgrammerError
// "Error opening file or bad data \r" + the file name when the file cannot be read or a
// configuration or user-ID record is damaged.
void SplitHex18(SlotBuildRecord& data, const std::filesystem::path& settingsFolder, bool dataSave);

// ANDs `count` configuration bytes with the bytes of a hex text: 8 addresses bytes 0-7, any
// other count bytes 8-13. Bytes the text does not reach (short text) keep their value.
void ApplyMask(SlotBuildRecord& data, const std::string& maskText, int count);

// After SplitHex18: the database masks, or, for a file without configuration data and after
// the user's Yes, the database defaults.
CommandOutcome ApplyConfigMasks(SlotBuildRecord& data, Prompter& prompts);

// PIC16F / PIC12F and PIC18 J. Done when the upload may go on; the user has been told why not.
CommandOutcome ConvertPic16(const ConversionContext& context);
CommandOutcome ConvertJ(const ConversionContext& context);

// Writes a working file as Intel HEX. Throws std::runtime_error naming the file.
void SaveWorkFile(const std::filesystem::path& path, const MemoryImage& image);

// The conversion of `Data.FamilyType`, with SplitHex18's failure shown as an error box.
CommandOutcome ConvertProgram(const ConversionContext& context);

}  // namespace velto
