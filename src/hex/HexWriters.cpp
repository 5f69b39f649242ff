#include <algorithm>
#include <cstdint>

#include "hex/HexDigits.h"
#include "hex/HexFile.h"
#include "hex/HexFormats.h"

namespace velto::hexformats {

using hexdigits::AppendHex;
using hexdigits::DigitCount;

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// One 16-byte line of the image: the record carries bytes[0..count); count 0 = no record.
struct ImageLine {
    std::uint32_t number;
    std::uint32_t address;
    const std::uint8_t* bytes;
    std::size_t count;
};

// The walk every writer shares: lines 0 to LastUsedAddress div 16, each trimmed of its
// trailing blank bytes. The last used address may lie past the end of an image whose size
// is not a multiple of 16; the addresses past the end count as blank, so such an image is
// written whole instead of failing on its last line.
template <class Visit>
void ForEachLine(const MemoryImage& image, Visit&& visit) {
    const std::int64_t last = image.LastUsedAddress();
    if (last < 0) {
        return;
    }
    const auto lines = static_cast<std::uint32_t>(last / 16 + 1);
    for (std::uint32_t n = 0; n < lines; ++n) {
        const std::uint32_t address = n * 16;
        const std::uint8_t* bytes = image.DataPointer(address);
        std::size_t count = std::min<std::uint32_t>(16, image.Size() - address);
        while (count > 0 && bytes[count - 1] == 0xFF) {
            --count;
        }
        visit(ImageLine{n, address, bytes, count});
    }
}

// The byte at address, blank beyond the image.
std::uint8_t ByteOrBlank(const MemoryImage& image, std::uint64_t address) {
    return address < image.Size() ? *image.DataPointer(static_cast<std::uint32_t>(address))
                                  : std::uint8_t{0xFF};
}

std::size_t EstimatedLines(const MemoryImage& image) {
    return static_cast<std::size_t>(std::max<std::int64_t>(image.LastUsedAddress(), 0) / 16 + 2);
}

[[noreturn]] void BeyondFormat(std::uint32_t address, const char* format) {
    throw HexFormatError("Address " + image::HexText(address, 8) + " cannot be written as " +
                         format);
}

void WriteIntel(const MemoryImage& image, std::string& out) {
    out.reserve(out.size() + EstimatedLines(image) * 48);
    if (image.LastUsedAddress() > 0xFFFF) {
        out.append(":020000040000FA").append(kLineEnd);
    }
    ForEachLine(image, [&](const ImageLine& line) {
        if (line.number > 4095 && line.number % 4096 == 0) {
            const std::uint32_t upper = line.address >> 16;
            const std::uint32_t sum = 0x02 + 0x04 + (upper >> 8) + (upper & 0xFF);
            out.append(":02000004");
            AppendHex(out, upper, 4);
            AppendHex(out, (0x100 - (sum & 0xFF)) & 0xFF, 2);
            out.append(kLineEnd);
        }
        if (line.count == 0) {
            return;
        }
        const std::uint32_t offset = line.address & 0xFFFF;
        std::uint32_t sum =
            static_cast<std::uint32_t>(line.count) + (offset >> 8) + (offset & 0xFF);
        out.push_back(':');
        AppendHex(out, static_cast<std::uint32_t>(line.count), 2);
        AppendHex(out, offset, 4);
        out.append("00");
        for (std::size_t i = 0; i < line.count; ++i) {
            AppendHex(out, line.bytes[i], 2);
            sum += line.bytes[i];
        }
        AppendHex(out, (0x100 - (sum & 0xFF)) & 0xFF, 2);
        out.append(kLineEnd);
    });
    out.append(":00000001FF").append(kLineEnd);
}

void WriteSRecords(const MemoryImage& image, std::string& out) {
    out.reserve(out.size() + EstimatedLines(image) * 48);
    ForEachLine(image, [&](const ImageLine& line) {
        if (line.count == 0) {
            return;
        }
        // S1 while the addresses fit 16 bits, then S2; S3 beyond 24 bits, where an S2
        // record could not hold the address.
        const int addressBytes = line.address > 0xFFFFFF ? 4 : line.address > 0xFFFF ? 3 : 2;
        const auto count = static_cast<std::uint32_t>(line.count) + addressBytes + 1;
        std::uint32_t sum = count;
        for (int i = 0; i < addressBytes; ++i) {
            sum += (line.address >> (8 * i)) & 0xFF;
        }
        out.push_back('S');
        out.push_back(static_cast<char>('0' + addressBytes - 1));
        AppendHex(out, count, 2);
        AppendHex(out, line.address, 2 * addressBytes);
        for (std::size_t i = 0; i < line.count; ++i) {
            AppendHex(out, line.bytes[i], 2);
            sum += line.bytes[i];
        }
        AppendHex(out, ~sum & 0xFF, 2);
        out.append(kLineEnd);
    });
    out.append("S9030000FC").append(kLineEnd);
}

void WriteExtendedTektronix(const MemoryImage& image, std::string& out) {
    out.reserve(out.size() + EstimatedLines(image) * 48);
    std::string record;
    ForEachLine(image, [&](const ImageLine& line) {
        if (line.count == 0) {
            return;
        }
        // Five address digits, more only where the address needs them.
        const int digits = std::max(5, DigitCount(line.address));
        record.clear();
        AppendHex(record, static_cast<std::uint32_t>(2 * line.count + 6) + digits, 2);
        record.push_back('6');
        AppendHex(record, static_cast<std::uint32_t>(digits), 1);
        AppendHex(record, line.address, digits);
        for (std::size_t i = 0; i < line.count; ++i) {
            AppendHex(record, line.bytes[i], 2);
        }
        std::uint32_t sum = 0;
        for (char c : record) {
            sum += static_cast<std::uint32_t>(hexdigits::Nibble(c));
        }
        out.push_back('%');
        out.append(record, 0, 3);
        AppendHex(out, sum & 0xFF, 2);
        out.append(record, 3);
        out.append(kLineEnd);
    });
    out.append("%0E81E800000000").append(kLineEnd);
}

void WriteTektronix(const MemoryImage& image, std::string& out) {
    out.reserve(out.size() + EstimatedLines(image) * 48);
    ForEachLine(image, [&](const ImageLine& line) {
        if (line.count == 0) {
            return;
        }
        if (line.address > 0xFFFF) {
            BeyondFormat(line.address, "Tektronix hex (16-bit addresses)");
        }
        const std::size_t header = out.size() + 1;
        out.push_back('/');
        AppendHex(out, line.address, 4);
        AppendHex(out, static_cast<std::uint32_t>(line.count), 2);
        std::uint32_t headerSum = 0;
        for (std::size_t i = header; i < header + 6; ++i) {
            headerSum += static_cast<std::uint32_t>(hexdigits::Nibble(out[i]));
        }
        AppendHex(out, headerSum & 0xFF, 2);
        std::uint32_t dataSum = 0;
        for (std::size_t i = 0; i < line.count; ++i) {
            AppendHex(out, line.bytes[i], 2);
            dataSum += (line.bytes[i] >> 4) + (line.bytes[i] & 0xFu);
        }
        AppendHex(out, dataSum & 0xFF, 2);
        out.append(kLineEnd);
    });
    out.append("/00000000").append(kLineEnd);
}

void WriteWordListing(const MemoryImage& image, std::string& out) {
    const std::int64_t last = image.LastUsedAddress();
    for (std::int64_t word = 0; word <= last / 2; ++word) {
        const std::uint8_t low = ByteOrBlank(image, 2 * static_cast<std::uint64_t>(word));
        const std::uint8_t high = ByteOrBlank(image, 2 * static_cast<std::uint64_t>(word) + 1);
        if (low == 0xFF && high == 0xFF) {
            continue;
        }
        if (word > 0xFFFFFF) {
            BeyondFormat(static_cast<std::uint32_t>(2 * word), "a word listing (24-bit words)");
        }
        AppendHex(out, static_cast<std::uint32_t>(word), 6);
        out.push_back(':');
        AppendHex(out, high, 2);
        AppendHex(out, low, 2);
        out.append(kLineEnd);
    }
}

void WriteByteListing(const MemoryImage& image, std::string& out) {
    const std::int64_t last = image.LastUsedAddress();
    for (std::int64_t address = 0; address <= last; ++address) {
        const std::uint8_t value = ByteOrBlank(image, static_cast<std::uint64_t>(address));
        if (value == 0xFF) {
            continue;
        }
        if (address > 0xFFFF) {
            BeyondFormat(static_cast<std::uint32_t>(address), "a byte listing (16-bit addresses)");
        }
        AppendHex(out, static_cast<std::uint32_t>(address), 4);
        out.push_back(':');
        AppendHex(out, value, 2);
        out.append(kLineEnd);
    }
}

}  // namespace

void WriteText(const MemoryImage& image, HexFormat format, std::string& out) {
    switch (format) {
        case HexFormat::IntelPlain:
        case HexFormat::IntelSegmented:
        case HexFormat::IntelLinear:
            return WriteIntel(image, out);
        case HexFormat::SRec16:
        case HexFormat::SRec24:
        case HexFormat::SRec32:
            return WriteSRecords(image, out);
        case HexFormat::ExtTektronix:
            return WriteExtendedTektronix(image, out);
        case HexFormat::Tektronix:
            return WriteTektronix(image, out);
        case HexFormat::WordListing:
            return WriteWordListing(image, out);
        case HexFormat::ByteListing:
            return WriteByteListing(image, out);
        default:
            throw HexFormatError("No hex writer for format " +
                                 std::to_string(HexFormatCode(format)));
    }
}

}  // namespace velto::hexformats
