#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dataflash/SlotEntry.h"
#include "hex/MemoryImage.h"

namespace velto {

// A slot's fingerprint identifies what it burns, wherever it sits: the CRC-32 (zlib's) of its
// bytes from the header on, up to the last byte its header says it uses. A few header bytes
// say where the slot landed or how often it was burnt rather than what it burns, and read as
// 0x00 for the fingerprint: the next slot's page (0-1), the slot number in front of the
// description (6-8) and the programmer's count of chips programmed (82-83). So a slot built
// offline, the same slot written as 005 on one programmer or 001 on another, and the same slot
// after a thousand chips all have one fingerprint.
bool IsPlacementByte(std::size_t slotOffset);

// How many bytes of the slot its header says are used: the header and the code, or up to the
// end of the data EEPROM when the slot carries one. The EEPROM start counts pages on the
// slot-list programmers (types 2, 3) and bytes on the one-program ones. An Empty slot uses its
// header alone.
std::int64_t SlotUsedLength(const SlotHeaderBytes& header, std::uint8_t programmerType,
                            std::int32_t pageSize);

// The fingerprint of a slot's used bytes (header first; bytes past the span's end are not
// counted, so pass exactly SlotUsedLength bytes).
std::uint32_t SlotFingerprint(std::span<const std::uint8_t> usedBytes);

// The used bytes of a slot image (the slot's bytes from its header on, as a build makes them or
// a file holds them), up to the image's end.
std::vector<std::uint8_t> UsedSlotBytes(const MemoryImage& slotImage, std::uint8_t programmerType,
                                        std::int32_t pageSize);

// As users see and compare it: eight upper-case hex digits.
std::string FingerprintText(std::uint32_t fingerprint);

}  // namespace velto
