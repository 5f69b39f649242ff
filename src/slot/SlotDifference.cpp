/*
 * Finds the first way a slot read back from a programmer differs from the same slot rebuilt from a
 * HEX file, and words it for the user. Both byte runs are first cut to a header with the placement
 * bytes zeroed, then described field by field through DescribeSlotHeader. The header is checked
 * kind by kind, in the order of kHeaderKinds. After that, the bytes past the header are compared
 * one by one, and each is mapped to a code or data EEPROM address. A length note is given only
 * when every compared byte matched but the sizes or the headers still differ.
 */
#include "slot/SlotDifference.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "dataflash/SlotEntry.h"
#include "dataflash/SlotFingerprint.h"
#include "slot/SlotDescription.h"

namespace velto {

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Which kind each described header field belongs to; fields not named here (the next page, the
// page count, the lengths) only matter through the bytes they describe.
struct FieldKind {
    std::string_view Field;
    SlotDifferenceKind Kind;
};
// Lookup is by exact field text, so a described field whose name is missing here is never reported
// by HeaderDifference.
constexpr std::array kFieldKinds{
    FieldKind{"Device name", SlotDifferenceKind::Device},
    FieldKind{"Device ID", SlotDifferenceKind::Device},
    FieldKind{"Family", SlotDifferenceKind::Device},
    FieldKind{"Device code size", SlotDifferenceKind::Device},
    FieldKind{"Block size", SlotDifferenceKind::Device},
    FieldKind{"Buffer size", SlotDifferenceKind::Device},
    FieldKind{"Erase command", SlotDifferenceKind::Device},
    FieldKind{"Erase blocks", SlotDifferenceKind::Device},
    FieldKind{"Program time", SlotDifferenceKind::Device},
    FieldKind{"Erase time", SlotDifferenceKind::Device},
    FieldKind{"Algorithm (column)", SlotDifferenceKind::Device},
    FieldKind{"Description", SlotDifferenceKind::Description},
    FieldKind{"File name", SlotDifferenceKind::FileName},
    FieldKind{"Options A (45)", SlotDifferenceKind::Option},
    FieldKind{"Program mode (46)", SlotDifferenceKind::Option},
    FieldKind{"Family code (46)", SlotDifferenceKind::Option},
    FieldKind{"Options B (47)", SlotDifferenceKind::Option},
    FieldKind{"Supply voltage", SlotDifferenceKind::Option},
    FieldKind{"Count limit", SlotDifferenceKind::Option},
    FieldKind{"LED repeat", SlotDifferenceKind::Option},
    FieldKind{"Options C (94)", SlotDifferenceKind::Option},
    FieldKind{"User ID", SlotDifferenceKind::Option},
    FieldKind{"Configuration", SlotDifferenceKind::Option},
    FieldKind{"Configuration count", SlotDifferenceKind::Option},
};

// Header bytes 41-42: the data EEPROM's length; 90-92: where it starts.
constexpr std::size_t kEepromLength = 41;
// Bytes 90-92 are read as three bytes for programmer types 0 and 1, and as a two-byte page number
// for types 2 and 3.
constexpr std::size_t kEepromStart = 90;

// The order of this array decides which header difference wins when several exist.
constexpr std::array kHeaderKinds{SlotDifferenceKind::Device, SlotDifferenceKind::Description,
                                  SlotDifferenceKind::FileName, SlotDifferenceKind::Option};

// Bytes missing from a short input stay 0xFF. Placement bytes become 0x00 in both headers, so they
// can never differ.
SlotHeaderBytes Normalised(std::span<const std::uint8_t> bytes) {
    SlotHeaderBytes header{};
    header.fill(0xFF);
    for (std::size_t i = 0; i < header.size() && i < bytes.size(); ++i) {
        header[i] = IsPlacementByte(i) ? std::uint8_t{0x00} : bytes[i];
    }
    return header;
}

// Pads to `digits` hex digits; for example, Hex(0x12, 4) gives "0x0012".
std::string Hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Little-endian: it reads from the highest byte down. Bytes 0x00, 0x01 at `at` give 0x0100 = 256.
std::uint32_t Little(const SlotHeaderBytes& h, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int k = count - 1; k >= 0; --k) {
        value = (value << 8) | h[at + static_cast<std::size_t>(k)];
    }
    return value;
}

// Pairs the two field lists by position and stops at the shorter one. It reports the first field
// of `kind` whose values differ. Device name and file name get their own wording; Option and any
// other kind use the option wording.
std::optional<SlotDifference> HeaderDifference(const Fields& held, const Fields& built,
                                               SlotDifferenceKind kind) {
    for (std::size_t i = 0; i < held.size() && i < built.size(); ++i) {
        const auto found =
            std::find_if(kFieldKinds.begin(), kFieldKinds.end(),
                         [&](const FieldKind& f) { return f.Field == held[i].first; });
        if (found == kFieldKinds.end() || found->Kind != kind ||
            held[i].second == built[i].second) {
            continue;
        }
        std::string text;
        switch (kind) {
            case SlotDifferenceKind::Device:
                text = held[i].first == "Device name"
                           ? "another device: the slot is for " + held[i].second + ", not " +
                                 built[i].second
                           : "the device's " + held[i].first + " differs: the slot holds " +
                                 held[i].second + ", the rebuild " + built[i].second;
                break;
            case SlotDifferenceKind::FileName:
                text = "another file: the slot was built from " + held[i].second + ", not " +
                       built[i].second;
                break;
            default:
                text = "an option differs: " + held[i].first + " is " + held[i].second +
                       " in the slot, " + built[i].second + " in the rebuild";
                break;
        }
        return SlotDifference{kind, text, std::nullopt};
    }
    return std::nullopt;
}

// The description as typed: behind its slot number and the blank after it.
std::string TypedDescription(const SlotHeaderBytes& header) {
    // Skips the slot number and blank, which take the field's first four bytes.
    constexpr std::size_t kTyped = SlotHeaderLayout::Description + 4;
    const std::string text =
        FilterSlotText(header.data() + kTyped, SlotHeaderLayout::Description +
                                                   SlotHeaderLayout::DescriptionLength - kTyped);
    // An all-blank description gives an empty string.
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string{} : TrimPadding(text.substr(first));
}

std::optional<SlotDifference> DescriptionDifference(const SlotHeaderBytes& held,
                                                    const SlotHeaderBytes& built) {
    const auto begin = static_cast<std::ptrdiff_t>(SlotHeaderLayout::Description);
    const auto end = begin + static_cast<std::ptrdiff_t>(SlotHeaderLayout::DescriptionLength);
    // Compares the raw bytes of the whole description field rather than the typed text, so any
    // byte difference in it counts.
    if (std::equal(held.begin() + begin, held.begin() + end, built.begin() + begin)) {
        return std::nullopt;
    }
    return SlotDifference{SlotDifferenceKind::Description,
                          "the description differs: the slot holds \"" + TypedDescription(held) +
                              "\", the check \"" + TypedDescription(built) + "\"",
                          std::nullopt};
}

}  // namespace

const char* SlotDifferenceKindName(SlotDifferenceKind kind) {
    switch (kind) {
        case SlotDifferenceKind::Device:
            return "device";
        case SlotDifferenceKind::Description:
            return "description";
        case SlotDifferenceKind::FileName:
            return "fileName";
        case SlotDifferenceKind::Option:
            return "option";
        case SlotDifferenceKind::Code:
            return "code";
        case SlotDifferenceKind::Eeprom:
            return "eeprom";
        case SlotDifferenceKind::Length:
            return "length";
    }
    // Reached only for a value outside the enumerators.
    return "code";
}

std::optional<SlotDifference> FirstSlotDifference(std::span<const std::uint8_t> held,
                                                  std::span<const std::uint8_t> built,
                                                  std::uint8_t programmerType,
                                                  std::int32_t pageSize) {
    const SlotHeaderBytes heldHeader = Normalised(held);
    const SlotHeaderBytes builtHeader = Normalised(built);
    const Fields heldFields = DescribeSlotHeader(heldHeader, programmerType);
    const Fields builtFields = DescribeSlotHeader(builtHeader, programmerType);
    // Description goes through the raw header bytes, and the other kinds go through the described
    // fields.
    for (const SlotDifferenceKind kind : kHeaderKinds) {
        if (kind == SlotDifferenceKind::Description) {
            if (auto difference = DescriptionDifference(heldHeader, builtHeader)) {
                return difference;
            }
            continue;
        }
        if (auto difference = HeaderDifference(heldFields, builtFields, kind)) {
            return difference;
        }
    }

    // Code and data EEPROM, as far as both hold them, by the PIC's own addresses; the EEPROM
    // starts where the slot's header puts it.
    const bool words = FamilyOfSlot(heldHeader) == PicFamily::Pic16F;
    // An EEPROM length of 0 means every byte past the header is treated as code.
    const bool eeprom = Little(heldHeader, kEepromLength, 2) > 0;
    // The start is compared with the byte's index in the whole slot, header included. For example,
    // type 2 with page bytes 0x04, 0x00 and a page size of 256 gives a start of 1024, so slot byte
    // 1030 is EEPROM address 6.
    const std::int64_t eepromStart =
        programmerType >= 2 ? std::int64_t{Little(heldHeader, kEepromStart, 2)} * pageSize
                            : std::int64_t{Little(heldHeader, kEepromStart, 3)};
    // Only bytes that both slots hold are compared here; a longer tail is left to the length
    // check.
    const std::size_t common = std::min(held.size(), built.size());
    for (std::size_t i = kSlotHeaderSize; i < common; ++i) {
        if (held[i] == built[i]) {
            continue;
        }
        const std::string bytes =
            " differs: the slot holds " + Hex(held[i], 2) + ", the file gives " + Hex(built[i], 2);
        // cmp_greater_equal compares the unsigned index with the signed start by value, without
        // sign conversion.
        if (eeprom && std::cmp_greater_equal(i, eepromStart)) {
            const auto address =
                static_cast<std::uint32_t>(static_cast<std::int64_t>(i) - eepromStart);
            return SlotDifference{SlotDifferenceKind::Eeprom,
                                  "EEPROM at address " + Hex(address, 4) + bytes, address};
        }
        const auto offset = static_cast<std::uint32_t>(i - kSlotHeaderSize);
        // For example, offset 0x24 on a PIC16 gives word address 0x12; on a PIC18 it stays 0x24.
        const std::uint32_t address = words ? offset / 2 : offset;
        return SlotDifference{SlotDifferenceKind::Code,
                              "code at address " + Hex(address, 4) + bytes, address};
    }
    // This also catches header bytes that no earlier check looked at, such as the page and length
    // fields. In that case the sizes are equal and the text says the lengths differ.
    if (held.size() != built.size() || heldHeader != builtHeader) {
        const bool longer = held.size() > built.size();
        return SlotDifference{SlotDifferenceKind::Length,
                              std::string("the slot is ") +
                                  (held.size() == built.size() ? "as long, but its lengths differ"
                                                               : (longer ? "longer" : "shorter")) +
                                  ": it uses " + std::to_string(held.size()) +
                                  " bytes, the rebuild " + std::to_string(built.size()),
                              std::nullopt};
    }
    return std::nullopt;
}

}  // namespace velto
