#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velto {

// The CRC-32 of zlib, PNG and Ethernet (reflected polynomial 0xEDB88320, initial and final
// value 0xFFFFFFFF). Pass the result of one call as `crc` to continue over the next bytes;
// Crc32("123456789") is 0xCBF43926.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace velto
