#include <array>

#include "image/FileLoader.h"
#include "image/HexDigits.h"
#include "image/HexFormats.h"

namespace velto::hexformats {

using hexdigits::ByteAt;
using hexdigits::Nibble;
using hexdigits::ValueAt;

namespace {

[[noreturn]] void Unusable(std::string_view line, const char* why) {
    constexpr std::size_t kShown = 40;
    std::string shown(line.substr(0, kShown));
    if (line.size() > kShown) {
        shown += "...";
    }
    throw EHexFormatError("Record \"" + shown + "\" " + why);
}

void StoreBytes(THexList& image, std::uint32_t address, std::string_view line, std::size_t pos,
                std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        image.SetValue(address + static_cast<std::uint32_t>(i), ByteAt(line, pos + 2 * i));
    }
}

void ReadIntel(THexList& image, const TLineViews& lines) {
    // Upper linear base (type 04) and segment base (type 02) are independent and add up.
    std::uint32_t upperBase = 0;
    std::uint32_t segmentBase = 0;
    for (std::string_view line : lines) {
        if (line.empty()) {
            continue;
        }
        // ":" count(2) offset(4) type(2) data(2 * count) checksum(2)
        const std::size_t count = ByteAt(line, 1);
        const std::uint8_t type = ByteAt(line, 7);
        constexpr std::size_t kData = 9;
        switch (type) {
            case 0x00: {
                const std::uint32_t offset = ValueAt(line, 3, 4);
                StoreBytes(image, upperBase * 65536 + segmentBase * 16 + offset, line, kData,
                           count);
                break;
            }
            case 0x01:
                return;
            case 0x02:
            case 0x04: {
                if (count < 2) {
                    Unusable(line, "holds no base address");
                }
                (type == 0x02 ? segmentBase : upperBase) = ValueAt(line, kData, 4);
                break;
            }
            default:
                break;
        }
    }
}

// Address bytes of S0..S9 data records; 0 = not a data record.
constexpr std::array<std::size_t, 10> kSRecordAddressBytes{0, 2, 3, 4, 2, 0, 0, 0, 0, 0};

void ReadSRecords(THexList& image, const TLineViews& lines) {
    for (std::string_view line : lines) {
        if (line.empty()) {
            continue;
        }
        const int type = line[1] - '0';
        if (type >= 7) {
            return;
        }
        // S0 is the header: a module name and comment, not memory contents.
        const std::size_t addressBytes = kSRecordAddressBytes[static_cast<std::size_t>(type)];
        if (addressBytes == 0) {
            continue;
        }
        // "S" type count(2) address(2 * addressBytes) data checksum(2)
        const std::size_t count = ByteAt(line, 2);
        if (count < addressBytes + 1) {
            Unusable(line, "is too short for its address");
        }
        const std::uint32_t address = ValueAt(line, 4, 2 * addressBytes);
        StoreBytes(image, address, line, 4 + 2 * addressBytes, count - addressBytes - 1);
    }
}

void ReadExtendedTektronix(THexList& image, const TLineViews& lines) {
    for (std::string_view line : lines) {
        if (line.empty()) {
            continue;
        }
        const char type = line[3];
        if (type == '8') {
            return;
        }
        if (type != '6') {
            continue;
        }
        // "%" length(2) type(1) checksum(2) N(1) address(N) data
        constexpr std::size_t kAddressLength = 6;
        const std::size_t digits = line.size() > kAddressLength
                                       ? static_cast<std::size_t>(Nibble(line[kAddressLength]))
                                       : 0;
        if (line.size() < kAddressLength + 1 + digits) {
            Unusable(line, "is too short for its address");
        }
        const std::uint32_t address = ValueAt(line, kAddressLength + 1, digits);
        const std::size_t data = kAddressLength + 1 + digits;
        StoreBytes(image, address, line, data, (line.size() - data) / 2);
    }
}

void ReadTektronix(THexList& image, const TLineViews& lines) {
    for (std::string_view line : lines) {
        if (line.empty()) {
            continue;
        }
        // "/" address(4) count(2) header checksum(2) data(2 * count) data checksum(2)
        const std::size_t count = ByteAt(line, 5);
        if (count == 0) {
            return;
        }
        StoreBytes(image, ValueAt(line, 1, 4), line, 9, count);
    }
}

void ReadListing(THexList& image, const TLineViews& lines, bool words) {
    for (std::string_view line : lines) {
        if (line.empty()) {
            continue;
        }
        if (words) {
            // Each 16-bit word is shown high byte first.
            const std::uint32_t word = ValueAt(line, 0, 6);
            image.SetValue(2 * word + 1, ByteAt(line, 7));
            image.SetValue(2 * word, ByteAt(line, 9));
        } else {
            image.SetValue(ValueAt(line, 0, 4), ByteAt(line, 5));
        }
    }
}

}  // namespace

void ReadLines(THexList& image, const TLineViews& lines, int format) {
    switch (format) {
        case 1:
        case 2:
        case 3:
            return ReadIntel(image, lines);
        case 4:
        case 5:
        case 6:
            return ReadSRecords(image, lines);
        case 7:
            return ReadExtendedTektronix(image, lines);
        case 8:
            return ReadTektronix(image, lines);
        case 9:
        case 10:
            return ReadListing(image, lines, format == 9);
        default:
            throw EHexFormatError("Not a recognised hex format");
    }
}

}  // namespace velto::hexformats
