#pragma once

#include <cstdint>

#include "dataflash/SlotDirectory.h"
#include "dataflash/SlotEntry.h"
#include "dataflash/UploadMode.h"
#include "dataflash/WritePlan.h"
#include "dataflash/WriteReport.h"
#include "hex/MemoryImage.h"
#include "link/ProgrammerLink.h"
#include "ports/ProgressView.h"
#include "ports/Prompter.h"

namespace velto {

struct SlotWriterPorts {
    ProgrammerLink& Link;
    Prompter& Prompts;
    ProgressViewFactory& ProgressWindows;
    // Read the written pages back and compare them.
    bool VerifyWrites = true;
    // Told how the write ended before the user is.
    WriteReportSink Report = {};
};

// The plan for writing `slotImage` to the pages of `entry` on a programmer whose directory is
// `entries`: a slot written over a listed one hides it as Empty first and falls back to Empty;
// an appended slot falls back to ending the chain before it.
WritePlan PlanSlotWrite(const SlotWrite& slot, const SlotDirectory& entries,
                        const ProgrammerGeometry& geometry, bool verify);

enum class SlotWriteOutcome {
    Written,
    Failed,    // the directory lists the slots as before (or the next Read repairs it)
    FellBack,  // the slot written over is Empty now; an appended one is not listed
    // Pages were written and the fallback could not be: what the programmer lists is known
    // again only after the next Read, which repairs it.
    Unfinished,
};

// Writes `slotImage` to the pages of `entry` inside a progress window and tells the user how
// it went ("Program loaded successfully" and its siblings; none while `batch` is set). On
// failure the user has been told why and what the programmer holds now.
SlotWriteOutcome WriteSlot(const SlotWriterPorts& ports, const MemoryImage& slotImage,
                           const SlotEntry& entry, const SlotDirectory& entries,
                           std::int32_t flashSize, std::int32_t eepromSize, UploadMode mode,
                           bool batch);

// After a write fell back: the slot at `startPage`, when the list has one, is listed Empty as the
// programmer now holds it.
void ListFallenBackSlot(SlotDirectory& entries, std::int32_t startPage);

}  // namespace velto
