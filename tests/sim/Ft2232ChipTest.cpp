// The simulated FT2232 as a USB host meets it: its EEPROM image, and bytes in and out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/Ft2232Chip.h"

namespace velto::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The text of the string descriptor the pointer at `pointer` leads to, read as a host reads it
// (offset masked with the EEPROM size).
std::string DescriptorText(const Bytes& image, std::size_t pointer) {
    // The pointer byte holds the descriptor offset, masked with size minus one, which assumes a
    // power-of-two image size. For example, in a 128-byte image a pointer byte of 0x9A gives
    // offset 0x1A.
    const std::size_t at = image[pointer] & (image.size() - 1);
    // The length byte counts the whole descriptor, including its two header bytes. A length of 10
    // therefore holds four characters.
    const std::size_t length = image[pointer + 1];
    EXPECT_EQ(image[at], length);
    // 0x03 is the USB string descriptor type.
    EXPECT_EQ(image[at + 1], 0x03);
    std::string text;
    // Characters are UTF-16LE. The low byte gives the ASCII character, and the high byte must be
    // zero.
    for (std::size_t i = at + 2; i < at + length; i += 2) {
        text += static_cast<char>(image[i]);
        EXPECT_EQ(image[i + 1], 0x00);
    }
    return text;
}

// The checksum as FTDI's tools compute it: every word but the last, rotated in from 0xAAAA.
std::uint16_t FtdiChecksum(const Bytes& image) {
    std::uint16_t sum = 0xAAAA;
    // The bound i + 2 < size stops before the last word, which holds the checksum itself. In a
    // 128-byte image the last word folded in starts at 124.
    for (std::size_t i = 0; i + 2 < image.size(); i += 2) {
        // Each little-endian word is XORed in, and then the sum is rotated left by one bit.
        sum ^= static_cast<std::uint16_t>(image[i] | image[i + 1] << 8);
        sum = static_cast<std::uint16_t>(sum << 1 | sum >> 15);
    }
    return sum;
}

class ChipEeprom : public ::testing::TestWithParam<EepromKind> {};

// The EepromKind value doubles as the image size in bytes, as the size assertion shows. All other
// identity fields keep their defaults, which supply the ids and strings expected below.
TEST_P(ChipEeprom, HoldsIdsStringsUserAreaAndChecksum) {
    ChipIdentity identity;
    identity.eeprom = GetParam();
    Ft2232Chip chip(MakeState(0, 0xC1), {}, identity);
    const Bytes image = chip.EepromImage();
    ASSERT_EQ(image.size(), static_cast<std::size_t>(GetParam()));
    // The vendor id sits at bytes 2-3 and the product id at 4-5, both little-endian.
    EXPECT_EQ(image[2] | image[3] << 8, 0x0403);
    EXPECT_EQ(image[4] | image[5] << 8, 0x6010);
    EXPECT_EQ(DescriptorText(image, 0x0E), "FTDI");
    EXPECT_EQ(DescriptorText(image, 0x10), "Dual RS232");
    EXPECT_EQ(DescriptorText(image, 0x12), "ZRM");
    // The user area begins right after the serial descriptor and ends before the two checksum
    // bytes, so its size is image size minus 2 minus serialEnd.
    const std::size_t serialEnd = (image[0x12] & (image.size() - 1)) + image[0x13];
    const Bytes area = chip.UserArea();
    EXPECT_EQ(area.size(), image.size() - 2 - serialEnd);
    EXPECT_EQ(std::string(area.begin(), area.begin() + 9), "(C)Velto1");
    EXPECT_EQ(Bytes(image.begin() + static_cast<long>(serialEnd), image.end() - 2), area);
    // The stored checksum is the last word, little-endian.
    EXPECT_EQ(image[image.size() - 2] | image[image.size() - 1] << 8, FtdiChecksum(image));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChipEeprom, ::testing::Values(EepromKind::C46, EepromKind::C56),
                         [](const ::testing::TestParamInfo<EepromKind>& param) {
                             return param.param == EepromKind::C46 ? std::string("C46")
                                                                   : std::string("C56");
                         });

// A 60-character product string does not fit in the image. FtdiEepromImage refuses it with
// invalid_argument instead of shortening it.
TEST(ChipEeprom, StringsThatDoNotFitAreRefused) {
    ChipIdentity identity;
    identity.product = std::string(60, 'P');
    EXPECT_THROW(FtdiEepromImage(identity, {}), std::invalid_argument);
}

// With a 5-byte limit, the 3-byte write is taken whole. The 8-byte write takes only 2, reaching 5
// and unplugging the chip. Later writes take 0, and BytesWritten counts only accepted bytes.
TEST(ChipWire, TakesBytesUntilTheCableIsPulledAndThenLeavesTheBus) {
    SimFaults faults;
    faults.unplugAfterBytes = 5;
    Ft2232Chip chip(MakeState(0, 0xC1), faults);
    chip.Open(0);
    // Right after Open, the latency timer is 16.
    EXPECT_EQ(chip.LatencyTimer(), 16);
    const Bytes bytes(8, 0x85);
    EXPECT_EQ(chip.Write(bytes.data(), 3), 3u);
    EXPECT_FALSE(chip.Unplugged());
    EXPECT_EQ(chip.Write(bytes.data(), 8), 2u);
    EXPECT_TRUE(chip.Unplugged());
    EXPECT_EQ(chip.Write(bytes.data(), 8), 0u);
    EXPECT_EQ(chip.BytesWritten(), 5u);
}

// 0x81 queues one pin byte. The unknown 0xAB queues 0xFA and the opcode, three bytes in all. The
// value of the pin byte is not checked.
TEST(ChipWire, MpsseCommandsAnswerThroughRead) {
    Ft2232Chip chip(MakeState(0, 0xC1));
    chip.Open(0);
    chip.SetBitMode(0x3B, 0x02);
    const Bytes command{0x81, 0xAB};  // read the low byte, then an unknown opcode
    ASSERT_EQ(chip.Write(command.data(), 2), 2u);
    EXPECT_EQ(chip.QueuedBytes(), 3u);
    Bytes reply(8);
    EXPECT_EQ(chip.Read(reply.data(), 8), 3u);
    EXPECT_EQ(Bytes(reply.begin() + 1, reply.begin() + 3), (Bytes{0xFA, 0xAB}));
    // Reading drains everything that was queued.
    EXPECT_EQ(chip.QueuedBytes(), 0u);
}

}  // namespace
}  // namespace velto::sim
