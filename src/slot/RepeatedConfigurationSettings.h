#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velto {

// Some older mid-range devices keep one setting in several copies within their configuration
// word (the PIC16F84A's code protection in each of bits 13-4; the PIC16F877's CP1:CP0 in bits
// 13-12 and again in 5-4), and their data sheets require every copy to hold the same value. A
// word whose copies differ was not made for the device: most often it is another device's word.
struct MixedSetting {
    std::string Setting;   // "code protection (CP)"
    std::string Bits;      // "13-4", "13-12 and 5-4"
    std::uint16_t Copies;  // every bit of every copy
};

// The settings of `device`'s configuration word number `index` (0: the first) whose copies
// differ in `value`. Devices without repeated settings have none.
std::vector<MixedSetting> MixedSettings(const std::string& device, std::size_t index,
                                        std::uint16_t value);

}  // namespace velto
