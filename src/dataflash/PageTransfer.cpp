#include "dataflash/PageTransfer.h"

#include <algorithm>

namespace velto {

PageBytes SlotPageBytes(const SlotWrite& slot, std::int32_t n, std::int32_t pageSize) {
    PageBytes bytes(static_cast<std::size_t>(pageSize), 0xFF);
    const std::int64_t first = std::int64_t{n} * pageSize;
    for (std::int32_t i = 0; i < pageSize; ++i) {
        const std::int64_t at = first + i;
        if (at < slot.SlotImage.Size()) {
            bytes[static_cast<std::size_t>(i)] =
                slot.SlotImage.GetValue(static_cast<std::uint32_t>(at));
        }
    }
    return bytes;
}

bool SendPage(ProgrammerLink& link, const PageContent& content) {
    const std::int32_t pageSize = link.Geometry.PageSize;
    MemoryImage image(static_cast<std::uint32_t>(pageSize));
    for (std::int32_t i = 0; i < pageSize && i < static_cast<std::int32_t>(content.Bytes.size());
         ++i) {
        image.SetValue(static_cast<std::uint32_t>(i), content.Bytes[static_cast<std::size_t>(i)]);
    }
    // The page is the slot's first one, which the blank-page rule never skips.
    const SlotWrite page{image, content.Page, 1, 0, 0};
    return link.WriteSlotPage(page, 0);
}

std::optional<PageBytes> ReadWholePage(ProgrammerLink& link, std::int32_t page) {
    const std::int32_t pageSize = link.Geometry.PageSize;
    const bool intoPosition = link.ReadIntoPagePosition;
    link.ReadIntoPagePosition = false;
    if (link.ReadImage.Size() < static_cast<std::uint32_t>(pageSize)) {
        link.ReadImage.SetSize(static_cast<std::uint32_t>(pageSize));
    }
    PageBytes bytes(static_cast<std::size_t>(pageSize), 0xFF);
    const auto take = [&](std::int32_t count, std::int32_t half, std::int32_t at) {
        if (!link.ReadPage(page, count, half)) {
            return false;
        }
        const std::uint8_t* read = link.ReadImage.DataPointer(0);
        std::copy(read, read + count, bytes.begin() + at);
        return true;
    };
    const bool ok = link.Geometry.ProgrammerType == 2
                        ? take(pageSize / 2, 1, 0) && take(pageSize / 2, 2, pageSize / 2)
                        : take(pageSize, 1, 0);
    link.ReadIntoPagePosition = intoPosition;
    if (!ok) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace velto
