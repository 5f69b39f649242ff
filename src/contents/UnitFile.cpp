#include "contents/UnitFile.h"

#include "contents/ProgramEntries.h"

namespace velto {

std::int32_t CopyPageCount(const ProgrammerGeometry& geometry, std::int32_t slotCount) {
    return geometry.SlotBlockSize / geometry.PageSize * slotCount;
}

void MarkEmptySlots(THexList& image, const ProgrammerGeometry& geometry, std::int32_t slotCount) {
    const std::int32_t positions = geometry.DataFlashSize / geometry.SlotBlockSize;
    for (std::int32_t k = slotCount; k < positions; ++k) {
        const auto start = static_cast<std::uint32_t>(k * geometry.SlotBlockSize);
        for (std::uint32_t i = 0; i < kSlotHeaderSize; ++i) {
            image.SetValue(start + i, kEmptySlotMark);
        }
    }
}

std::int32_t LoadPageCount(const THexList& image, std::int32_t pageSize) {
    // A blank image gives -1, which still means page 0.
    return static_cast<std::int32_t>(image.LastUsedAddress() / pageSize + 1);
}

std::string CopyDuration(std::uint8_t programmerType) {
    return programmerType == 3 ? "20 minutes" : "10 minutes";
}

}  // namespace velto
