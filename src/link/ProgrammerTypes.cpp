#include "link/ProgrammerTypes.h"

#include <array>

namespace velto {

namespace {

constexpr std::array<ProgrammerTypeInfo, 4> kProgrammerTypes{{
    {0, 270336, 270336, 264, "Velto USB Handheld Programmer v"},
    {1, 270336, 270336, 264, "Velto USB Handheld Programmer v"},
    {2, 2097152, 262144, 512, "Velto USB Handheld Programmer v"},
    {3, 8388608, 264192, 1024, "Velto USB Portable Programmer v"},
}};

struct DataFlashIdentity {
    std::uint8_t manufacturer;
    std::uint8_t device;
    std::uint8_t type;
};
constexpr std::array<DataFlashIdentity, 5> kIdentities{{
    {0x1F, 0x23, 0},
    {0xFF, 0xFF, 1},
    {0x1F, 0x26, 2},
    {0x1F, 0x28, 3},
    {0x1F, 0x38, 3},
}};

}  // namespace

const ProgrammerTypeInfo* ProgrammerTypeRow(std::uint8_t type) {
    return type < kProgrammerTypes.size() ? &kProgrammerTypes[type] : nullptr;
}

std::optional<std::uint8_t> ProgrammerTypeForIdentity(std::uint8_t manufacturer,
                                                      std::uint8_t device) {
    for (const DataFlashIdentity& id : kIdentities) {
        if (id.manufacturer == manufacturer && id.device == device) {
            return id.type;
        }
    }
    return std::nullopt;
}

}  // namespace velto
