#pragma once

#include <cstdint>

namespace velto {

// The bytes of a number as the wire carries it, least significant first: addresses take three
// bytes, counts and MPSSE lengths two.
constexpr std::uint8_t LowByte(std::uint32_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}
constexpr std::uint8_t HighByte(std::uint32_t value) {
    return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}
constexpr std::uint8_t UpperByte(std::uint32_t value) {
    return static_cast<std::uint8_t>((value >> 16) & 0xFF);
}

}  // namespace velto
