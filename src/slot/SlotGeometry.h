#pragma once

#include <cstdint>

namespace velto {

// What a slot build needs to know of the programmer it is built for; the caller fills it from
// the programmer's identification.
struct SlotGeometry {
    // 0 and 1 hold one program, 2 and 3 a list of slots.
    std::uint8_t ProgrammerType = 0;
    std::int32_t DataFlashSize = 0;
    std::int32_t SlotBlockSize = 0;
    // 0 when no identification told it; the assembly then uses the portable programmer's.
    std::int32_t PageSize = 0;
};

}  // namespace velto
