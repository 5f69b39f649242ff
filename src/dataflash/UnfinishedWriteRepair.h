#pragma once

#include "dataflash/SlotDirectory.h"
#include "dataflash/SlotEntry.h"
#include "dataflash/WriteReport.h"
#include "link/ProgrammerLink.h"
#include "ports/Prompter.h"

namespace velto {

// Finishes a write that the settings folder's journal says was cut short, when the programmer
// just read is the one it was writing: a write whose last page is in place is complete; one
// that never got past its old state changed nothing; otherwise the fallback pages are written
// and read back, and `entries` is read again. The user is told what was found. A programmer
// that is not the journal's is left alone, and so is the journal. Needs an open link and an
// identified programmer whose directory `entries` holds. Raises
// ProgrammerError when the repair itself fails; the journal then stays. `report` hears of a
// repair (outcome Repaired, the journal's pages and the text) before the user does.
void RepairUnfinishedWrite(ProgrammerLink& link, SlotDirectory& entries, Prompter& prompts,
                           const WriteReportSink& report = {});

}  // namespace velto
