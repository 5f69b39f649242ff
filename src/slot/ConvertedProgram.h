#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hex/MemoryImage.h"

namespace velto {

// The code image of a PIC18F or PIC18 K program: 128 KiB and 2 KiB more.
inline constexpr std::uint32_t kCodeImageSize = 0x20000 + 2048;

// What a conversion hands the slot assembly: the program's bytes as they go into the slot.
struct ConvertedProgram {
    // The code, addressed as in the device's program memory; it holds at least the device's
    // code size.
    MemoryImage Code;
    // The data EEPROM addressed from 0, with at least the device's data EEPROM size: the file's
    // data, or the blank memory (marked, on a PIC16) that stands for the target's own when it
    // is preserved. None when the slot carries no data EEPROM of the file.
    std::optional<MemoryImage> Eeprom;
    // Why records of the file do not fit the images (code beyond the code image, data beyond
    // the device's data EEPROM) or cannot be read, named in the user's file. The assembly
    // refuses the slot with it where it checks the program's size, so the questions about the
    // header are asked first.
    std::optional<std::string> PlacementFault;
};

}  // namespace velto
