/*
 * Pins down the hex text helpers: a lone digit is valued only for '0'-'9' and 'A'-'F', with
 * anything else reading as 0, while HexWord accepts mixed case. Bytes and words are read at a
 * given offset, an empty string reads as a long of 0, and padding and formatting widen short text
 * but never cut long text.
 */
#include "hex/HexText.h"

#include <gtest/gtest.h>

namespace velto::image {
namespace {

TEST(HexText, DigitsAndBytes) {
    EXPECT_EQ(HexDigitValue('7'), 7);
    EXPECT_EQ(HexDigitValue('F'), 15);
    EXPECT_EQ(HexDigitValue('f'), 0);  // callers upper-case first
    EXPECT_EQ(HexDigitValue('G'), 0);
    EXPECT_EQ(HexByte('A', '5'), 0xA5);
    EXPECT_EQ(HexByte(std::string("x0Fy"), 1), 0x0F);
}

TEST(HexText, WordsAndLongs) {
    EXPECT_EQ(HexWord("a5B0", 0), 0xA5B0);
    EXPECT_EQ(HexWord("..1234", 2), 0x1234);
    EXPECT_EQ(HexLong(""), 0u);
    EXPECT_EQ(HexLong("1234"), 0x1234u);
    // An odd number of digits still reads whole: "12345" gives 0x12345, not a truncated four-digit
    // value.
    EXPECT_EQ(HexLong("12345"), 0x12345u);
    EXPECT_EQ(HexLong("FEDCBA98"), 0xFEDCBA98u);
}

TEST(HexText, PaddingAndFormatting) {
    EXPECT_EQ(PadLeft("7", '0', 4), "0007");
    EXPECT_EQ(PadLeft("12345", '0', 4), "12345");
    EXPECT_EQ(HexText(0x1A, 4), "001A");
    EXPECT_EQ(HexText(0x12345, 4), "12345");
    EXPECT_EQ(HexText(0, 8), "00000000");
}

}  // namespace
}  // namespace velto::image
