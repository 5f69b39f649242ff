#pragma once

#include <algorithm>
#include <span>
#include <string>

#include "firmware/Blowfish.h"
#include "firmware/FirmwareFile.h"
#include "firmware/FirmwareLineCipher.h"

namespace velto::firmware::testing {

// Bytes, blocks and text of the cipher tests, written as hex or as plain text.
inline Bytes FromHex(const std::string& hex) {
    return HexTextToBytes(hex).value();
}

inline Block BlockFromHex(const std::string& hex) {
    const Bytes bytes = FromHex(hex);
    Block block{};
    std::copy(bytes.begin(), bytes.end(), block.begin());
    return block;
}

inline std::string Hex(std::span<const std::uint8_t> bytes) {
    return BytesToHexText(bytes);
}

inline Bytes AsBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace velto::firmware::testing
