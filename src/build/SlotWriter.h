#pragma once

#include <cstdint>

#include "contents/ProgramEntries.h"
#include "image/Hexlist2.h"
#include "link/ReadProgrammer.h"
#include "ui/ProgressView.h"
#include "ui/Prompter.h"

namespace velto {

// What a slot write was for; it picks the success message.
enum class UploadMode : std::int32_t { New = 0, Replace = 1, Delete = 2 };

struct SlotWriterPorts {
    TReadProg& Link;
    Prompter& Prompts;
    ProgressViewFactory& ProgressWindows;
    // Read the written pages back and compare them.
    bool VerifyWrites = false;
};

// Writes `slotImage` to the pages of `entry` inside a progress window and tells the user how
// it went ("Program loaded successfully" and its siblings; none while `batch` is set). False
// when the write failed; the user has been told why.
bool WriteSlot(const SlotWriterPorts& ports, const THexList& slotImage, const TProgramEntry& entry,
               std::int32_t flashSize, std::int32_t eepromSize, UploadMode mode, bool batch);

}  // namespace velto
