#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "dataflash/SlotEntry.h"
#include "dataflash/SlotWriter.h"
#include "hex/MemoryImage.h"
#include "link/ProgrammerLink.h"
#include "ports/Prompter.h"
#include "slot/SlotBuildRecord.h"
#include "slot/SlotOptions.h"
#include "window/UnitCommands.h"

namespace velto {

// The code image the working flash file is loaded into: 128 KiB and 2 KiB more.
inline constexpr std::uint32_t kCodeImageSize = 0x20000 + 2048;

// The end of the code in an image: the highest address holding a byte that is not blank, with
// its low four bits set; -1 for none. 0xFF is blank; for the PIC16 family (1) 0x3F too, the
// high byte of a blank 14-bit word, while on a PIC18 it is a program byte like any other.
std::int64_t CodeEnd(const MemoryImage& image, std::int32_t family);

// Where a slot's data EEPROM starts: past the header and the device's code, on the next page
// boundary (a whole page further when already on one).
std::int32_t EepromStart(std::int32_t flashSize, std::int32_t pageSize);

// The code length written into the header: PIC18F "A" devices program whole 8 KiB blocks,
// every other device whole write buffers.
std::int64_t PaddedCodeLength(std::int64_t length, const SlotBuildRecord& data);

struct AssemblyContext {
    MemoryImage& Header;  // 128 bytes, the builder's bytes already in it
    SlotBuildRecord& Data;
    const SlotOptions& Options;
    // A geometry without a page size gets the portable programmer's.
    ProgrammerGeometry& Geometry;
    UploadMode Mode;
    std::filesystem::path SettingsFolder;
    Prompter& Prompts;
};

struct AssembledSlot {
    MemoryImage Image;
    std::unique_ptr<SlotEntry> Entry;
};

// Sizes the program, checks it against the device and the slot, assigns the pages (New) and
// fills the slot image and the entry's header copy from the working files. `prepared` is the
// entry for the upload: its pages are the replaced slot's (Replace), or its start page is where
// a new slot goes. Done with `out` filled; otherwise the user was asked or told why.
CommandOutcome AssembleSlot(const AssemblyContext& context, const SlotEntry& prepared,
                            AssembledSlot& out);

}  // namespace velto
