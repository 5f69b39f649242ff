#include "dataflash/SlotFingerprint.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "hex/Crc32.h"

namespace velto {

namespace {

namespace L = SlotHeaderLayout;

// Header bytes 41-42: the data EEPROM's length; 90-92: where it starts.
constexpr std::size_t kEepromLength = 41;
constexpr std::size_t kEepromStart = 90;
// Header bytes 82-83: the chips programmed so far, counted by the programmer itself.
constexpr std::size_t kProgrammedCount = 82;
constexpr std::size_t kSlotNumberDigits = 3;

std::uint32_t Little(const SlotHeaderBytes& h, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int k = count - 1; k >= 0; --k) {
        value = (value << 8) | h[at + static_cast<std::size_t>(k)];
    }
    return value;
}

}  // namespace

bool IsPlacementByte(std::size_t slotOffset) {
    return slotOffset < L::Mark ||
           (slotOffset >= L::Description && slotOffset < L::Description + kSlotNumberDigits) ||
           slotOffset == kProgrammedCount || slotOffset == kProgrammedCount + 1;
}

std::int64_t SlotUsedLength(const SlotHeaderBytes& header, std::uint8_t programmerType,
                            std::int32_t pageSize) {
    const std::uint32_t code = Little(header, L::CodeLength, 3);
    if (code == L::NoCode) {
        return static_cast<std::int64_t>(kSlotHeaderSize);
    }
    std::int64_t used = static_cast<std::int64_t>(kSlotHeaderSize) + code;
    const std::uint32_t eeprom = Little(header, kEepromLength, 2);
    if (eeprom > 0) {
        const std::int64_t start = programmerType >= 2
                                       ? std::int64_t{Little(header, kEepromStart, 2)} * pageSize
                                       : std::int64_t{Little(header, kEepromStart, 3)};
        used = std::max(used, start + eeprom);
    }
    return used;
}

std::uint32_t SlotFingerprint(std::span<const std::uint8_t> usedBytes) {
    std::array<std::uint8_t, kSlotHeaderSize> header{};
    const std::size_t inHeader = std::min(usedBytes.size(), kSlotHeaderSize);
    for (std::size_t i = 0; i < inHeader; ++i) {
        header[i] = IsPlacementByte(i) ? std::uint8_t{0x00} : usedBytes[i];
    }
    const std::uint32_t crc = Crc32(std::span<const std::uint8_t>(header.data(), inHeader));
    return Crc32(usedBytes.subspan(inHeader), crc);
}

std::vector<std::uint8_t> UsedSlotBytes(const MemoryImage& slotImage, std::uint8_t programmerType,
                                        std::int32_t pageSize) {
    SlotHeaderBytes header{};
    header.fill(0xFF);
    for (std::uint32_t i = 0; i < kSlotHeaderSize && i < slotImage.Size(); ++i) {
        header[i] = slotImage.GetValue(i);
    }
    const std::int64_t used = std::min<std::int64_t>(
        SlotUsedLength(header, programmerType, pageSize), std::int64_t{slotImage.Size()});
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int64_t>(used, 0)));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = slotImage.GetValue(static_cast<std::uint32_t>(i));
    }
    return bytes;
}

std::string FingerprintText(std::uint32_t fingerprint) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", fingerprint);
    return text;
}

}  // namespace velto
