#include "hex/HexText.h"

namespace velto::image {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 0;
}

std::uint8_t HexByte(char high, char low) {
    // Deliberately unchecked: callers validated the text during format detection.
    auto nibble = [](char c) { return (c >= '0' && c <= '9') ? c - 48 : c - 55; };
    return static_cast<std::uint8_t>(nibble(high) * 16 + nibble(low));
}

std::uint8_t HexByte(const std::string& text, std::size_t pos) {
    return HexByte(text.at(pos), text.at(pos + 1));
}

std::uint16_t HexWord(const std::string& text, std::size_t pos) {
    std::uint16_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        char c = text.at(pos + i);
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        value = static_cast<std::uint16_t>(value * 16 + HexDigitValue(c));
    }
    return value;
}

std::uint32_t HexLong(const std::string& text) {
    const std::string padded = PadLeft(text, '0', 8);
    return (static_cast<std::uint32_t>(HexWord(padded, 0)) << 16) | HexWord(padded, 4);
}

std::string PadLeft(std::string text, char fill, std::size_t length) {
    if (text.size() < length) {
        text.insert(0, length - text.size(), fill);
    }
    return text;
}

std::string HexText(std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return PadLeft(std::move(text), '0', static_cast<std::size_t>(digits));
}

}  // namespace velto::image
