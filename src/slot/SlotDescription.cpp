#include "slot/SlotDescription.h"

#include <array>
#include <cstdint>

#include "hex/HexText.h"

namespace velto {

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct BitName {
    std::uint8_t bit;
    const char* name;
};

// The meaning of each option bit, per family; bits a family leaves at a fixed value are named
// by that value's role.
constexpr std::array<BitName, 8> kFlagsA18{{{0x80, "match device ID"},
                                            {0x40, "high voltage programming"},
                                            {0x20, "program user ID"},
                                            {0x10, "supply / bulk erase"},
                                            {0x08, "no configuration verify"},
                                            {0x04, "PIC16 family"},
                                            {0x02, "device type B/D/E/K22/K80"},
                                            {0x01, "skip blank EEPROM bytes"}}};
constexpr std::array<BitName, 8> kFlagsA16{{{0x80, "match device ID"},
                                            {0x40, "high voltage programming"},
                                            {0x20, "program user ID"},
                                            {0x10, "bulk erase"},
                                            {0x08, "no configuration verify"},
                                            {0x04, "PIC16 family"},
                                            {0x02, "power VDD first / algorithm"},
                                            {0x01, "14-bit user ID"}}};
constexpr std::array<BitName, 8> kFlagsAJ{{{0x80, "match device ID"},
                                           {0x40, "(0)"},
                                           {0x20, "(0)"},
                                           {0x10, "(1)"},
                                           {0x08, "(0)"},
                                           {0x04, "PIC16 family"},
                                           {0x02, "(1)"},
                                           {0x01, "(0)"}}};
constexpr std::array<BitName, 8> kFlagsB18{{{0x80, "PIC18 J family"},
                                            {0x40, "preserve data memory"},
                                            {0x20, "PIC18 K family"},
                                            {0x10, "low voltage programming (K22/K80/E)"},
                                            {0x08, "(0)"},
                                            {0x04, "device type K22/K80"},
                                            {0x02, "preserve boot block"},
                                            {0x01, "LED on"}}};
constexpr std::array<BitName, 8> kFlagsB16{{{0x80, "PIC18 J family"},
                                            {0x40, "preserve data memory"},
                                            {0x20, "9 V VPP algorithm (column 12/13)"},
                                            {0x10, "low voltage programming"},
                                            {0x08, "(0)"},
                                            {0x04, "(0)"},
                                            {0x02, "(0)"},
                                            {0x01, "column 14 or LED on"}}};
constexpr std::array<BitName, 8> kFlagsBJ{{{0x80, "PIC18 J family"},
                                           {0x40, "(0)"},
                                           {0x20, "(0)"},
                                           {0x10, "(0)"},
                                           {0x08, "reset pulse"},
                                           {0x04, "device type J94"},
                                           {0x02, "(0)"},
                                           {0x01, "LED on"}}};

std::string Hex(std::uint32_t value, int digits) {
    std::string text = "0x";
    text.append(image::HexText(value, digits));
    return text;
}

std::string HexBytes(const SlotHeaderBytes& h, std::size_t from, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) {
            text.push_back(' ');
        }
        text.append(image::HexText(h[from + i], 2));
    }
    return text;
}

std::uint32_t Little(const SlotHeaderBytes& h, std::size_t from, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) {
        value = (value << 8) | h[from + i];
    }
    return value;
}

std::uint32_t Big(const SlotHeaderBytes& h, std::size_t from, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = (value << 8) | h[from + i];
    }
    return value;
}

std::string Text(const SlotHeaderBytes& h, std::size_t from, std::size_t count) {
    std::string text = FilterSlotText(h.data() + from, count);
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string Bits(std::uint8_t value, const std::array<BitName, 8>& names) {
    std::string text = Hex(value, 2) + ":";
    bool any = false;
    for (const BitName& b : names) {
        if ((value & b.bit) != 0) {
            text.append(any ? ", " : " ").append(b.name);
            any = true;
        }
    }
    return any ? text : text + " none";
}

}  // namespace

std::string FitSlotText(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return std::string(text);
    }
    std::size_t end = bytes;
    // UTF-8 continuation bytes are 10xxxxxx; the cut goes before their lead byte.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(text.substr(0, end));
}

PicFamily FamilyOfSlot(const SlotHeaderBytes& header) {
    if ((header[45] & 0x04) != 0)
        return PicFamily::Pic16F;
    if ((header[47] & 0x80) != 0)
        return PicFamily::Pic18J;
    if ((header[47] & 0x20) != 0)
        return PicFamily::Pic18K;
    return PicFamily::Pic18F;
}

Fields DescribeSlotHeader(const SlotHeaderBytes& h, int programmerType) {
    const PicFamily family = FamilyOfSlot(h);
    const bool pic16 = family == PicFamily::Pic16F;
    const bool picJ = family == PicFamily::Pic18J;
    Fields f;
    f.emplace_back("Next page", std::to_string(Little(h, 0, 2)) + " (" + HexBytes(h, 0, 3) + ")");
    f.emplace_back("Page count", std::to_string(Little(h, 3, 2)));
    f.emplace_back("Description",
                   std::string(1, '"').append(FilterSlotText(h.data() + 6, 32)) + '"');
    f.emplace_back("Code length", std::to_string(Little(h, 38, 3)) + " bytes");
    f.emplace_back("EEPROM length", std::to_string(Little(h, 41, 2)) + " bytes");
    f.emplace_back("Device ID", HexBytes(h, 43, 2));
    f.emplace_back("Family", PicFamilyName(family));
    f.emplace_back("Options A (45)", Bits(h[45], pic16 ? kFlagsA16 : picJ ? kFlagsAJ : kFlagsA18));
    if (pic16) {
        const std::uint8_t code = h[46];
        const char* operation = (code & 0x0C) == 0x0C   ? "program all"
                                : (code & 0x0C) == 0x08 ? "program data only"
                                : (code & 0x0C) == 0x04 ? "program code only"
                                                        : "no operation bits";
        f.emplace_back("Program mode (46)", Hex(code, 2) + ": " + operation +
                                                ((code & 0x02) != 0 ? ", program user ID" : ""));
    } else {
        f.emplace_back("Family code (46)", Hex(h[46], 2));
    }
    f.emplace_back("Options B (47)", Bits(h[47], pic16 ? kFlagsB16 : picJ ? kFlagsBJ : kFlagsB18));
    f.emplace_back("User ID", HexBytes(h, 48, 8));
    f.emplace_back("Configuration", HexBytes(h, 56, 8) + " | " + HexBytes(h, 64, 6));
    if (pic16) {
        f.emplace_back("Configuration count", std::to_string(h[70]));
        f.emplace_back("Algorithm (column)", std::to_string(h[76]));
    } else {
        f.emplace_back("Block size", std::to_string(Big(h, 71, 2)));
        f.emplace_back("Buffer size", std::to_string(h[73]));
        f.emplace_back("Erase command", HexBytes(h, 74, 2));
        f.emplace_back("Erase blocks", std::to_string(h[76]));
        f.emplace_back("Program time", std::to_string(h[78]));
        f.emplace_back("Erase time", std::to_string(h[79]));
    }
    f.emplace_back("Supply voltage", Hex(h[81], 2) + (h[81] == 0xA9 ? " (3.3 V)" : " (5 V)"));
    const std::uint32_t limit = Big(h, 84, 2);
    f.emplace_back("Count limit", limit == 0xFFFF ? std::string("off")
                                                  : std::to_string(limit) + " (count so far " +
                                                        std::to_string(Big(h, 82, 2)) + ")");
    f.emplace_back("LED repeat", std::to_string(h[86]));
    f.emplace_back("Device code size", std::to_string(Little(h, 87, 3)) + " bytes");
    f.emplace_back("EEPROM start",
                   programmerType >= 2
                       ? std::string("page ").append(std::to_string(Little(h, 90, 2)))
                       : std::to_string(Little(h, 90, 3)) + " bytes");
    f.emplace_back("Options C (94)", Hex(h[94], 2));
    f.emplace_back("File name", Text(h, 95, 20));
    f.emplace_back("Device name", Text(h, 116, 12));
    return f;
}

}  // namespace velto
