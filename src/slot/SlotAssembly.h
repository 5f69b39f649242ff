#pragma once

#include <cstdint>
#include <memory>

#include "dataflash/SlotEntry.h"
#include "dataflash/UploadMode.h"
#include "hex/MemoryImage.h"
#include "ports/CommandOutcome.h"
#include "ports/Prompter.h"
#include "slot/ConvertedProgram.h"
#include "slot/PicFamily.h"
#include "slot/SlotBuildRecord.h"
#include "slot/SlotGeometry.h"
#include "slot/SlotOptions.h"

namespace velto {

// The end of the code in an image: the highest address holding a byte that is not blank, with
// its low four bits set; -1 for none. 0xFF is blank; for the PIC16 family 0x3F too, the high
// byte of a blank 14-bit word, while on a PIC18 it is a program byte like any other.
std::int64_t CodeEnd(const MemoryImage& image, PicFamily family);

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
    // The conversion's code and data EEPROM.
    const ConvertedProgram& Program;
    // A geometry without a page size gets the portable programmer's.
    SlotGeometry& Geometry;
    UploadMode Mode;
    Prompter& Prompts;
};

struct AssembledSlot {
    MemoryImage Image;
    std::unique_ptr<SlotEntry> Entry;
};

// Sizes the program, checks it against the device and the slot, assigns the pages (New) and
// fills the slot image and the entry's header copy from the converted program. `prepared` is the
// entry for the upload: its pages are the replaced slot's (Replace), or its start page is where
// a new slot goes. Done with `out` filled; otherwise the user was asked or told why.
CommandOutcome AssembleSlot(const AssemblyContext& context, const SlotEntry& prepared,
                            AssembledSlot& out);

}  // namespace velto
