#pragma once

#include <cstdint>
#include <optional>

namespace velto {

// One row of the programmer-type table: the DataFlash identity answered to 'D' and the memory
// geometry that goes with it.
struct ProgrammerTypeInfo {
    std::uint8_t Type;
    std::int32_t DataFlashSize;
    std::int32_t SlotBlockSize;
    std::int32_t PageSize;
    const char* CaptionPrefix;
};

// The row for a programmer type 0..3 (nullptr otherwise).
const ProgrammerTypeInfo* ProgrammerTypeRow(std::uint8_t type);
// The programmer type of a DataFlash identity (manufacturer, device), if it is a known one.
std::optional<std::uint8_t> ProgrammerTypeForIdentity(std::uint8_t manufacturer,
                                                      std::uint8_t device);

}  // namespace velto
