#include "dataflash/UnitFile.h"

#include <algorithm>

#include "dataflash/SlotEntry.h"

namespace velto {

namespace {

std::uint32_t LittleEndian(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// The header pages of the image's directory chain, in order. `problem` becomes the first slot
// whose header the programmer could not follow: code that runs on past `end`, a next header
// inside the DataFlash that lies past it, one beyond the DataFlash, or one already in the
// chain (the programmer would list the same slots over and over).
std::vector<std::int64_t> ChainPages(const MemoryImage& image, const ProgrammerGeometry& geometry,
                                     std::int64_t end, std::optional<UnitChainProblem>& problem) {
    namespace L = SlotHeaderLayout;
    std::vector<std::int64_t> chain;
    const std::int64_t pageSize = geometry.PageSize;
    const std::int64_t pages = geometry.DataFlashSize / pageSize;
    // The programmer stops after its last slot whatever the chain names: a single-program type
    // never looks beyond slot 1.
    const std::int32_t slots = std::max(geometry.MaxSlots, 1);
    std::int64_t page = 0;
    for (std::int32_t slot = 1; slot <= slots && page * pageSize < end; ++slot) {
        const std::int64_t at = page * pageSize;
        const std::uint8_t* header = image.DataPointer(static_cast<std::uint32_t>(at));
        if (header[L::Mark] != 0x00) {
            break;
        }
        chain.push_back(page);
        // A length that would not fit the slot's block is none a slot was built with (the
        // builder refuses such code): it tells nothing about where the slot ends.
        const std::int64_t code = LittleEndian(header + L::CodeLength, 3);
        const std::int64_t codeEnd = at + std::int64_t{kSlotHeaderSize} + code;
        if (code != L::NoCode && codeEnd <= at + geometry.SlotBlockSize && codeEnd > end) {
            problem = UnitChainProblem{slot, UnitChainFault::EndsBeyondData, 0, 0};
            break;
        }
        page = LittleEndian(header + L::NextPage, 2);
        if (slot == slots || page == kNoNextPage) {
            break;
        }
        if (page >= pages) {
            problem = UnitChainProblem{slot, UnitChainFault::LeavesTheDataFlash, page, 0};
            break;
        }
        if (const auto earlier = std::find(chain.begin(), chain.end(), page);
            earlier != chain.end()) {
            const auto earlierSlot = static_cast<std::int32_t>(earlier - chain.begin()) + 1;
            problem = UnitChainProblem{slot, UnitChainFault::LoopsBack, page, earlierSlot};
            break;
        }
        if (page * pageSize >= end) {
            problem = UnitChainProblem{slot, UnitChainFault::EndsBeyondData, 0, 0};
            break;
        }
    }
    return chain;
}

}  // namespace

std::int32_t CopyPageCount(const ProgrammerGeometry& geometry, std::int32_t slotCount) {
    return geometry.SlotBlockSize / geometry.PageSize * slotCount;
}

void MarkEmptySlots(MemoryImage& image, const ProgrammerGeometry& geometry,
                    std::int32_t slotCount) {
    const std::int32_t positions = geometry.DataFlashSize / geometry.SlotBlockSize;
    for (std::int32_t k = slotCount; k < positions; ++k) {
        const auto start = static_cast<std::uint32_t>(k * geometry.SlotBlockSize);
        for (std::uint32_t i = 0; i < kSlotHeaderSize; ++i) {
            image.SetValue(start + i, kEmptySlotMark);
        }
    }
}

std::int32_t LoadPageCount(const MemoryImage& image, std::int32_t pageSize) {
    // A blank image gives -1, which still means page 0.
    return static_cast<std::int32_t>(image.LastUsedAddress() / pageSize + 1);
}

std::optional<UnitChainProblem> FirstChainProblem(const MemoryImage& image,
                                                  const ProgrammerGeometry& geometry) {
    const std::int64_t end =
        std::int64_t{LoadPageCount(image, geometry.PageSize)} * geometry.PageSize;
    std::optional<UnitChainProblem> problem;
    ChainPages(image, geometry, end, problem);
    return problem;
}

std::optional<std::int32_t> FirstIncompleteSlot(const MemoryImage& image,
                                                const ProgrammerGeometry& geometry) {
    const std::optional<UnitChainProblem> problem = FirstChainProblem(image, geometry);
    if (!problem) {
        return std::nullopt;
    }
    return problem->Slot;
}

std::vector<std::int32_t> UnitSlotStarts(const MemoryImage& image,
                                         const ProgrammerGeometry& geometry) {
    const std::int64_t end =
        std::int64_t{LoadPageCount(image, geometry.PageSize)} * geometry.PageSize;
    std::optional<UnitChainProblem> problem;
    std::vector<std::int32_t> starts;
    for (const std::int64_t page : ChainPages(image, geometry, end, problem)) {
        starts.push_back(static_cast<std::int32_t>(page));
    }
    return starts;
}

std::vector<std::uint32_t> EmptySlotMarks(const MemoryImage& image,
                                          const ProgrammerGeometry& geometry) {
    std::optional<UnitChainProblem> problem;
    const std::vector<std::int64_t> chain = ChainPages(image, geometry, image.Size(), problem);
    std::vector<std::uint32_t> marks;
    const std::int64_t lastOfChain =
        chain.empty() ? -1 : *std::max_element(chain.begin(), chain.end());
    const std::int32_t pagesPerSlot = geometry.SlotBlockSize / geometry.PageSize;
    const std::int32_t positions = geometry.DataFlashSize / geometry.SlotBlockSize;
    for (std::int32_t k = 0; k < positions; ++k) {
        const std::int64_t page = std::int64_t{k} * pagesPerSlot;
        const auto start = static_cast<std::uint32_t>(k * geometry.SlotBlockSize);
        if (page <= lastOfChain || start + kSlotHeaderSize > image.Size()) {
            continue;
        }
        const std::uint8_t* header = image.DataPointer(start);
        if (std::all_of(header, header + kSlotHeaderSize,
                        [](std::uint8_t b) { return b == kEmptySlotMark; })) {
            marks.push_back(start);
        }
    }
    return marks;
}

std::string CopyDuration(std::uint8_t programmerType) {
    return programmerType == 3 ? "20 minutes" : "10 minutes";
}

}  // namespace velto
