#include "dataflash/EmptySlot.h"

#include <algorithm>

namespace velto {

std::string EmptySlotDescription() {
    std::string text = "Empty";
    text.resize(SlotHeaderLayout::DescriptionLength, ' ');
    return text;
}

MemoryImage EmptySlotImage(const SlotEntry& slot, std::int32_t slotBlockSize) {
    MemoryImage image(static_cast<std::uint32_t>(
        std::max<std::int32_t>(slotBlockSize, static_cast<std::int32_t>(kSlotHeaderSize))));
    const auto put = [&image](std::uint32_t at, std::int32_t value) {
        image.SetValue(at, static_cast<std::uint8_t>(value & 0xFF));
    };
    put(0, slot.NextPage());
    put(1, slot.NextPage() >> 8);
    put(2, 0x00);
    put(3, slot.PageCount());
    put(4, slot.PageCount() >> 8);
    put(5, 0x00);
    const std::string description = EmptySlotDescription();
    for (std::size_t i = 0; i < description.size(); ++i) {
        put(static_cast<std::uint32_t>(SlotHeaderLayout::Description + i),
            static_cast<unsigned char>(description[i]));
    }
    return image;
}

SlotEntry EmptySlotEntry(const SlotEntry& slot) {
    const MemoryImage image = EmptySlotImage(slot, static_cast<std::int32_t>(kSlotHeaderSize));
    SlotHeaderBytes header{};
    std::copy(image.DataPointer(0), image.DataPointer(0) + kSlotHeaderSize, header.begin());
    return SlotEntry(slot.StartPage(), slot.NextPage(), slot.PageCount(), EmptySlotDescription(),
                     "", "", header);
}

}  // namespace velto
