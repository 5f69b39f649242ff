#include "slot/ProgramChecksum.h"

namespace velto {

std::optional<std::uint16_t> LocationValue(const MemoryImage& hex, const DeviceMemoryMap& map,
                                           std::uint32_t address) {
    const std::uint32_t at = map.HexAddress(address);
    const std::uint8_t low = HexByteAt(hex, at);
    if (!map.WordAddressed) {
        return low == 0xFF ? std::nullopt : std::optional<std::uint16_t>(low);
    }
    const std::uint8_t high = HexByteAt(hex, at + 1);
    if (low == 0xFF && high == 0xFF) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(low | (high << 8));
}

std::uint16_t ProgramChecksum(const MemoryImage& hex, const DeviceMemoryMap& map) {
    const std::uint16_t erased = map.LocationMask;
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < map.Program.Count; ++i) {
        const auto value = LocationValue(hex, map, map.Program.First + i);
        sum += value ? (*value & map.LocationMask) : erased;
    }
    for (std::uint32_t i = 0; i < map.Configuration.Count; ++i) {
        const auto value = LocationValue(hex, map, map.Configuration.First + i);
        const std::uint16_t mask =
            i < map.ConfigMasks.size() && map.ConfigMasks[i] ? *map.ConfigMasks[i] : erased;
        sum += (value ? *value : erased) & mask & map.LocationMask;
    }
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

}  // namespace velto
