#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dataflash/SlotFingerprint.h"
#include "slot/SlotDifference.h"

namespace velto {
namespace {

// A PIC18F slot of the portable programmer (1024-byte pages): 32 bytes of code, and 4 bytes of
// data EEPROM from page 1 on.
std::vector<std::uint8_t> Slot() {
    std::vector<std::uint8_t> bytes(1024 + 4, 0xFF);
    const std::string description = "001 Blink                       ";
    std::copy(description.begin(), description.end(), bytes.begin() + 6);
    bytes[38] = 32;  // code length
    bytes[39] = 0;
    bytes[40] = 0;
    bytes[41] = 4;  // EEPROM length
    bytes[42] = 0;
    bytes[45] = 0x80;  // Match Device ID
    bytes[47] = 0x00;
    bytes[90] = 1;  // EEPROM from page 1
    bytes[91] = 0;
    for (std::size_t i = 0; i < 32; ++i) {
        bytes[128 + i] = static_cast<std::uint8_t>(i);
    }
    return bytes;
}

struct DifferenceCase {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> change;  // applied to the held slot
    std::optional<SlotDifferenceKind> kind;
    std::optional<std::uint32_t> address;
    const char* text;
};

class FirstDifference : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(FirstDifference, IsNamedInTheUsersTerms) {
    const DifferenceCase& c = GetParam();
    const std::vector<std::uint8_t> built = Slot();
    std::vector<std::uint8_t> held = built;
    c.change(held);
    const auto difference = FirstSlotDifference(held, built, 3, 1024);
    ASSERT_EQ(difference.has_value(), c.kind.has_value());
    // The fingerprint tells the same story.
    EXPECT_EQ(SlotFingerprint(held) == SlotFingerprint(built), !c.kind.has_value());
    if (!c.kind) {
        return;
    }
    EXPECT_EQ(difference->Kind, *c.kind);
    EXPECT_EQ(difference->Address, c.address);
    EXPECT_NE(difference->Text.find(c.text), std::string::npos) << difference->Text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstDifference,
    ::testing::Values(
        DifferenceCase{"PlacementOnly",
                       [](auto& b) {
                           b[0] = 0x02;  // next page
                           b[1] = 0x01;
                           b[6] = '0';  // slot 005
                           b[8] = '5';
                           b[83] = 17;  // chips programmed so far
                       },
                       std::nullopt, std::nullopt, ""},
        DifferenceCase{"Option", [](auto& b) { b[45] = 0x00; }, SlotDifferenceKind::Option,
                       std::nullopt, "an option differs: Options A (45)"},
        DifferenceCase{"Description", [](auto& b) { b[12] = 'X'; }, SlotDifferenceKind::Description,
                       std::nullopt, "the slot holds \"BlXnk\", the check \"Blink\""},
        DifferenceCase{"FileName", [](auto& b) { b[95] = 'q'; }, SlotDifferenceKind::FileName,
                       std::nullopt, "another file"},
        DifferenceCase{"DeviceBeforeOption",
                       [](auto& b) {
                           b[45] = 0x00;
                           b[116] = 'Z';
                       },
                       SlotDifferenceKind::Device, std::nullopt, "another device"},
        DifferenceCase{"Code", [](auto& b) { b[128 + 0x12] = 0x00; }, SlotDifferenceKind::Code,
                       0x12u, "code at address 0x0012 differs: the slot holds 0x00"},
        DifferenceCase{"Eeprom", [](auto& b) { b[1024 + 2] = 0x00; }, SlotDifferenceKind::Eeprom,
                       2u, "EEPROM at address 0x0002"},
        DifferenceCase{"FirstEepromByte", [](auto& b) { b[1024] = 0x00; },
                       SlotDifferenceKind::Eeprom, 0u, "EEPROM at address 0x0000"},
        DifferenceCase{"LastCodeByte", [](auto& b) { b[128 + 31] = 0x00; },
                       SlotDifferenceKind::Code, 31u, "code at address 0x001F"},
        DifferenceCase{"DescriptionsLastCharacter", [](auto& b) { b[6 + 31] = 'X'; },
                       SlotDifferenceKind::Description, std::nullopt, "X\", the check \"Blink\""},
        // Bytes no field describes still belong to the slot the programmer burns from.
        DifferenceCase{"UndescribedHeaderByte", [](auto& b) { b[80] = 0x12; },
                       SlotDifferenceKind::Length, std::nullopt, "its lengths differ"},
        DifferenceCase{"MarkByte", [](auto& b) { b[2] = 0x01; }, SlotDifferenceKind::Length,
                       std::nullopt, "its lengths differ"},
        DifferenceCase{"Shorter",
                       [](auto& b) {
                           b.resize(1024 + 2);
                           b[41] = 2;
                       },
                       SlotDifferenceKind::Length, std::nullopt, "the slot is shorter"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A PIC16 slot counts code addresses in 14-bit words, two bytes each; the PIC18 families
// count bytes.
struct FamilyAddressCase {
    const char* name;
    std::uint8_t options45;
    std::uint8_t options47;
    std::uint32_t address;
};

class FirstDifferenceByFamily : public ::testing::TestWithParam<FamilyAddressCase> {};

TEST_P(FirstDifferenceByFamily, CountsCodeAddressesAsTheFamilyDoes) {
    std::vector<std::uint8_t> built = Slot();
    built[45] = GetParam().options45;
    built[47] = GetParam().options47;
    std::vector<std::uint8_t> held = built;
    held[128 + 0x12] = 0x00;
    const auto difference = FirstSlotDifference(held, built, 3, 1024);
    ASSERT_TRUE(difference);
    EXPECT_EQ(difference->Kind, SlotDifferenceKind::Code);
    EXPECT_EQ(difference->Address, GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(Families, FirstDifferenceByFamily,
                         ::testing::Values(FamilyAddressCase{"Pic16", 0x84, 0x00, 0x09},
                                           FamilyAddressCase{"Pic18F", 0x80, 0x00, 0x12},
                                           FamilyAddressCase{"Pic18J", 0x80, 0x80, 0x12},
                                           FamilyAddressCase{"Pic18K", 0x80, 0x20, 0x12}),
                         [](const auto& p) { return std::string(p.param.name); });

// The used length follows the header: the code, or up to the end of the data EEPROM, whose
// start counts pages on the slot-list programmers and bytes on the one-program ones.
TEST(SlotUsedLength, FollowsTheHeader) {
    SlotHeaderBytes header{};
    header.fill(0xFF);
    EXPECT_EQ(SlotUsedLength(header, 3, 1024), 128) << "an Empty slot uses its header";
    header[38] = 0x20;
    header[39] = 0x01;
    header[40] = 0x00;
    header[41] = 0;
    header[42] = 0;
    EXPECT_EQ(SlotUsedLength(header, 3, 1024), 128 + 0x120);
    header[41] = 0x00;
    header[42] = 0x01;  // 256 bytes of EEPROM
    header[90] = 0x00;
    header[91] = 0x02;
    header[92] = 0x00;
    EXPECT_EQ(SlotUsedLength(header, 3, 1024), 512 * 1024 + 256);
    EXPECT_EQ(SlotUsedLength(header, 2, 512), 512 * 512 + 256) << "pages on the 8-way type";
    EXPECT_EQ(SlotUsedLength(header, 0, 264), 512 + 256) << "bytes on the one-program types";
    EXPECT_EQ(SlotUsedLength(header, 1, 264), 512 + 256);
}

}  // namespace
}  // namespace velto
