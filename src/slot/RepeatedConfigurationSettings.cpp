#include "slot/RepeatedConfigurationSettings.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace velto {
namespace {

// A setting of `Width` bits kept at each of `Positions` (the low bit of each copy).
struct RepeatedSetting {
    std::string_view Setting;
    std::string_view Bits;
    unsigned Width;
    std::array<unsigned, 10> Positions;
    std::size_t Copies;
};

constexpr RepeatedSetting kSingleCodeProtection{
    "code protection (CP)", "13-4", 1, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 10};
constexpr RepeatedSetting kCodeProtectionPairsLowAndHigh{
    "code protection (CP1:CP0)", "13-12 and 5-4", 2, {12, 4}, 2};
constexpr RepeatedSetting kCodeProtectionPairsHigh{
    "code protection (CP1:CP0)", "13-12 and 11-10", 2, {12, 10}, 2};

struct DeviceSettings {
    std::string_view Device;
    const RepeatedSetting* Setting;  // of the first configuration word
};

// From the devices' data sheets (configuration word register): only devices that repeat a
// setting are listed.
constexpr std::array kDevices{
    DeviceSettings{"PIC16F83", &kSingleCodeProtection},
    DeviceSettings{"PIC16F84", &kSingleCodeProtection},
    DeviceSettings{"PIC16F84A", &kSingleCodeProtection},
    DeviceSettings{"PIC16F627", &kCodeProtectionPairsHigh},
    DeviceSettings{"PIC16F628", &kCodeProtectionPairsHigh},
    DeviceSettings{"PIC16F870", &kCodeProtectionPairsLowAndHigh},
    DeviceSettings{"PIC16F871", &kCodeProtectionPairsLowAndHigh},
    DeviceSettings{"PIC16F872", &kCodeProtectionPairsLowAndHigh},
    DeviceSettings{"PIC16F873", &kCodeProtectionPairsLowAndHigh},
    DeviceSettings{"PIC16F874", &kCodeProtectionPairsLowAndHigh},
    DeviceSettings{"PIC16F876", &kCodeProtectionPairsLowAndHigh},
    DeviceSettings{"PIC16F877", &kCodeProtectionPairsLowAndHigh},
};

unsigned CopyAt(std::uint16_t value, unsigned position, unsigned width) {
    return (value >> position) & ((1U << width) - 1U);
}

}  // namespace

std::vector<MixedSetting> MixedSettings(const std::string& device, std::size_t index,
                                        std::uint16_t value) {
    const auto found = std::find_if(kDevices.begin(), kDevices.end(),
                                    [&](const DeviceSettings& d) { return d.Device == device; });
    if (index != 0 || found == kDevices.end()) {
        return {};
    }
    const RepeatedSetting& s = *found->Setting;
    const auto positions = std::span(s.Positions).first(s.Copies);
    const unsigned first = CopyAt(value, positions.front(), s.Width);
    std::uint16_t copies = 0;
    bool mixed = false;
    for (const unsigned position : positions) {
        copies = static_cast<std::uint16_t>(copies | (((1U << s.Width) - 1U) << position));
        mixed = mixed || CopyAt(value, position, s.Width) != first;
    }
    if (!mixed) {
        return {};
    }
    return {MixedSetting{std::string(s.Setting), std::string(s.Bits), copies}};
}

}  // namespace velto
