#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velto {

// What a slot and a slot rebuilt from a HEX file differ in first, in the order a user asks:
// the device, the description, the HEX file's name, an option, the code, the data EEPROM, and
// last the length.
enum class SlotDifferenceKind { Device, Description, FileName, Option, Code, Eeprom, Length };

struct SlotDifference {
    SlotDifferenceKind Kind = SlotDifferenceKind::Code;
    // For the user: "code at address 0x0012 differs: the slot holds 0x3F, the file gives 0x1F".
    std::string Text;
    // Code: the PIC's program memory address (words on a PIC16, bytes on a PIC18);
    // EEPROM: the data EEPROM address.
    std::optional<std::uint32_t> Address;
};

// The name of a kind in documents ("device", "description", "fileName", "option", "code",
// "eeprom", "length").
const char* SlotDifferenceKindName(SlotDifferenceKind kind);

// The first difference between the used bytes of a slot (`held`, as a programmer holds them)
// and of its rebuild (`built`), both from the header on; the bytes that only say where a slot
// sits or how often it was burnt (IsPlacementByte) do not count. Nothing when they are the same.
std::optional<SlotDifference> FirstSlotDifference(std::span<const std::uint8_t> held,
                                                  std::span<const std::uint8_t> built,
                                                  std::uint8_t programmerType,
                                                  std::int32_t pageSize);

}  // namespace velto
