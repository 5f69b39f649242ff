#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "slot/RepeatedConfigurationSettings.h"

namespace velto::testing {
namespace {

struct MixedCase {
    const char* device;
    std::size_t index;
    std::uint16_t value;
    bool mixed;
};

class RepeatedSettings : public ::testing::TestWithParam<MixedCase> {};

TEST_P(RepeatedSettings, EveryCopyMustHoldTheSameValue) {
    const MixedCase& c = GetParam();
    EXPECT_EQ(!MixedSettings(c.device, c.index, c.value).empty(), c.mixed)
        << c.device << " word " << c.index << " = " << std::hex << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Devices, RepeatedSettings,
    ::testing::Values(
        // One CP bit in ten copies.
        MixedCase{"PIC16F84A", 0, 0x3FFF, false}, MixedCase{"PIC16F84A", 0, 0x000F, false},
        MixedCase{"PIC16F84A", 0, 0x3F72, true}, MixedCase{"PIC16F84A", 0, 0x2FFF, true},
        MixedCase{"PIC16F84A", 0, 0x3FEF, true},
        // CP1:CP0 in bits 13-12 and 5-4: equal pairs of any value, even with other bits clear.
        MixedCase{"PIC16F877", 0, 0x3F72, false}, MixedCase{"PIC16F877", 0, 0x1F52, false},
        MixedCase{"PIC16F877", 0, 0x0F72, true}, MixedCase{"PIC16F877", 0, 0x3F62, true},
        // CP1:CP0 in bits 13-12 and 11-10.
        MixedCase{"PIC16F628", 0, 0x3FFF, false}, MixedCase{"PIC16F628", 0, 0x2BFF, false},
        MixedCase{"PIC16F628", 0, 0x3BFF, true},
        // Devices with one copy of each setting, and other words.
        MixedCase{"PIC16F877A", 0, 0x3F72, false}, MixedCase{"PIC12F629", 0, 0x3F72, false},
        MixedCase{"PIC16F84A", 1, 0x3F72, false}));

TEST(RepeatedSettings, NamesTheSettingAndItsBits) {
    const auto mixed = MixedSettings("PIC16F877", 0, 0x0F72);
    ASSERT_EQ(mixed.size(), 1U);
    EXPECT_EQ(mixed[0].Setting, "code protection (CP1:CP0)");
    EXPECT_EQ(mixed[0].Bits, "13-12 and 5-4");
    EXPECT_EQ(mixed[0].Copies, 0x3030);
}

}  // namespace
}  // namespace velto::testing
