#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velto::sim {

// The serial EEPROMs an FTDI chip may carry, by their size in bytes.
enum class EepromKind : std::uint16_t {
    C46 = 128,  // 93C46
    C56 = 256,  // 93C56
};

// What the chip tells a USB host about itself: the strings of its EEPROM and its product id.
struct ChipIdentity {
    std::string manufacturer = "FTDI";
    std::string product = "Dual RS232";
    std::string serial = "ZRM";        // the host's driver appends the channel letter
    std::uint16_t productId = 0x6010;  // FT2232
    EepromKind eeprom = EepromKind::C46;
};

// The EEPROM image of an FTDI chip: USB ids, the three string descriptors the pointers at
// 0x0E, 0x10 and 0x12 lead to, `userArea` right after them and the checksum word at the end.
// The user area is cut to what fits.
std::vector<std::uint8_t> FtdiEepromImage(const ChipIdentity& identity,
                                          const std::vector<std::uint8_t>& userArea);

// Where that image's user area starts: right after the string descriptors.
std::size_t FtdiUserAreaOffset(const ChipIdentity& identity);

}  // namespace velto::sim
