#pragma once

#include <cstdint>
#include <string>

#include "dataflash/SlotEntry.h"
#include "hex/MemoryImage.h"

namespace velto {

// The description of a deleted slot: "Empty" padded to 32 characters.
std::string EmptySlotDescription();

// The slot image that overwrites a slot when it is deleted: `slotBlockSize` bytes of 0xFF with
// a header naming the slot's own next page and page count and the empty description, so that
// the slots behind it keep their places.
MemoryImage EmptySlotImage(const SlotEntry& slot, std::int32_t slotBlockSize);
// The entry that stands for it in the list.
SlotEntry EmptySlotEntry(const SlotEntry& slot);

}  // namespace velto
