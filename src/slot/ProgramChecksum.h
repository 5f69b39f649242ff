#pragma once

#include <cstdint>
#include <optional>

#include "hex/MemoryImage.h"
#include "slot/DeviceMemoryMap.h"

namespace velto {

// The checksum PIC tool chains print for a program, as the devices' programming guides
// define it with code protection off: the low 16 bits of the sum of
// - every program memory location of the device: a PIC16 word (14 bits; 12 on the baseline
//   core) or a PIC18 byte, a location the file leaves blank counting as erased (0x3FFF, 0xFFF,
//   0xFF); on PIC18 J devices the configuration bytes at the end of program memory are not
//   program memory;
// - every configuration word or byte of the device ANDed with its mask from DEVICES.INI
//   ("Fuses", "Lockbits"; all bits where the database gives no mask), one the file leaves blank
//   counting as erased.
// ID locations and data EEPROM do not count. A program that turns code protection on gets
// another checksum from the tool chains (they leave the protected memory out).
std::uint16_t ProgramChecksum(const MemoryImage& hex, const DeviceMemoryMap& map);

// The byte at a HEX address; blank beyond the image.
inline std::uint8_t HexByteAt(const MemoryImage& hex, std::uint32_t address) {
    return address < hex.Size() ? hex.GetValue(address) : 0xFF;
}

// The value of a device location as the file gives it: a PIC16 word (low byte first in the
// file) or a PIC18 byte; nothing when every byte of it is blank.
std::optional<std::uint16_t> LocationValue(const MemoryImage& hex, const DeviceMemoryMap& map,
                                           std::uint32_t address);

}  // namespace velto
