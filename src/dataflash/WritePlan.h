#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataflash/PageTransfer.h"
#include "dataflash/SlotDirectory.h"
#include "dataflash/SlotEntry.h"
#include "dataflash/WriteJournal.h"
#include "link/ProgrammerLink.h"

namespace velto {

// A DataFlash write that never leaves the programmer listing a slot it would burn wrongly.
//
// The directory is a chain of slot headers, so a slot becomes visible to the programmer only
// through the header at its first page. The write therefore goes in this order:
//   1. the guard page, when the write overwrites a listed slot (or a whole unit): it hides the
//      old slot first, so old and new pages are never listed together;
//   2. every other page of the image, then (when verifying) every one of them read back;
//   3. the first page, with the header, last; read back too.
// When a page fails, the fallback pages are written and read back, so that the directory
// lists the slot either as built or not at all (Empty, or out of the chain). When even that
// cannot be done (the link is gone), the journal in the settings folder lets the next Read of
// the programmer finish the repair.
struct WritePlan : WriteRecovery {
    explicit WritePlan(const SlotWrite& image) : Image(image) {}

    SlotWrite Image;
    std::optional<PageContent> Guard;
    // For a whole unit: the first page of each slot the image holds, in chain order. A page that
    // fails in a later slot then keeps the slots before it.
    std::vector<std::int32_t> UnitSlotStarts;
    bool Verify = true;
};

// What a failed write left in the programmer.
enum class WriteAftermath {
    Unchanged,   // nothing was written
    FellBack,    // the fallback pages are written and read back
    Unfinished,  // the fallback could not be written; the journal keeps it for the next Read
};

// A write that failed; the message says why and what the programmer holds now.
class WriteFailed : public ProgrammerError {
  public:
    WriteFailed(const std::string& message, WriteAftermath aftermath)
        : ProgrammerError(message), aftermath_(aftermath) {}
    WriteAftermath Aftermath() const { return aftermath_; }

  private:
    WriteAftermath aftermath_;
};

// A blank page, as an erased DataFlash holds it: no header, so the chain ends there.
PageBytes BlankPage(std::int32_t pageSize);

// The plan for a whole-unit image written from page 0 on: page 0 is blanked first, so the old
// slots are no longer listed while the new ones are written.
WritePlan PlanUnitLoad(const SlotWrite& unit, const ProgrammerGeometry& geometry,
                       const SlotDirectory& before, bool verify);

// Runs `plan` on an identified programmer with the link open, reporting each step to the
// link's progress handlers. True when every page was written (and read back when verifying).
// Raises WriteFailed with the failure's text, followed by what the repair left ("Slot 004 was not
// written completely and has been marked Empty"). The journal lives in the link's settings folder
// (none when it has none).
bool RunWritePlan(ProgrammerLink& link, const WritePlan& plan);

// The programmer a write goes to, as its journal records it (a portable programmer by the tag
// this PC left in it).
ProgrammerIdentity WritingIdentity(const ProgrammerLink& link);

// The journal RunWritePlan leaves while `plan` runs; `oldCommit` is what the commit page held.
UnfinishedWrite JournalFor(const ProgrammerLink& link, const WritePlan& plan, PageBytes oldCommit);

}  // namespace velto
