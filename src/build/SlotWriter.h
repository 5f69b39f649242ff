#pragma once

#include <cstdint>

#include "contents/ProgramEntries.h"
#include "contents/WritePlan.h"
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
    bool VerifyWrites = true;
};

// The plan for writing `slotImage` to the pages of `entry` on a programmer whose directory is
// `entries`: a slot written over a listed one hides it as Empty first and falls back to Empty;
// an appended slot falls back to ending the chain before it.
WritePlan PlanSlotWrite(const SlotWrite& slot, const TProgramEntryList& entries,
                        const ProgrammerGeometry& geometry, bool verify);

enum class SlotWriteOutcome {
    Written,
    Failed,    // the directory lists the slots as before (or the next Read repairs it)
    FellBack,  // the slot written over is Empty now; an appended one is not listed
};

// Writes `slotImage` to the pages of `entry` inside a progress window and tells the user how
// it went ("Program loaded successfully" and its siblings; none while `batch` is set). On
// failure the user has been told why and what the programmer holds now.
SlotWriteOutcome WriteSlot(const SlotWriterPorts& ports, const THexList& slotImage,
                           const TProgramEntry& entry, const TProgramEntryList& entries,
                           std::int32_t flashSize, std::int32_t eepromSize, UploadMode mode,
                           bool batch);

// After a write fell back: the slot at `startPage`, when the list has one, is listed Empty as the
// programmer now holds it.
void ListFallenBackSlot(TProgramEntryList& entries, std::int32_t startPage);

}  // namespace velto
