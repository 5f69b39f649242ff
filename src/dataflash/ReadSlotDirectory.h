#pragma once

#include "dataflash/SlotDirectory.h"
#include "dataflash/SlotEntry.h"
#include "link/ProgrammerLink.h"

namespace velto {

// Rebuilds `list` from the chain of slot headers in the programmer's DataFlash. Needs an open
// link and an identified programmer. Returns 1; raises ProgrammerError "Error
// reading Programmer Page" + the number of headers read when a header page cannot be read
// (the entries read before stay listed), and "Communication Failure" when a type-2 programmer
// does not acknowledge the end of the directory read (the list is complete then).
int ReadSlotDirectory(ProgrammerLink& link, SlotDirectory& list);

}  // namespace velto
