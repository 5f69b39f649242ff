#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hex/MemoryImage.h"
#include "link/ProgrammerLink.h"

namespace velto {

// The whole-unit (".prg") file: an image of the DataFlash in which page P sits at
// P x PageSize. A copy holds the used slots' pages as read and, at the start of every slot
// position behind them, a header of 0xFE bytes: not a valid header, so the directory ends
// there, and not blank, so loading the file overwrites what the target had in that place.

inline constexpr std::uint8_t kEmptySlotMark = 0xFE;
inline constexpr const char* kUnitFileFilter = "PRG|*.prg|All Files|*.*";

// Pages a copy of `slotCount` slots reads.
std::int32_t CopyPageCount(const ProgrammerGeometry& geometry, std::int32_t slotCount);

// Writes the empty-slot headers for every slot position from `slotCount` on.
void MarkEmptySlots(MemoryImage& image, const ProgrammerGeometry& geometry, std::int32_t slotCount);

// Pages a load of `image` writes: up to the page of its last used 16-byte line, and at least
// page 0.
std::int32_t LoadPageCount(const MemoryImage& image, std::int32_t pageSize);

// A next page of all ones: the header names no next slot (single-program types write it).
inline constexpr std::int64_t kNoNextPage = 0xFFFF;

enum class UnitChainFault {
    EndsBeyondData,      // its code, or its next header, lies beyond the last page written
    LeavesTheDataFlash,  // its next header lies beyond the programmer's pages
    LoopsBack,           // its next header is one the chain already passed
};

struct UnitChainProblem {
    std::int32_t Slot;  // 1-based position in the chain
    UnitChainFault Fault;
    std::int64_t NextPage;     // LeavesTheDataFlash and LoopsBack: the page the header names
    std::int32_t EarlierSlot;  // LoopsBack: the slot whose header that page is
};

// The first slot (1-based) of the image's directory chain, walked from page 0 as the
// programmer walks it, that the programmer could not follow after a load: its code, or the
// next header its chain names inside the DataFlash, lies beyond the last page the load writes;
// or its next header lies beyond the DataFlash or is one the chain already passed (the
// programmer would list the same slots again and again). A load writes the last page whole,
// so a slot whose code ends in blank bytes the file left out still counts as complete there.
// The programmer's last slot, and a next page of kNoNextPage, end the chain. No value when
// the chain ends within the image.
std::optional<UnitChainProblem> FirstChainProblem(const MemoryImage& image,
                                                  const ProgrammerGeometry& geometry);
// FirstChainProblem's slot.
std::optional<std::int32_t> FirstIncompleteSlot(const MemoryImage& image,
                                                const ProgrammerGeometry& geometry);

// The first page of each slot the image's directory chain holds within the pages a load of it
// writes, in chain order.
std::vector<std::int32_t> UnitSlotStarts(const MemoryImage& image,
                                         const ProgrammerGeometry& geometry);

// Image offsets of the empty-slot marks behind the image's directory chain: slot positions
// past the chain's last header whose header bytes are all kEmptySlotMark.
std::vector<std::uint32_t> EmptySlotMarks(const MemoryImage& image,
                                          const ProgrammerGeometry& geometry);

// The copy warning's duration for a programmer type.
std::string CopyDuration(std::uint8_t programmerType);

}  // namespace velto
