#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "slot/DeviceDatabase.h"
#include "support/TempDir.h"
#include "window/DeviceFixture.h"

namespace velto {
namespace {

using testing::TempDir;
using testing::WriteTextFile;

constexpr std::array<PicFamily, 4> kFamilies{PicFamily::Pic18F, PicFamily::Pic16F,
                                             PicFamily::Pic18J, PicFamily::Pic18K};

struct FilterCase {
    const char* name;
    const char* section;
    std::vector<PicFamily> families;  // the families that list it
};

class FamilyFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FamilyFilter, ListsTheSectionUnderItsFamiliesOnly) {
    const FilterCase& c = GetParam();
    for (const PicFamily family : kFamilies) {
        const bool expected =
            std::find(c.families.begin(), c.families.end(), family) != c.families.end();
        EXPECT_EQ(IsFamilyDevice(family, c.section), expected) << PicFamilyName(family);
    }
    // A value that is no family lists nothing.
    EXPECT_FALSE(IsFamilyDevice(static_cast<PicFamily>(-1), c.section));
    EXPECT_FALSE(IsFamilyDevice(static_cast<PicFamily>(4), c.section));
}

INSTANTIATE_TEST_SUITE_P(
    Sections, FamilyFilter,
    ::testing::Values(
        FilterCase{"Pic18f", "PIC18F4550", {PicFamily::Pic18F}},
        FilterCase{"Pic18fWithJOnlyUnderJ", "PIC18F46J50", {PicFamily::Pic18J}},
        FilterCase{"Pic18fWithKOnlyUnderK", "PIC18F45K22", {PicFamily::Pic18K}},
        FilterCase{"Pic16", "PIC16F877A", {PicFamily::Pic16F}},
        FilterCase{"Pic12", "PIC12F675", {PicFamily::Pic16F}},
        FilterCase{"LowerCaseMarkersDoNotCount", "pic18f4550", {}},
        FilterCase{"LowerCaseKIsNoK", "PIC18F4550k", {PicFamily::Pic18F}},
        FilterCase{"Pic16WithKAlsoUnderK", "PIC16F1xK", {PicFamily::Pic16F, PicFamily::Pic18K}},
        FilterCase{"Pic18WithoutF", "PIC18C452", {}}),
    testing::CaseName{});

TEST(FamilyDevices, KeepsTheGivenOrderAndDropsOtherFamilies) {
    const std::vector<std::string> sections{"PIC18F4550", "PIC16F88", "PIC18F2550", "PIC18F46J50"};
    EXPECT_EQ(FamilyDevices(PicFamily::Pic18F, sections),
              (std::vector<std::string>{"PIC18F4550", "PIC18F2550"}));
    EXPECT_EQ(FamilyDevices(PicFamily::Pic18K, sections), std::vector<std::string>{});
}

TEST(DeviceDatabase, MissingKeysAndMissingSectionsGiveTheDefaults) {
    TempDir dir;
    WriteTextFile(dir / "DEVICES.INI", "[PIC18F452]\nFlashSize=32768\n");
    const DeviceDatabase database(dir.Path());
    for (const std::string device : {"PIC18F452", "PIC18F999"}) {
        SCOPED_TRACE(device);
        const DeviceValues v = database.Read(device);
        EXPECT_EQ(v.DeviceId, "FFFF");
        EXPECT_EQ(v.EraseCmd, "8080");
        EXPECT_EQ(v.Type, "A");
        EXPECT_EQ(v.BlockSize, 8192);
        EXPECT_EQ(v.BufferSize, 8);
        EXPECT_EQ(v.EraseBlocks, 4);
        EXPECT_EQ(v.ProgTime, 10);
        EXPECT_EQ(v.EraseTime, 50);
        EXPECT_EQ(v.FuseCount, 2);
        EXPECT_EQ(v.Algorithm, 0);
        EXPECT_EQ(v.EepromSize, 0);
        EXPECT_EQ(v.Fuses, "");
        EXPECT_FALSE(v.NoLvp);
        EXPECT_FALSE(v.Is3VOnly);
        EXPECT_FALSE(v.Id14Bit);
    }
    EXPECT_EQ(database.Read("PIC18F452").FlashSize, 32768);
    EXPECT_EQ(database.Read("PIC18F999").FlashSize, 0);
}

TEST(DeviceDatabase, ReadsEveryKeyWithoutRegardToCaseAndSkipsComments) {
    TempDir dir;
    WriteTextFile(dir / "DEVICES.INI",
                  "; comment before any section\r\n"
                  "[pic18f45k22]\r\n"
                  "; a comment line inside the section\r\n"
                  "fuses = 00FF1F3F00BFC500\r\n"
                  "LOCKBITS=0FC00FE00F40\r\n"
                  "FDefs=00251F3F00BF8500\r\n"
                  "LDefault=0FC00FE00F40\r\n"
                  "DeviceID=5500\r\n"
                  "eepromsize=256\r\n"
                  "FlashSize=$8000\r\n"
                  "BlockSize=16384\r\n"
                  "BufferSize=64\r\n"
                  "EraseCMD=0F8F\r\n"
                  "Type=K22\r\n"
                  "EraseBlocks=2\r\n"
                  "Column=13\r\n"
                  "ProgTime=3\r\n"
                  "EraseTime=20\r\n"
                  "noLVP=1\r\n"
                  "FuseCount=6\r\n"
                  "is3Vonly=1\r\n"
                  "14bitID=1\r\n");
    const DeviceValues v = DeviceDatabase(dir.Path()).Read("PIC18F45K22");
    EXPECT_EQ(v.Fuses, "00FF1F3F00BFC500");
    EXPECT_EQ(v.Lockbits, "0FC00FE00F40");
    EXPECT_EQ(v.FDefs, "00251F3F00BF8500");
    EXPECT_EQ(v.LDefault, "0FC00FE00F40");
    EXPECT_EQ(v.DeviceId, "5500");
    EXPECT_EQ(v.EepromSize, 256);
    EXPECT_EQ(v.FlashSize, 0x8000);
    EXPECT_EQ(v.BlockSize, 16384);
    EXPECT_EQ(v.BufferSize, 64);
    EXPECT_EQ(v.EraseCmd, "0F8F");
    EXPECT_EQ(v.Type, "K22");
    EXPECT_EQ(v.EraseBlocks, 2);
    EXPECT_EQ(v.Algorithm, 13);
    EXPECT_EQ(v.ProgTime, 3);
    EXPECT_EQ(v.EraseTime, 20);
    EXPECT_TRUE(v.NoLvp);
    EXPECT_EQ(v.FuseCount, 6);
    EXPECT_TRUE(v.Is3VOnly);
    EXPECT_TRUE(v.Id14Bit);
}

TEST(DeviceDatabase, NumbersBeyondThirtyTwoBitsGiveTheDefault) {
    TempDir dir;
    WriteTextFile(dir / "DEVICES.INI", "[PIC16F88]\nFlashSize=99999999999\nColumn=x\n");
    const DeviceValues v = DeviceDatabase(dir.Path()).Read("PIC16F88");
    EXPECT_EQ(v.FlashSize, 0);
    EXPECT_EQ(v.Algorithm, 0);
}

TEST(DeviceDatabase, FindsTheFileWhateverItsLetterCase) {
    TempDir dir;
    WriteTextFile(dir / "devices.ini", "[PIC16F88]\n[PIC18F4550]\n");
    const DeviceDatabase database(dir.Path());
    EXPECT_TRUE(database.Exists());
    EXPECT_EQ(database.SectionNames(), (std::vector<std::string>{"PIC16F88", "PIC18F4550"}));
}

TEST(DeviceDatabase, MissingFileHasNoSections) {
    TempDir dir;
    const DeviceDatabase database(dir.Path());
    EXPECT_FALSE(database.Exists());
    EXPECT_TRUE(database.SectionNames().empty());
    EXPECT_EQ(database.CountKSections(), 0);
}

TEST(DeviceDatabase, CountsSectionsWithACapitalK) {
    TempDir dir;
    WriteTextFile(dir / "DEVICES.INI", "[PIC18F45K22]\n[PIC18F46K80]\n[pic18f25k22]\n[PIC16F88]\n");
    EXPECT_EQ(DeviceDatabase(dir.Path()).CountKSections(), 2);
}

TEST(StoreDeviceValues, FillsTheRecordButLeavesTheUploadTimes) {
    DeviceValues v;
    v.DeviceId = "0760";
    v.Algorithm = 5;
    v.FlashSize = 8192;
    v.ProgTime = 1;
    v.EraseTime = 2;
    SlotBuildRecord data;
    data.ProgTime = 77;
    data.EraseTime = 88;
    StoreDeviceValues(v, data);
    EXPECT_EQ(data.DeviceId, "0760");
    EXPECT_EQ(data.Algorithm, 5);
    EXPECT_EQ(data.FlashSize, 8192);
    EXPECT_EQ(data.ProgTime, 77);
    EXPECT_EQ(data.EraseTime, 88);
}

// --- The database shipped with the program --------------------------------------------------

bool IsHexText(const std::string& text, std::size_t digits) {
    return text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
           });
}

std::uint8_t HexByte(const std::string& text, std::size_t index) {
    return static_cast<std::uint8_t>(std::stoi(text.substr(index * 2, 2), nullptr, 16));
}

class ShippedDatabase : public ::testing::Test {
  protected:
    const DeviceDatabase database{std::filesystem::path(VELTO_TEST_DATA) / ".." / ".." / "data"};
};

TEST_F(ShippedDatabase, EveryFamilyListsDevices) {
    ASSERT_TRUE(database.Exists());
    const std::vector<std::string> sections = database.SectionNames();
    for (const PicFamily family : kFamilies) {
        EXPECT_GE(FamilyDevices(family, sections).size(), 3U) << PicFamilyName(family);
    }
    EXPECT_GT(database.CountKSections(), 0);
    EXPECT_GE(sections.size(), 16U);
}

TEST_F(ShippedDatabase, EverySectionBelongsToOneFamilyAndParses) {
    for (const std::string& device : database.SectionNames()) {
        SCOPED_TRACE(device);
        std::vector<PicFamily> families;
        for (const PicFamily family : kFamilies) {
            if (IsFamilyDevice(family, device)) {
                families.push_back(family);
            }
        }
        ASSERT_EQ(families.size(), 1U);
        const DeviceValues v = database.Read(device);
        EXPECT_GT(v.FlashSize, 0);
        EXPECT_GE(v.EepromSize, 0);
        EXPECT_GT(v.BufferSize, 0);
        EXPECT_EQ(v.FlashSize % v.BufferSize, 0);
        EXPECT_TRUE(IsHexText(v.DeviceId, 4)) << v.DeviceId;
        EXPECT_TRUE(IsHexText(v.EraseCmd, 4)) << v.EraseCmd;
        switch (families.front()) {
            case PicFamily::Pic18F:
            case PicFamily::Pic18K:
                EXPECT_TRUE(IsHexText(v.Fuses, 16)) << v.Fuses;
                EXPECT_TRUE(IsHexText(v.FDefs, 16)) << v.FDefs;
                EXPECT_TRUE(IsHexText(v.Lockbits, 12)) << v.Lockbits;
                EXPECT_TRUE(IsHexText(v.LDefault, 12)) << v.LDefault;
                if (IsHexText(v.Fuses, 16) && IsHexText(v.FDefs, 16)) {
                    // Default configuration must leave the background debugger off (CONFIG4L
                    // bit 7 set), or every upload without configuration data would ask about it.
                    EXPECT_NE(HexByte(v.FDefs, 6) & HexByte(v.Fuses, 6) & 0x80, 0);
                }
                EXPECT_EQ(v.Algorithm, 0);
                break;
            case PicFamily::Pic16F:
                EXPECT_GE(v.Algorithm, 0);
                EXPECT_LE(v.Algorithm, 14);
                EXPECT_TRUE(v.FuseCount == 2 || v.FuseCount == 4 || v.FuseCount == 6);
                EXPECT_EQ(v.FlashSize % 2, 0);
                break;
            case PicFamily::Pic18J:
                EXPECT_TRUE(IsHexText(v.Fuses, 16)) << v.Fuses;
                EXPECT_EQ(v.EepromSize, 0);
                break;
        }
    }
}

}  // namespace
}  // namespace velto
