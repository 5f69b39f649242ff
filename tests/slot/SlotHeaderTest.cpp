#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "slot/SlotBuildFixture.h"
#include "slot/SlotHeader.h"

namespace velto::testing {
namespace {

// The bytes a builder wrote: offset -> value, for every byte that is not 0xFF any more.
using ByteMap = std::map<std::uint32_t, std::uint8_t>;

ByteMap Written(const MemoryImage& header) {
    ByteMap bytes;
    for (std::uint32_t i = 0; i < header.Size(); ++i) {
        if (header.GetValue(i) != 0xFF) {
            bytes[i] = header.GetValue(i);
        }
    }
    return bytes;
}

// A device as the option handlers leave it: match ID, program ID and verify on, bulk erase.
SlotBuildRecord Pic18Device() {
    SlotBuildRecord d;
    d.Family = PicFamily::Pic18F;
    d.DeviceName = "PIC18F4550";
    d.DeviceId = "1200";
    d.FlashSize = 32768;
    d.BlockSize = 64;
    d.BufferSize = 32;
    d.EraseCmd = "3F8F";
    d.ProgTime = 4;
    d.EraseTime = 20;
    d.MatchId = 1;
    d.ProgramId = 1;
    d.VerifyConfigFlag = 1;
    d.SupplyFlag = 1;
    d.ConfigBytes = {0x24, 0x0E, 0x3E, 0x1E, 0x00, 0x81, 0x81,
                     0x00, 0x0F, 0xC0, 0x0F, 0xE0, 0x0F, 0x40};
    d.UserId = {1, 2, 3, 4, 5, 6, 7, 8};
    return d;
}

TEST(PutHeaderBytes, ReadsPairsFirstPairFirst) {
    MemoryImage header(kHeaderImageSize);
    PutHeaderBytes(header, 43, 2, "0e2F");
    EXPECT_EQ(header.GetValue(43), 0x0E);
    EXPECT_EQ(header.GetValue(44), 0x2F);
}

TEST(PutHeaderBytes, RefusesShortOrNonHexText) {
    MemoryImage header(kHeaderImageSize);
    EXPECT_THROW(PutHeaderBytes(header, 43, 2, "12"), HeaderTextError);
    EXPECT_THROW(PutHeaderBytes(header, 43, 2, "12G4"), HeaderTextError);
}

TEST(BuildHeader18, WritesEveryByteOfAPic18FHeader) {
    SlotBuildRecord d = Pic18Device();
    SlotOptions o;
    o.VddShown = true;
    o.VddChecked = false;
    o.LimitChecked = true;
    o.ProgramCount = 0x1234;
    o.LedRepeat = 7;
    ScriptedPrompter prompter;
    MemoryImage header(kHeaderImageSize);
    BuildHeader18(header, d, o, prompter);
    const ByteMap expected{{43, 0x12},
                           {44, 0x00},  // device ID
                           // match ID, high voltage, program ID, 5 V target (bulk erase), verify on
                           {45, 0xF0},
                           {46, 0xA9},
                           {47, 0x00},
                           {48, 1},
                           {49, 2},
                           {50, 3},
                           {51, 4},
                           {52, 5},
                           {53, 6},
                           {54, 7},
                           {55, 8},
                           {56, 0x24},
                           {57, 0x0E},
                           {58, 0x3E},
                           {59, 0x1E},
                           {60, 0x00},
                           {61, 0x81},
                           {62, 0x81},
                           {63, 0x00},
                           {64, 0x0F},
                           {65, 0xC0},
                           {66, 0x0F},
                           {67, 0xE0},
                           {68, 0x0F},
                           {69, 0x40},
                           {71, 0x00},
                           {72, 0x40},  // block size, big-endian
                           {73, 0x20},
                           {74, 0x3F},
                           {75, 0x8F},
                           {77, 0x00},
                           {78, 0x04},
                           {79, 0x14},
                           // 81 stays 0xFF: 5 V target
                           {82, 0x00},
                           {83, 0x00},
                           {84, 0x12},
                           {85, 0x34},
                           {86, 0x07},
                           {94, 0x00}};
    EXPECT_EQ(Written(header), expected);
}

struct Option18Case {
    const char* name;
    const char* deviceType;
    PicFamily family;
    bool SkipBlankEeprom;
    bool lowVoltage;
    bool vddShown;
    bool vddChecked;
    bool preserveData;
    bool preserveBoot;
    bool ledOn;
    // Expected bytes 45, 46, 47, 76, 81, 94 and 74-75.
    std::uint8_t a, familyCode, b, eraseBlocks, supply, c;
    const char* eraseCmd;
};

class BuildHeader18Options : public ::testing::TestWithParam<Option18Case> {};

TEST_P(BuildHeader18Options, SetTheOptionBytes) {
    const auto& c = GetParam();
    SlotBuildRecord d = Pic18Device();
    d.DeviceType = c.deviceType;
    d.Family = c.family;
    d.EraseBlocks = 5;
    d.LowVoltageMode = c.lowVoltage ? 1 : 0;
    SlotOptions o;
    o.SkipBlankEeprom = c.SkipBlankEeprom;
    o.VddShown = c.vddShown;
    o.VddChecked = c.vddChecked;
    o.PreserveData = c.preserveData;
    o.PreserveBoot = c.preserveBoot;
    o.LedOptionBit = c.ledOn;
    ScriptedPrompter prompter;
    MemoryImage header(kHeaderImageSize);
    BuildHeader18(header, d, o, prompter);
    EXPECT_EQ(header.GetValue(45), c.a);
    EXPECT_EQ(header.GetValue(46), c.familyCode);
    EXPECT_EQ(header.GetValue(47), c.b);
    EXPECT_EQ(header.GetValue(76), c.eraseBlocks);
    EXPECT_EQ(header.GetValue(81), c.supply);
    EXPECT_EQ(header.GetValue(94), c.c);
    EXPECT_EQ(image::HexText(header.GetValue(74), 2) + image::HexText(header.GetValue(75), 2),
              c.eraseCmd);
    EXPECT_EQ(d.OptionFlagsB, c.b);
    EXPECT_EQ(d.OptionFlagsC, c.c);
    EXPECT_EQ(d.FamilyCode, c.familyCode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildHeader18Options,
    ::testing::Values(
        // 3.3 V target: no bulk erase bit; byte 81 0xA9.
        Option18Case{"TypeA3V3Target", "A", PicFamily::Pic18F, false, false, true, true, false,
                     false, false, 0xE0, 0xA9, 0x00, 0xFF, 0xA9, 0x00, "3F8F"},
        Option18Case{"HiddenSupplyBoxMeans3V3", "A", PicFamily::Pic18F, false, false, false, false,
                     false, false, false, 0xE0, 0xA9, 0x00, 0xFF, 0xA9, 0x00, "3F8F"},
        // "D" keeps the bulk erase box whatever the supply.
        Option18Case{"TypeDKeepsBulkErase", "D", PicFamily::Pic18F, false, false, true, true, false,
                     false, false, 0xF2, 0xA9, 0x00, 0xFF, 0xA9, 0x00, "3F8F"},
        Option18Case{"TypeBSetsItsBit", "B", PicFamily::Pic18F, false, false, true, false, false,
                     false, false, 0xF2, 0xA9, 0x00, 0xFF, 0xFF, 0x00, "3F8F"},
        Option18Case{"SkipBlankEepromBytes", "A", PicFamily::Pic18F, true, false, true, false,
                     false, false, false, 0xF1, 0xA9, 0x00, 0xFF, 0xFF, 0x00, "8B0F"},
        Option18Case{"PreserveDataAndLed", "A", PicFamily::Pic18F, false, false, true, false, true,
                     false, true, 0xF0, 0xA9, 0x41, 0xFF, 0xFF, 0x00, "3F8F"},
        Option18Case{"K22InFamilyK", "K22", PicFamily::Pic18K, false, false, true, false, false,
                     false, false, 0xF2, 0x62, 0x24, 0x05, 0xFF, 0x80, "3F8F"},
        Option18Case{"K80LowVoltageBootBlock", "K80", PicFamily::Pic18K, false, true, true, false,
                     false, true, false, 0xF2, 0x74, 0x36, 0x05, 0xFF, 0x80, "3F8F"},
        Option18Case{"ELowVoltage", "E", PicFamily::Pic18F, false, true, true, false, false, true,
                     false, 0xF2, 0xA9, 0x10, 0xFF, 0xFF, 0x00, "3F8F"},
        Option18Case{"BootBlockOnlyForK", "A", PicFamily::Pic18F, false, false, true, false, false,
                     true, false, 0xF0, 0xA9, 0x00, 0xFF, 0xFF, 0x00, "3F8F"}),
    [](const auto& p) { return std::string(p.param.name); });

struct DebuggerCase {
    const char* name;
    MsgResult answer;
    std::uint8_t stored;
};

class BackgroundDebugger : public ::testing::TestWithParam<DebuggerCase> {};

TEST_P(BackgroundDebugger, IsSwitchedOffOnlyOnYes) {
    SlotBuildRecord d = Pic18Device();
    d.ConfigBytes[6] = 0x05;
    ScriptedPrompter prompter;
    prompter.Expect(MsgKind::Warning, "",
                    "Background Debugger is Enabled in\rConfiguration Bytes in Hex File.\rThis "
                    "may affect your code operation\r\rDo you want to switch DEBUG Off?\r",
                    MsgButtons::YesNo, GetParam().answer);
    MemoryImage header(kHeaderImageSize);
    BuildHeader18(header, d, SlotOptions{}, prompter);
    EXPECT_TRUE(prompter.AllShown());
    EXPECT_EQ(header.GetValue(62), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Answers, BackgroundDebugger,
                         ::testing::Values(DebuggerCase{"Yes", MsgResult::Yes, 0x85},
                                           DebuggerCase{"No", MsgResult::No, 0x05}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(BuildHeader18, DatabaseTextThatIsNoHexIsRefused) {
    SlotBuildRecord d = Pic18Device();
    d.DeviceId = "12";
    ScriptedPrompter prompter;
    MemoryImage header(kHeaderImageSize);
    EXPECT_THROW(BuildHeader18(header, d, SlotOptions{}, prompter), HeaderTextError);
}

// Every row of the program mode table, and the columns it does not name.
struct ModeCase {
    const char* name;
    ProgramOperation operation;
    std::int32_t column;
    std::uint8_t code;
    SupplyBit supply;
};

class ProgramModeTable : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ProgramModeTable, GivesTheCodeAndTheBulkEraseBit) {
    const ProgramMode mode = ProgramModeFor(GetParam().operation, GetParam().column);
    EXPECT_EQ(mode.Code, GetParam().code);
    EXPECT_EQ(mode.Supply, GetParam().supply);
}

constexpr auto kAll = ProgramOperation::All;
constexpr auto kData = ProgramOperation::DataOnly;
constexpr auto kCode = ProgramOperation::CodeOnly;
INSTANTIATE_TEST_SUITE_P(Rows, ProgramModeTable,
                         ::testing::Values(ModeCase{"All0", kAll, 0, 0xDD, SupplyBit::Clear},
                                           ModeCase{"All1", kAll, 1, 0x1D, SupplyBit::Set},
                                           ModeCase{"All3", kAll, 3, 0x1D, SupplyBit::Set},
                                           ModeCase{"All2", kAll, 2, 0x8D, SupplyBit::Set},
                                           ModeCase{"All14", kAll, 14, 0x8D, SupplyBit::Set},
                                           ModeCase{"All4", kAll, 4, 0x9D, SupplyBit::Clear},
                                           ModeCase{"All12", kAll, 12, 0x9D, SupplyBit::Set},
                                           ModeCase{"All7", kAll, 7, 0x0D, SupplyBit::Set},
                                           ModeCase{"All11", kAll, 11, 0x00, SupplyBit::Keep},
                                           ModeCase{"All15", kAll, 15, 0x00, SupplyBit::Keep},
                                           ModeCase{"Data13", kData, 13, 0x18, SupplyBit::Set},
                                           ModeCase{"Data0", kData, 0, 0x18, SupplyBit::Clear},
                                           ModeCase{"Data20", kData, 20, 0x18, SupplyBit::Clear},
                                           ModeCase{"Code6", kCode, 6, 0x24, SupplyBit::Clear},
                                           ModeCase{"Code5", kCode, 5, 0x25, SupplyBit::Clear},
                                           ModeCase{"Code9", kCode, 9, 0x8D, SupplyBit::Set},
                                           ModeCase{"Code11", kCode, 11, 0x00, SupplyBit::Clear},
                                           ModeCase{"Code14", kCode, 14, 0x00, SupplyBit::Clear}),
                         [](const auto& p) { return std::string(p.param.name); });

SlotBuildRecord Pic16Device() {
    SlotBuildRecord d;
    d.Family = PicFamily::Pic16F;
    d.DeviceName = "PIC16F877A";
    d.DeviceId = "0E20";
    d.FlashSize = 16384;
    d.MatchId = 1;
    d.SupplyFlag = 1;
    d.ConfigBytes = {0x72, 0x3F, 0xA1, 0x3F, 0xB2, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0};
    d.UserId = {1, 0, 2, 0, 3, 0, 4, 0};
    return d;
}

TEST(BuildHeader16, WritesEveryByteOfAPic16Header) {
    SlotBuildRecord d = Pic16Device();
    d.Algorithm = 4;
    d.FuseCount = 4;
    d.Id14Bit = true;
    SlotOptions o;
    o.VddFirst = false;
    o.ProgramUserId = true;
    o.Operation = ProgramOperation::CodeOnly;
    o.LimitShown = false;  // a hidden limit is off, checked or not
    o.LimitChecked = true;
    MemoryImage header(kHeaderImageSize);
    BuildHeader16(header, d, o);
    const ByteMap expected{
        {43, 0x0E},
        {44, 0x20},
        // match ID, high voltage, verify off (bit 0x08), PIC16, algorithm 4 without VDD first,
        // 14-bit ID; bulk erase cleared by "Program Code Only"
        {45, 0xCF},
        {46, 0x27},  // 0x25 and "Program User ID"
        {47, 0x00},
        {48, 1},
        {49, 0},
        {50, 2},
        {51, 0},
        {52, 3},
        {53, 0},
        {54, 4},
        {55, 0},
        {56, 0x72},
        {57, 0x3F},
        {58, 0xA1},
        {59, 0x3F},  // two words for FuseCount 4
        {70, 0x04},
        {76, 0x04},
        {77, 0x00},
        {82, 0x00},
        {83, 0x00},
        {86, 0x0A},
        {94, 0x00}};
    EXPECT_EQ(Written(header), expected);
    EXPECT_EQ(d.ProgramModeCode, 0x27);
}

struct Option16Case {
    const char* name;
    std::int32_t column;
    std::int32_t fuseCount;
    bool is3VOnly;
    bool vddShown;
    bool vddChecked;
    bool ledOn;
    std::uint8_t programmerType;
    // Expected bytes 47, 60, 70, 76, 81.
    std::uint8_t b, config5, configCount, algorithm, supply;
};

class BuildHeader16Options : public ::testing::TestWithParam<Option16Case> {};

TEST_P(BuildHeader16Options, SetTheOptionBytes) {
    const auto& c = GetParam();
    SlotBuildRecord d = Pic16Device();
    d.Algorithm = c.column;
    d.FuseCount = c.fuseCount;
    d.Is3VOnly = c.is3VOnly;
    d.LowVoltageMode = 1;
    SlotOptions o;
    o.VddShown = c.vddShown;
    o.VddChecked = c.vddChecked;
    o.LedOptionBit = c.ledOn;
    o.ProgrammerType = c.programmerType;
    MemoryImage header(kHeaderImageSize);
    BuildHeader16(header, d, o);
    EXPECT_EQ(header.GetValue(47), c.b);
    EXPECT_EQ(header.GetValue(60), c.config5);
    EXPECT_EQ(header.GetValue(70), c.configCount);
    EXPECT_EQ(header.GetValue(76), c.algorithm);
    EXPECT_EQ(header.GetValue(81), c.supply);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildHeader16Options,
    ::testing::Values(
        Option16Case{"NoThirdWord", 0, 2, false, true, true, false, 3, 0x00, 0xFF, 2, 0, 0xFF},
        Option16Case{"ThirdWordCountsAsEight", 0, 6, false, true, true, false, 3, 0x00, 0xB2, 8, 0,
                     0xFF},
        Option16Case{"Column12Is5And3V3WhenChecked", 12, 2, false, true, true, false, 3, 0x30, 0xFF,
                     2, 5, 0xA9},
        Option16Case{"Column13Is4And5VWhenUnchecked", 13, 2, false, true, false, false, 3, 0x30,
                     0xFF, 2, 4, 0xFF},
        Option16Case{"Column13ThreeVoltOnly", 13, 2, true, false, false, false, 3, 0x30, 0xFF, 2, 4,
                     0xA9},
        Option16Case{"Column14Is11AndLed", 14, 2, false, true, true, false, 3, 0x01, 0xFF, 2, 11,
                     0xFF},
        Option16Case{"LedOnType3", 0, 2, false, true, true, true, 3, 0x01, 0xFF, 2, 0, 0xFF},
        Option16Case{"LedOnType2Ignored", 0, 2, false, true, true, true, 2, 0x00, 0xFF, 2, 0,
                     0xFF}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(BuildHeader16, MatchIdNeedsADeviceId) {
    SlotBuildRecord d = Pic16Device();
    d.DeviceId = "FFFF";
    MemoryImage header(kHeaderImageSize);
    BuildHeader16(header, d, SlotOptions{});
    EXPECT_EQ(header.GetValue(45) & 0x80, 0x00);
}

TEST(BuildHeaderJ, WritesEveryByteOfAPic18JHeader) {
    SlotBuildRecord d;
    d.Family = PicFamily::Pic18J;
    d.DeviceId = "4C00";
    d.DeviceType = "J94";
    d.BlockSize = 1024;
    d.BufferSize = 64;
    d.EraseCmd = "0101";
    d.FuseMask = "FFF7FFFFFFFFFFFF0102030405060708";
    d.MatchId = 1;
    d.ProgTime = 3;
    d.EraseTime = 60;
    SlotOptions o;
    o.ResetPulse = true;
    o.LedOptionBit = true;
    o.VddShown = true;  // the box does not matter: J devices run at 3.3 V
    MemoryImage header(kHeaderImageSize);
    BuildHeaderJ(header, d, o);
    const ByteMap expected{{43, 0x4C}, {44, 0x00}, {45, 0x92}, {46, 0xA9}, {47, 0x8D},
                           {57, 0xF7},  // the mask's first 8 bytes; 0xFF bytes stay as they are
                           {71, 0x04}, {72, 0x00}, {73, 0x40}, {74, 0x01}, {75, 0x01},
                           {77, 0x00}, {78, 0x03}, {79, 0x3C}, {81, 0xA9}, {82, 0x00},
                           {83, 0x00}, {86, 0x0A}, {94, 0x40}};
    EXPECT_EQ(Written(header), expected);
}

}  // namespace
}  // namespace velto::testing
