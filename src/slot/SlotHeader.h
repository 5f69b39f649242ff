#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "hex/MemoryImage.h"
#include "ports/Prompter.h"
#include "slot/SlotBuildRecord.h"
#include "slot/SlotOptions.h"

namespace velto {

// Where the fields sit in the 128-byte slot header that the programmer's firmware reads.
// Numbers are little-endian unless the builders say otherwise.
namespace SlotHeaderField {
inline constexpr std::uint32_t NextPage = 0;     // 3 bytes, the third always 0x00
inline constexpr std::uint32_t PageCount = 3;    // 3 bytes
inline constexpr std::uint32_t Description = 6;  // 32 characters
inline constexpr std::uint32_t CodeLength = 38;  // 3 bytes
inline constexpr std::uint32_t EepromLength = 41;
inline constexpr std::uint32_t DeviceId = 43;  // 2 bytes, as the database writes them
inline constexpr std::uint32_t OptionFlagsA = 45;
inline constexpr std::uint32_t FamilyCode = 46;  // PIC16: the program mode code
inline constexpr std::uint32_t OptionFlagsB = 47;
inline constexpr std::uint32_t UserId = 48;  // 8 bytes
inline constexpr std::uint32_t Config = 56;  // 14 bytes
inline constexpr std::uint32_t ConfigCount = 70;
inline constexpr std::uint32_t BlockSize = 71;  // 2 bytes, big-endian
inline constexpr std::uint32_t BufferSize = 73;
inline constexpr std::uint32_t EraseCmd = 74;     // 2 bytes, as the database writes them
inline constexpr std::uint32_t EraseBlocks = 76;  // PIC16: the programming algorithm
inline constexpr std::uint32_t Reserved77 = 77;
inline constexpr std::uint32_t ProgTime = 78;
inline constexpr std::uint32_t EraseTime = 79;
inline constexpr std::uint32_t Reserved80 = 80;
inline constexpr std::uint32_t Supply = 81;
inline constexpr std::uint32_t CountLimit = 82;  // count (2), then the limit big-endian (2)
inline constexpr std::uint32_t LedRepeat = 86;
inline constexpr std::uint32_t DeviceCodeSize = 87;  // 3 bytes
inline constexpr std::uint32_t EepromStart = 90;     // 3 bytes: bytes, or pages and 0x00
inline constexpr std::uint32_t OptionFlagsC = 94;
inline constexpr std::uint32_t Filename = 95;  // 20 characters
inline constexpr std::uint32_t Device = 116;   // 12 characters
}  // namespace SlotHeaderField

inline constexpr std::uint32_t kHeaderImageSize = 128;
// Byte 81: the programmer powers the target at 3.3 V (else 0xFF, 5 V).
inline constexpr std::uint8_t kSupply3V3 = 0xA9;

// A hex text of the device database that cannot become header bytes.
class HeaderTextError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Stores `count` bytes written as hex text (two digits each, first pair first) at `offset`.
// Throws HeaderTextError when the text ends early or holds a character that is not a hex digit.
void PutHeaderBytes(MemoryImage& header, std::uint32_t offset, int count, const std::string& text);
// Stores the low `count` bytes of `value`, least significant first.
void PutLittleEndian(MemoryImage& header, std::uint32_t offset, int count, std::uint32_t value);

// What BuildHeader16 writes in byte 46 for a program operation and algorithm, and what it does
// with the bulk-erase bit 0x10 of byte 45.
enum class SupplyBit { Clear, Set, Keep };
struct ProgramMode {
    std::uint8_t Code = 0x00;
    SupplyBit Supply = SupplyBit::Keep;
};
ProgramMode ProgramModeFor(ProgramOperation operation, std::int32_t column);

// The family's header builders: fill bytes 43-86 and 94 of the header (cleared to 0xFF by
// the caller) from the device values and the options, and keep the option bytes they chose in
// `data`. BuildHeader18 first asks whether to switch a background debugger off. Throw
// HeaderTextError for device texts that are not hex.
void BuildHeader18(MemoryImage& header, SlotBuildRecord& data, const SlotOptions& options,
                   Prompter& prompts);
void BuildHeader16(MemoryImage& header, SlotBuildRecord& data, const SlotOptions& options);
void BuildHeaderJ(MemoryImage& header, SlotBuildRecord& data, const SlotOptions& options);
// The builder of `data.Family`.
void BuildHeader(MemoryImage& header, SlotBuildRecord& data, const SlotOptions& options,
                 Prompter& prompts);

}  // namespace velto
