/*
 * Exercises the memory image. A default image has no storage, so even address 0 throws ImageError.
 * SetSize refills every byte with blank 0xFF and normal status, and LastUsedAddress reports the
 * end of the 16-byte line holding a non-blank byte, or -1 when all bytes are blank. Out-of-range
 * accesses throw with the address as eight hex digits and no extra text, and they leave the stored
 * bytes as they were.
 */
#include "hex/MemoryImage.h"

#include <gtest/gtest.h>

#include <functional>

namespace velto {
namespace {

TEST(MemoryImage, FreshImageIsEmptyAndRejectsEveryAddress) {
    MemoryImage image;
    EXPECT_EQ(image.Size(), 0u);
    EXPECT_EQ(image.LastUsedAddress(), -1);
    EXPECT_THROW(image.GetValue(0), image::ImageError);
}

TEST(MemoryImage, SetSizeClearsToBlank) {
    MemoryImage image;
    image.SetSize(0x100);
    image.SetValue(5, 0x12);
    image.SetStatus(5, image::ps_failed);
    // Resizing to the same size still clears the image, so the value and status set just above
    // must be gone.
    image.SetSize(0x100);
    for (std::uint32_t a = 0; a < 0x100; ++a) {
        ASSERT_EQ(image.GetValue(a), 0xFF);
        ASSERT_EQ(image.GetStatus(a), image::ps_normal);
    }
    EXPECT_EQ(image.LastUsedAddress(), -1);
}

struct LastUsedCase {
    std::uint32_t size;
    std::uint32_t address;
    std::uint8_t value;
    std::int64_t expected;
};

class LastUsed : public ::testing::TestWithParam<LastUsedCase> {};

TEST_P(LastUsed, IsTheEndOfTheSixteenByteLine) {
    const auto& c = GetParam();
    MemoryImage image(c.size);
    image.SetValue(c.address, c.value);
    EXPECT_EQ(image.LastUsedAddress(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LastUsed,
                         ::testing::Values(LastUsedCase{0x2000, 0x1234, 0x00, 0x123F},
                                           LastUsedCase{0x100, 0, 0x55, 0x0F},
                                           LastUsedCase{0x100, 0x20, 0xFF, -1},
                                           // beyond size - 1 when the size is not a multiple of 16
                                           LastUsedCase{0x12, 0x11, 0x01, 0x1F}),
                         [](const ::testing::TestParamInfo<LastUsedCase>& param) {
                             const LastUsedCase& c = param.param;
                             // Width 1 lets HexText grow to as many digits as needed, giving names
                             // such as Size2000Byte00At1234.
                             return "Size" + image::HexText(c.size, 1) + "Byte" +
                                    image::HexText(c.value, 2) + "At" +
                                    image::HexText(c.address, 1);
                         });

TEST(MemoryImage, OutOfRangeMessagesNameTheAddress) {
    MemoryImage image(0x10);
    image.SetValue(0x0F, 1);
    struct Case {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { image.GetValue(0x10); }, "THexList:GetValue:00000010 out of range"},
        {[&] { image.SetValue(0x10, 0); }, "Set Value of Address: 00000010 out of range"},
        {[&] { image.SetStatus(0xABCDEF01, 0); }, "Set Status of Address: ABCDEF01 out of range"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const image::ImageError& e) {
            EXPECT_STREQ(e.what(), c.message);
            // Each of these errors carries only its message, with Extra left empty.
            EXPECT_EQ(e.Extra(), "");
        }
    }
    // The failed SetValue at 0x10 did not disturb the byte stored at 0x0F.
    EXPECT_EQ(image.GetValue(0x0F), 1);
}

}  // namespace
}  // namespace velto
