#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Character-level helpers for the hex readers and writers. They work on the text as it
// stands, folding lower case as they go, so that no line has to be copied to upper-case it.
namespace velto::hexdigits {

inline constexpr std::array<std::int8_t, 256> kNibble = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int c = 0; c < 10; ++c) {
        table['0' + c] = static_cast<std::int8_t>(c);
    }
    for (int c = 0; c < 6; ++c) {
        table['A' + c] = static_cast<std::int8_t>(10 + c);
        table['a' + c] = static_cast<std::int8_t>(10 + c);
    }
    return table;
}();

inline constexpr char kUpperDigits[] = "0123456789ABCDEF";

// The value of a hex digit of either case, -1 for any other character.
inline int Nibble(char c) {
    return kNibble[static_cast<unsigned char>(c)];
}
inline bool IsHex(char c) {
    return Nibble(c) >= 0;
}
inline char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

inline bool AllHex(std::string_view text) {
    for (char c : text) {
        if (!IsHex(c)) {
            return false;
        }
    }
    return true;
}

// The byte written by the two digits at `pos`; the caller has checked they are hex digits.
inline std::uint8_t ByteAt(std::string_view text, std::size_t pos) {
    return static_cast<std::uint8_t>(Nibble(text[pos]) * 16 + Nibble(text[pos + 1]));
}

// The value of `count` digits from `pos`, in 32 bits (longer texts keep their low digits).
inline std::uint32_t ValueAt(std::string_view text, std::size_t pos, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = value * 16 + static_cast<std::uint32_t>(Nibble(text[pos + i]));
    }
    return value;
}

// Appends exactly `digits` upper-case hex digits of value (higher digits are dropped).
inline void AppendHex(std::string& out, std::uint32_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out.push_back(kUpperDigits[(value >> shift) & 0xF]);
    }
}

// The number of hex digits value needs (at least 1).
inline int DigitCount(std::uint32_t value) {
    int digits = 1;
    while (value > 0xF) {
        value >>= 4;
        ++digits;
    }
    return digits;
}

}  // namespace velto::hexdigits
