#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "hex/HexDigits.h"

namespace velto {

// The byte written as two hex digits (either case) at `pos` of a device value or record
// text; nothing when the text ends first or a character is not a hex digit.
inline std::optional<std::uint8_t> HexPairAt(std::string_view text, std::size_t pos) {
    if (pos + 2 > text.size()) {
        return std::nullopt;
    }
    const int high = hexdigits::Nibble(text[pos]);
    const int low = hexdigits::Nibble(text[pos + 1]);
    if (high < 0 || low < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(high * 16 + low);
}

}  // namespace velto
