#pragma once

#include <cstdint>
#include <string>

#include "ports/CommandOutcome.h"
#include "ports/Prompter.h"
#include "slot/ConvertedProgram.h"
#include "slot/PicFamily.h"
#include "slot/SlotBuildRecord.h"

namespace velto {

// The largest code memory and data EEPROM, in bytes, that the family's conversion can place
// for a device of that PIC16 algorithm (`column`); sizes beyond them cannot be built.
std::int64_t ConvertibleFlashSize(PicFamily family, std::int32_t column);
std::int64_t ConvertibleEepromSize(PicFamily family, std::int32_t column);

// What a conversion works with. The device's values, the HEX file name and the results are in
// `Data`; the two option boxes are read once, when the upload starts building.
struct ConversionContext {
    SlotBuildRecord& Data;
    Prompter& Prompts;
    bool PreserveData = false;     // "Preserve Data Memory" checked and enabled
    bool MaskUnusedFuses = false;  // "Mask Unimplemented Fuses to 0" checked
    // The user has accepted, in the check of the HEX file, that the file holds no
    // configuration: the PIC18 conversion does not ask again.
    bool ConfigDefaultsAccepted = false;
};

// PIC18F / PIC18 K: splits the HEX file's lines into the code and the data EEPROM and takes
// the configuration bytes and user ID out of them. Raises ConversionError
// "Error opening file or bad data \r" + the file name when the file cannot be read or a
// configuration or user-ID record is damaged.
ConvertedProgram SplitHex18(SlotBuildRecord& data, bool preserveData);

// ANDs `count` configuration bytes with the bytes of a hex text: 8 addresses bytes 0-7, any
// other count bytes 8-13. Bytes the text does not reach (short text) keep their value.
void ApplyMask(SlotBuildRecord& data, const std::string& maskText, int count);

// After SplitHex18: the database masks, or, for a file without configuration data and after
// the user's Yes (or with `defaultsAccepted`, given before), the database defaults.
CommandOutcome ApplyConfigMasks(SlotBuildRecord& data, Prompter& prompts,
                                bool defaultsAccepted = false);

// PIC16F / PIC12F and PIC18 J. Done when the upload may go on, with `out` filled; the user has
// been told why not. A PIC18 J file larger than the device is converted before the user is
// asked, so `out` holds it even when the answer is No.
CommandOutcome ConvertPic16(const ConversionContext& context, ConvertedProgram& out);
CommandOutcome ConvertJ(const ConversionContext& context, ConvertedProgram& out);

// The conversion of `Data.Family`, with SplitHex18's failure shown as an error box.
CommandOutcome ConvertProgram(const ConversionContext& context, ConvertedProgram& out);

}  // namespace velto
