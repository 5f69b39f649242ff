#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "slot/SlotBuildRecord.h"

namespace velto {

// The memory organisations the families' conversions know. The PIC16F-PIC12F family holds
// three: the mid-range core (configuration at word 0x2007), the enhanced mid-range core of
// algorithm 12 (configuration at word 0x8007) and the baseline devices named "16F5".
enum class PicCore { Pic18, Pic18J, MidRange, EnhancedMidRange, Baseline };

// A run of device addresses; empty when Count is 0.
struct AddressRange {
    std::uint32_t First = 0;
    std::uint32_t Count = 0;

    bool Contains(std::uint32_t address) const {
        return Count != 0 && address >= First && address - First < Count;
    }
    std::uint32_t Last() const { return First + Count - 1; }
};

// Where one device keeps what a HEX file may hold, in the device's own addresses: bytes on the
// PIC18 cores, program words on the PIC16 cores (a HEX file holds a word at twice its address,
// low byte first). Built from the device's DEVICES.INI values and the programming
// guides of the family.
struct DeviceMemoryMap {
    std::string Device;
    PicCore Core = PicCore::Pic18;
    // PIC16 cores address words; their HEX byte address is twice the word's.
    bool WordAddressed = false;
    // The bits of a word (0x3FFF, 0x0FFF baseline) or byte (0xFF).
    std::uint16_t LocationMask = 0xFF;
    AddressRange Program;
    // Everything below this address that is not program memory is code beyond it.
    std::uint32_t CodeSpaceEnd = 0;
    AddressRange UserId;
    // ID locations the device has but the slot cannot carry: a baseline device smaller than
    // 2K words keeps them right after its program memory, while the slot takes them from 0x800.
    AddressRange UserIdNotCarried;
    // The device's configuration words or bytes, as the slot carries them.
    AddressRange Configuration;
    // Where the core keeps configuration words: a device may have fewer than the area holds.
    AddressRange ConfigurationArea;
    // Read-only identification the programmer cannot write.
    AddressRange DeviceId;
    AddressRange Eeprom;
    // Where the core keeps data EEPROM; EEPROM beyond the device's size lies in it.
    AddressRange EepromArea;
    // A factory calibration word in program memory (the last program word of the PIC12F629)
    // or beside the configuration word (PIC16F690 at 0x2008).
    std::optional<std::uint32_t> CalibrationInProgram;
    std::optional<std::uint32_t> CalibrationBesideConfig;
    // Each configuration location's implemented bits from DEVICES.INI ("Fuses", and
    // "Lockbits" for CONFIG5L..CONFIG7H); nothing where the database gives none.
    std::vector<std::optional<std::uint16_t>> ConfigMasks;
    // Each configuration location's default (erased) value from DEVICES.INI ("FDefs",
    // "LDefault"): the value its unimplemented bits read as.
    std::vector<std::optional<std::uint16_t>> ConfigDefaults;

    // The HEX byte address of a device address and back.
    std::uint32_t HexAddress(std::uint32_t address) const {
        return WordAddressed ? 2 * address : address;
    }
    // "0x2007" for a PIC16 word, "0x300000" for a PIC18 byte.
    std::string AddressText(std::uint32_t address) const;
    // "words" or "bytes".
    const char* UnitName() const { return WordAddressed ? "words" : "bytes"; }
};

// The map of the device whose values are in `device` (family, sizes, algorithm, configuration
// count and masks, name).
DeviceMemoryMap MemoryMapOf(const SlotBuildRecord& device);

// The core of the device: the family, and for PIC16 the algorithm and the name.
PicCore CoreOf(const SlotBuildRecord& device);

// "PIC18", "PIC18 J", "mid-range PIC16", "enhanced mid-range PIC16", "baseline PIC16".
const char* PicCoreName(PicCore core);

}  // namespace velto
