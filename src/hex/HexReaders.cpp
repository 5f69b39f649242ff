#include <array>
#include <string>

#include "hex/HexDigits.h"
#include "hex/HexFile.h"
#include "hex/HexFormats.h"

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
    throw HexFormatError("Record \"" + shown + "\" " + why);
}

std::string Hex2(std::uint32_t value) {
    std::string text;
    hexdigits::AppendHex(text, value, 2);
    return text;
}

[[noreturn]] void ChecksumError(std::size_t lineNumber, std::uint32_t expected,
                                std::uint32_t found) {
    throw HexChecksumError("Checksum error", lineNumber,
                           "expected " + Hex2(expected) + ", found " + Hex2(found));
}

// The sum of the bytes written by the digit pairs of `text` from `pos` to `end`.
std::uint32_t ByteSum(std::string_view text, std::size_t pos, std::size_t end) {
    std::uint32_t sum = 0;
    for (; pos + 1 < end; pos += 2) {
        sum += ByteAt(text, pos);
    }
    return sum;
}

// The sum of the values of the digits of `text` from `pos` to `end`.
std::uint32_t DigitSum(std::string_view text, std::size_t pos, std::size_t end) {
    std::uint32_t sum = 0;
    for (; pos < end; ++pos) {
        sum += static_cast<std::uint32_t>(Nibble(text[pos]));
    }
    return sum;
}

// Intel HEX: the last byte makes the sum of all the record's bytes 0 (modulo 256).
void CheckIntel(std::string_view line, std::size_t lineNumber) {
    const std::size_t checksumAt = line.size() - 2;
    const std::uint32_t expected = (0x100 - (ByteSum(line, 1, checksumAt) & 0xFF)) & 0xFF;
    if (const std::uint32_t found = ByteAt(line, checksumAt); found != expected) {
        ChecksumError(lineNumber, expected, found);
    }
}

// S-records: the one's complement of the sum of the count, address and data bytes.
void CheckSRecord(std::string_view line, std::size_t lineNumber) {
    const std::size_t checksumAt = line.size() - 2;
    const std::uint32_t expected = ~ByteSum(line, 2, checksumAt) & 0xFF;
    if (const std::uint32_t found = ByteAt(line, checksumAt); found != expected) {
        ChecksumError(lineNumber, expected, found);
    }
}

// Extended Tektronix: the sum of the values of every digit after '%' but the checksum's own.
void CheckExtendedTektronix(std::string_view line, std::size_t lineNumber) {
    constexpr std::size_t kChecksumAt = 4;
    const std::uint32_t expected =
        (DigitSum(line, 1, kChecksumAt) + DigitSum(line, kChecksumAt + 2, line.size())) & 0xFF;
    if (const std::uint32_t found = ByteAt(line, kChecksumAt); found != expected) {
        ChecksumError(lineNumber, expected, found);
    }
}

// Tektronix: the data checksum is the sum of the values of the data digits. (Detection has
// already checked the header checksum of every line.)
void CheckTektronixData(std::string_view line, std::size_t lineNumber, std::size_t count) {
    constexpr std::size_t kData = 9;
    const std::size_t checksumAt = kData + 2 * count;
    const std::uint32_t expected = DigitSum(line, kData, checksumAt) & 0xFF;
    if (const std::uint32_t found = ByteAt(line, checksumAt); found != expected) {
        ChecksumError(lineNumber, expected, found);
    }
}

void StoreBytes(MemoryImage& image, std::uint32_t address, std::string_view line, std::size_t pos,
                std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        image.SetValue(address + static_cast<std::uint32_t>(i), ByteAt(line, pos + 2 * i));
    }
}

HexEnding ReadIntel(MemoryImage& image, const LineView& lines) {
    // Upper linear base (type 04) and segment base (type 02) are independent and add up.
    std::uint32_t upperBase = 0;
    std::uint32_t segmentBase = 0;
    std::size_t lineNumber = 0;
    for (std::string_view line : lines) {
        ++lineNumber;
        if (line.empty()) {
            continue;
        }
        CheckIntel(line, lineNumber);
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
                return HexEnding::Met;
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
    return HexEnding::Missing;
}

// Address bytes of S0..S9 data records; 0 = not a data record.
constexpr std::array<std::size_t, 10> kSRecordAddressBytes{0, 2, 3, 4, 2, 0, 0, 0, 0, 0};
// Bytes of the record count that S5 and S6 carry in their address field.
constexpr std::size_t kS5CountBytes = 2;
constexpr std::size_t kS6CountBytes = 3;

HexEnding ReadSRecords(MemoryImage& image, const LineView& lines) {
    std::size_t lineNumber = 0;
    std::uint32_t dataRecords = 0;
    for (std::string_view line : lines) {
        ++lineNumber;
        if (line.empty()) {
            continue;
        }
        CheckSRecord(line, lineNumber);
        const int type = line[1] - '0';
        if (type >= 7) {
            return HexEnding::Met;
        }
        // "S" type count(2) address(2 * addressBytes) data checksum(2)
        const std::size_t count = ByteAt(line, 2);
        if (type == 5 || type == 6) {
            // The number of data records so far (SRecord's srec_cat writes it by default).
            const std::size_t countBytes = type == 5 ? kS5CountBytes : kS6CountBytes;
            if (count < countBytes + 1) {
                Unusable(line, "is too short for its record count");
            }
            const std::uint32_t stated = ValueAt(line, 4, 2 * countBytes);
            if (stated != (dataRecords & ((1u << (8 * countBytes)) - 1))) {
                throw HexChecksumError("Record count error", lineNumber,
                                       "the S" + std::to_string(type) + " record counts " +
                                           std::to_string(stated) + " data records, " +
                                           std::to_string(dataRecords) + " were read");
            }
            continue;
        }
        // S0 is the header: a module name and comment, not memory contents.
        const std::size_t addressBytes = kSRecordAddressBytes[static_cast<std::size_t>(type)];
        if (addressBytes == 0) {
            continue;
        }
        if (count < addressBytes + 1) {
            Unusable(line, "is too short for its address");
        }
        const std::uint32_t address = ValueAt(line, 4, 2 * addressBytes);
        StoreBytes(image, address, line, 4 + 2 * addressBytes, count - addressBytes - 1);
        ++dataRecords;
    }
    return HexEnding::Missing;
}

HexEnding ReadExtendedTektronix(MemoryImage& image, const LineView& lines) {
    std::size_t lineNumber = 0;
    for (std::string_view line : lines) {
        ++lineNumber;
        if (line.empty()) {
            continue;
        }
        const char type = line[3];
        if (type != '6' && type != '8') {
            continue;  // symbol records: names, not memory contents
        }
        CheckExtendedTektronix(line, lineNumber);
        if (type == '8') {
            return HexEnding::Met;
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
    return HexEnding::Missing;
}

HexEnding ReadTektronix(MemoryImage& image, const LineView& lines) {
    std::size_t lineNumber = 0;
    for (std::string_view line : lines) {
        ++lineNumber;
        if (line.empty()) {
            continue;
        }
        // "/" address(4) count(2) header checksum(2) data(2 * count) data checksum(2)
        const std::size_t count = ByteAt(line, 5);
        if (count == 0) {
            return HexEnding::Met;
        }
        CheckTektronixData(line, lineNumber, count);
        StoreBytes(image, ValueAt(line, 1, 4), line, 9, count);
    }
    return HexEnding::Missing;
}

HexEnding ReadListing(MemoryImage& image, const LineView& lines, bool words) {
    for (std::string_view line : lines) {
        if (line.empty()) {
            continue;
        }
        if (words) {
            // Each 16-bit word is shown high byte first. The last word of an image of odd size
            // is written with a blank high byte beyond the image: that one is not stored.
            const std::uint32_t word = ValueAt(line, 0, 6);
            const std::uint8_t high = ByteAt(line, 7);
            if (!(high == 0xFF && 2 * word + 1 == image.Size())) {
                image.SetValue(2 * word + 1, high);
            }
            image.SetValue(2 * word, ByteAt(line, 9));
        } else {
            image.SetValue(ValueAt(line, 0, 4), ByteAt(line, 5));
        }
    }
    return HexEnding::Undefined;
}

}  // namespace

HexEnding ReadLines(MemoryImage& image, const LineView& lines, HexFormat format) {
    switch (format) {
        case HexFormat::IntelPlain:
        case HexFormat::IntelSegmented:
        case HexFormat::IntelLinear:
            return ReadIntel(image, lines);
        case HexFormat::SRec16:
        case HexFormat::SRec24:
        case HexFormat::SRec32:
            return ReadSRecords(image, lines);
        case HexFormat::ExtTektronix:
            return ReadExtendedTektronix(image, lines);
        case HexFormat::Tektronix:
            return ReadTektronix(image, lines);
        case HexFormat::WordListing:
        case HexFormat::ByteListing:
            return ReadListing(image, lines, format == HexFormat::WordListing);
        default:
            throw HexFormatError("Not a recognised hex format");
    }
}

}  // namespace velto::hexformats
