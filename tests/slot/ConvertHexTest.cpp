#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "slot/ConversionError.h"
#include "slot/ConvertHex.h"
#include "slot/SlotBuildFixture.h"

namespace velto::testing {
namespace {

using Config = std::array<std::uint8_t, 14>;

class ConvertTest : public ::testing::Test {
  protected:
    std::filesystem::path Hex(const std::string& text) { return f.WriteHex("user.hex", text); }
    ConvertedProgram Split(bool preserveData = false) { return SplitHex18(f.data, preserveData); }
    ConversionContext Context(bool preserveData = false, bool maskUnusedFuses = false) {
        return ConversionContext{f.data, f.prompter, preserveData, maskUnusedFuses};
    }
    // The PIC18 code image as the records of `text` fill it.
    static MemoryImage Code(const std::string& text) { return ImageOf(text, kCodeImageSize); }

    BuildFixture f;
    ConvertedProgram program;
};

// --- PIC18F / PIC18 K ------------------------------------------------------------------------

TEST_F(ConvertTest, Pic18FileFromTheAssemblerSplitsIntoCodeEepromConfigurationAndUserId) {
    f.Device("PIC18F4550", PicFamily::Pic18F, BuildData("pic18f4550_blink.hex"));
    program = Split();
    EXPECT_EQ(f.data.NoConfigData, 0);
    EXPECT_FALSE(f.data.ShortConfig);
    // CONFIG3L and CONFIG4H are not in the file: they stay blank.
    EXPECT_EQ(f.data.ConfigBytes, (Config{0x24, 0x0E, 0x3E, 0x1E, 0xFF, 0x81, 0x81, 0xFF, 0x0F,
                                          0xC0, 0x0F, 0xE0, 0x0F, 0x40}));
    EXPECT_EQ(f.data.UserId,
              (std::array<std::uint8_t, 8>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    ExpectSameBytes(program.Code, Code(JoinLines({":020000040000FA", ":06000000936A8A70FED72E",
                                                  ":04010000DEADBEEFC3", ":00000001FF"})));
    // The data EEPROM starts at address 0.
    ASSERT_TRUE(program.Eeprom);
    ExpectSameBytes(*program.Eeprom,
                    ImageOf(JoinLines({":040000005AA50102FA", ":00000001FF"}), 256));
    EXPECT_FALSE(program.PlacementFault);
}

TEST_F(ConvertTest, Pic18WithoutEepromRecordsHandsOnNoDataEeprom) {
    f.data.EepromSize = 256;
    f.data.HexFileName = Hex(JoinLines({HexRecord(0, {1, 2, 3, 4}), ":020000040030CA",
                                        HexRecord(0, {1, 2, 3, 4, 5, 6, 7, 8}), ":00000001FF"}))
                             .string();
    program = Split();
    EXPECT_FALSE(program.Eeprom);
    ExpectSameBytes(program.Code, Code(JoinLines({HexRecord(0, {1, 2, 3, 4}), ":00000001FF"})));
}

TEST_F(ConvertTest, Pic18ConfigurationBlockEndsAtTheUserIdMarkerWhichIsStillRead) {
    f.data.HexFileName = Hex(JoinLines({":020000040030CA", HexRecord(0, {0xA1, 0xA2}),
                                        HexRecord(2, {0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8}),
                                        ":020000040020DA", HexRecord(0, {9, 8, 7}), ":00000001FF"}))
                             .string();
    program = Split();
    EXPECT_EQ(f.data.ConfigBytes, (Config{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xFF,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(f.data.ShortConfig);
    EXPECT_EQ(f.data.UserId, (std::array<std::uint8_t, 8>{9, 8, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    ExpectSameBytes(program.Code, Code(JoinLines({":00000001FF"})));
}

// A tool may write the configuration block first, with the code's extended address record and
// the code right behind it: the block ends there, and the code is the slot's.
TEST_F(ConvertTest, Pic18ConfigurationBlockFollowedDirectlyByCodeIsRead) {
    const std::string code = HexRecord(0x10, {0xDE, 0xAD, 0xBE, 0xEF});
    f.data.HexFileName = Hex(JoinLines({":020000040030CA", HexRecord(0, {1, 2, 3, 4, 5, 6, 7, 8}),
                                        ":020000040000FA", code, ":00000001FF"}))
                             .string();
    program = Split();
    EXPECT_EQ(f.data.NoConfigData, 0);
    EXPECT_EQ(f.data.ConfigBytes,
              (Config{1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    ExpectSameBytes(program.Code, Code(JoinLines({":020000040000FA", code, ":00000001FF"})));
    EXPECT_FALSE(program.PlacementFault);
}

// A tool may write the ID locations in several records, or start past 0x200000: each byte goes
// to its own ID location, and none of them lands in the code.
TEST_F(ConvertTest, Pic18UserIdInSeveralRecordsKeepsEachByteAtItsAddress) {
    f.data.HexFileName =
        Hex(JoinLines({":020000040000FA", HexRecord(0, {0x12, 0x34}), ":020000040020DA",
                       HexRecord(2, {0x33, 0x44}), HexRecord(6, {0x77, 0x88}), ":020000040030CA",
                       HexRecord(0, {1, 2, 3, 4, 5, 6, 7, 8}), ":00000001FF"}))
            .string();
    program = Split();
    EXPECT_EQ(f.data.UserId,
              (std::array<std::uint8_t, 8>{0xFF, 0xFF, 0x33, 0x44, 0xFF, 0xFF, 0x77, 0x88}));
    ExpectSameBytes(program.Code, Code(JoinLines({HexRecord(0, {0x12, 0x34}), ":00000001FF"})));
}

// The data EEPROM is as large as the device's: a byte at its size is not silently left out.
TEST_F(ConvertTest, Pic18EepromByteAtTheDeviceSizeDoesNotFit) {
    f.data.EepromSize = 256;
    f.data.DeviceName = "PIC18F4550";
    f.data.HexFileName =
        Hex(JoinLines({":0200000400F00A", HexRecord(0x100, {0x42}), ":00000001FF"})).string();
    program = Split();
    ASSERT_TRUE(program.PlacementFault);
    EXPECT_EQ(*program.PlacementFault, "Error in " + f.data.HexFileName +
                                           ": its data EEPROM does not fit the 256 bytes of "
                                           "PIC18F4550");
}

TEST_F(ConvertTest, Pic18ShortConfigurationBlockLeavesTheHighBytesBlank) {
    f.data.HexFileName = Hex(JoinLines({":020000040030CA", HexRecord(0, {1, 2, 3, 4}),
                                        HexRecord(8, {0x11, 0x12}), ":00000001FF"}))
                             .string();
    program = Split();
    EXPECT_TRUE(f.data.ShortConfig);
    EXPECT_EQ(f.data.ConfigBytes,
              (Config{1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(ConvertTest, Pic18InAnotherHexFormatIsReadWholeAsTheCode) {
    const std::string srec = JoinLines({"S107000012345678E4", "S9030000FC"});
    f.data.HexFileName = Hex(srec).string();
    program = Split();
    EXPECT_EQ(f.data.NoConfigData, 1);
    ExpectSameBytes(program.Code, Code(srec));
    EXPECT_EQ(f.data.UserId,
              (std::array<std::uint8_t, 8>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// Text that is no hex file is told in the user's file before anything is asked; a file with
// nothing but its user ID has no code.
struct NoCodeCase {
    const char* name;
    std::string text;
    std::string failure;  // after the file's name; empty: converted
};

class Pic18FileWithoutCode : public ConvertTest,
                             public ::testing::WithParamInterface<NoCodeCase> {};

TEST_P(Pic18FileWithoutCode, IsToldInTheUsersFile) {
    f.data.HexFileName = Hex(GetParam().text).string();
    if (GetParam().failure.empty()) {
        program = Split();
        ExpectSameBytes(program.Code, Code(JoinLines({":00000001FF"})));
        return;
    }
    try {
        program = Split();
        FAIL() << "accepted";
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "Error in " + f.data.HexFileName + GetParam().failure);
    }
    EXPECT_EQ(program.Code.Size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pic18FileWithoutCode,
    ::testing::Values(NoCodeCase{"Empty", "", ": The file is empty"},
                      NoCodeCase{"Prose", "just some notes\r\n", ": Not a recognised hex format"},
                      NoCodeCase{"OnlyTheUserId",
                                 JoinLines({":020000040020DA", ":08000000112233445566778894"}),
                                 ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ConvertTest, Pic18PreserveDataMemoryHandsOnABlankDataEeprom) {
    f.Device("PIC18F4550", PicFamily::Pic18F, BuildData("pic18f4550_blink.hex"));
    program = Split(true);
    ASSERT_TRUE(program.Eeprom);
    ExpectSameBytes(*program.Eeprom, ImageOf(JoinLines({":00000001FF"}), 256));
}

// A damaged configuration or user-ID record must never become configuration bytes.
struct DamagedCase {
    const char* name;
    std::vector<std::string> lines;
};

class DamagedPic18File : public ConvertTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedPic18File, IsRefusedNamingTheFile) {
    std::string text;
    for (const std::string& line : GetParam().lines) {
        text += line + "\r\n";
    }
    f.data.HexFileName = Hex(text).string();
    try {
        program = Split();
        FAIL() << "accepted";
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "Error opening file or bad data \r" + f.data.HexFileName);
    }
    EXPECT_EQ(program.Code.Size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPic18File,
    ::testing::Values(
        DamagedCase{"ConfigChecksumWrong",
                    {":020000040030CA", ":0400000024 0E3E1E6E", ":00000001FF"}},
        DamagedCase{"ConfigChecksumOffByOne",
                    {":020000040030CA", ":04000000240E3E1E6F", ":00000001FF"}},
        DamagedCase{"ConfigNonHexDigit", {":020000040030CA", ":04000000240G3E1E6E", ":00000001FF"}},
        DamagedCase{"ConfigRecordCut", {":020000040030CA", ":04000000240E3E", ":00000001FF"}},
        DamagedCase{"ConfigRecordOfAnotherType",
                    {":020000040030CA", ":020000040001F9", ":00000001FF"}},
        DamagedCase{"UserIdChecksumWrong",
                    {":020000040020DA", ":08000000112233445566778895", ":00000001FF"}},
        DamagedCase{"UserIdLowerCaseJunk",
                    {":020000040020DA", ":08000000xx2233445566778894", ":00000001FF"}},
        DamagedCase{"ConfigMarkerIsTheLastLine", {":020000040030CA", ":04000000240E3E1E6E"}},
        DamagedCase{"UserIdMarkerIsTheLastLine", {":020000040020DA"}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(ConvertTest, Pic18UnreadableFileIsRefusedNamingTheFile) {
    f.data.HexFileName = (f.dir / "missing.hex").string();
    EXPECT_THROW(Split(), ConversionError);
}

struct MaskCase {
    const char* name;
    const char* mask;
    int count;
    Config expected;
};

class ApplyMaskCase : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ApplyMaskCase, AndsTheBytesTheTextReaches) {
    SlotBuildRecord data;
    data.ConfigBytes.fill(0xFF);
    ApplyMask(data, GetParam().mask, GetParam().count);
    EXPECT_EQ(data.ConfigBytes, GetParam().expected);
}

constexpr std::uint8_t X = 0xFF;
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyMaskCase,
    ::testing::Values(
        MaskCase{
            "EightLowBytes", "0102030405060708", 8, {1, 2, 3, 4, 5, 6, 7, 8, X, X, X, X, X, X}},
        MaskCase{
            "SixHighBytes", "0A0B0C0D0E0F", 6, {X, X, X, X, X, X, X, X, 10, 11, 12, 13, 14, 15}},
        MaskCase{
            "LowerCaseDigits", "0a0b0c0d0e0f", 6, {X, X, X, X, X, X, X, X, 10, 11, 12, 13, 14, 15}},
        MaskCase{"EmptyTextChangesNothing", "", 8, {X, X, X, X, X, X, X, X, X, X, X, X, X, X}},
        MaskCase{"ShortTextLeavesTheRest", "0102", 8, {1, 2, X, X, X, X, X, X, X, X, X, X, X, X}},
        MaskCase{"HalfAPairIsNoByte", "01020", 8, {1, 2, X, X, X, X, X, X, X, X, X, X, X, X}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(ConvertTest, WithoutConfigurationDataTheDefaultsAreLoadedAfterYes) {
    f.Device("PIC18F4550", PicFamily::Pic18F, BuildData("pic18f4550_blink.hex"));
    f.data.NoConfigData = 1;
    f.prompter.Expect(MsgKind::Warning, "File Data Warning",
                      "File does not contain Configuration Words data. Default values will be "
                      "loaded. \rContinue?",
                      MsgButtons::YesNo, MsgResult::Yes);
    EXPECT_EQ(ApplyConfigMasks(f.data, f.prompter), CommandOutcome::Done);
    EXPECT_EQ(f.data.ConfigBytes, (Config{0x00, 0x05, 0x1F, 0x1F, 0xFF, 0x83, 0x85, 0xFF, 0x0F,
                                          0xC0, 0x0F, 0xE0, 0x0F, 0x40}));
}

TEST_F(ConvertTest, WithoutConfigurationDataNoEndsTheUpload) {
    f.data.NoConfigData = 1;
    f.prompter.Expect(MsgKind::Warning, "File Data Warning",
                      "File does not contain Configuration Words data. Default values will be "
                      "loaded. \rContinue?",
                      MsgButtons::YesNo, MsgResult::No);
    EXPECT_EQ(ApplyConfigMasks(f.data, f.prompter), CommandOutcome::Declined);
}

TEST_F(ConvertTest, ShortConfigurationTakesTheHighBytesFromTheDefaultsNotTheLockMask) {
    f.data.ConfigBytes.fill(0xFF);
    f.data.FuseMask = "";
    f.data.LockMask = "000000000000";
    f.data.LockDefaults = "0102030405FF";
    f.data.ShortConfig = true;
    EXPECT_EQ(ApplyConfigMasks(f.data, f.prompter), CommandOutcome::Done);
    EXPECT_EQ(f.data.ConfigBytes, (Config{X, X, X, X, X, X, X, X, 1, 2, 3, 4, 5, 0xFF}));
}

// --- PIC16F / PIC12F ------------------------------------------------------------------------

TEST_F(ConvertTest, Pic16FileFromTheAssemblerGivesCodeEepromConfigurationAndIds) {
    f.Device("PIC16F877A", PicFamily::Pic16F, BuildData("pic16f877a_blink.hex"));
    ASSERT_EQ(ConvertPic16(Context(), program), CommandOutcome::Done);
    const MemoryImage& code = program.Code;
    EXPECT_EQ(code.Size(), 16384u);
    EXPECT_EQ(Bytes(code, 0, 14),
              (std::vector<std::uint8_t>{0x83, 0x16, 0x86, 0x01, 0x83, 0x12, 0x55, 0x30, 0x86, 0x00,
                                         0x03, 0x28, 0xFF, 0x3F}));
    EXPECT_EQ(Bytes(code, 16382, 2), (std::vector<std::uint8_t>{0xFF, 0x3F}));
    EXPECT_EQ(f.data.ConfigBytes,
              (Config{0x72, 0x3F, 0xFF, 0x3F, 0xFF, 0x3F, X, X, X, X, X, X, X, X}));
    EXPECT_EQ(f.data.UserId, (std::array<std::uint8_t, 8>{1, 0, 2, 0, 3, 0, 4, 0}));
    ASSERT_TRUE(program.Eeprom);
    EXPECT_EQ(Bytes(*program.Eeprom, 0, 4), (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0xFF}));
}

TEST_F(ConvertTest, Pic16BlankWordsBecome3FFFButAWordOf00FFStays) {
    f.Device("PIC16F877A", PicFamily::Pic16F,
             Hex(JoinLines({HexRecord(0, {0xFF, 0x00, 0xFF, 0xFF, 0x12, 0x34}), ":00000001FF"})));
    ASSERT_EQ(ConvertPic16(Context(), program), CommandOutcome::Done);
    EXPECT_EQ(Bytes(program.Code, 0, 8),
              (std::vector<std::uint8_t>{0xFF, 0x00, 0xFF, 0x3F, 0x12, 0x34, 0xFF, 0x3F}));
}

struct Pic16EepromCase {
    const char* name;
    std::int32_t eepromSize;
    bool eepromRecord;
    bool preserveData;
    std::vector<std::uint8_t> firstBytes;  // of the data EEPROM, when one is handed on
};

class Pic16Eeprom : public ConvertTest, public ::testing::WithParamInterface<Pic16EepromCase> {};

TEST_P(Pic16Eeprom, IsHandedOnOnlyForDataOrPreservedMemory) {
    const auto& c = GetParam();
    std::vector<std::string> lines{HexRecord(0, {0x12, 0x34})};
    if (c.eepromRecord) {
        lines.push_back(HexRecord(0x4200, {0x55, 0x00, 0x66, 0x00}));
    }
    std::string text;
    for (const auto& line : lines) {
        text += line + "\r\n";
    }
    f.Device("PIC16F877A", PicFamily::Pic16F, Hex(text + ":00000001FF\r\n"));
    f.data.EepromSize = c.eepromSize;
    ASSERT_EQ(ConvertPic16(Context(c.preserveData), program), CommandOutcome::Done);
    EXPECT_EQ(program.Eeprom.has_value(), !c.firstBytes.empty());
    if (program.Eeprom && !c.firstBytes.empty()) {
        EXPECT_EQ(program.Eeprom->Size(), static_cast<std::uint32_t>(c.eepromSize));
        EXPECT_EQ(Bytes(*program.Eeprom, 0, 3), c.firstBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pic16Eeprom,
    ::testing::Values(
        Pic16EepromCase{"DataIsHandedOn", 64, true, false, {0x55, 0x66, 0xFF}},
        Pic16EepromCase{"OnlyBlankMeansNone", 64, false, false, {}},
        Pic16EepromCase{"PreservedBlankGetsItsMark", 64, false, true, {0xAA, 0xFF, 0xFF}},
        Pic16EepromCase{
            "PreservedDataGetsItsMarkInTheFirstByte", 64, true, true, {0xAA, 0x66, 0xFF}},
        Pic16EepromCase{"DeviceWithoutEepromIgnoresTheRecords", 0, true, false, {}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(ConvertTest, Pic16CodeBeyondTheDeviceIsRefused) {
    f.Device("PIC16F877A", PicFamily::Pic16F,
             Hex(JoinLines({HexRecord(0x3000, {0x12, 0x34}), ":00000001FF"})));
    f.data.FlashSize = 0x2000;
    f.prompter.Expect(MsgKind::Warning, "File Size Warning",
                      "Code size is greater than Device code size\rQuitting", MsgButtons::Ok,
                      MsgResult::Ok);
    EXPECT_EQ(ConvertPic16(Context(), program), CommandOutcome::Failed);
    EXPECT_EQ(program.Code.Size(), 0u);
}

TEST_F(ConvertTest, Pic16BaselineDeviceSkipsTheSizeCheckAndReadsItsOwnConfigurationPlaces) {
    // An earlier conversion's bytes must not reach this slot.
    f.data.ConfigBytes.fill(0x00);
    f.data.UserId.fill(0x00);
    f.Device("PIC16F54", PicFamily::Pic16F,
             Hex(JoinLines({HexRecord(0x0800, {0x12, 0x34}),
                            HexRecord(0x1000, {0x01, 0xF0, 0x02, 0xF0, 0x03, 0xF0, 0x04, 0xF0}),
                            HexRecord(0x1FFE, {0xEA, 0x0F}), ":00000001FF"})));
    ASSERT_EQ(ConvertPic16(Context(), program), CommandOutcome::Done);
    EXPECT_EQ(f.data.ConfigBytes, (Config{0xEA, X, X, X, X, X, X, X, X, X, X, X, X, X}));
    EXPECT_EQ(f.data.UserId, (std::array<std::uint8_t, 8>{1, 2, 3, 4, X, X, X, X}));
}

TEST_F(ConvertTest, Pic16Column12ReadsTheHighConfigurationArea) {
    f.Device("PIC16F877A", PicFamily::Pic16F,
             Hex(JoinLines({":020000040001F9", HexRecord(0x0000, {1, 2, 3, 4, 5, 6, 7, 8}),
                            HexRecord(0x000E, {0xA1, 0xFF, 0xA2, 0xFF, 0xA3, 0xFF}),
                            HexRecord(0xE000, {0x77, 0x00}), ":00000001FF"})));
    f.data.Algorithm = 12;
    ASSERT_EQ(ConvertPic16(Context(), program), CommandOutcome::Done);
    EXPECT_EQ(f.data.UserId, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(f.data.ConfigBytes,
              (Config{0xA1, 0xFF, 0xA2, 0x3F, 0xA3, 0x3F, X, X, X, X, X, X, X, X}));
    ASSERT_TRUE(program.Eeprom);
    EXPECT_EQ(Bytes(*program.Eeprom, 0, 2), (std::vector<std::uint8_t>{0x77, 0xFF}));
}

TEST_F(ConvertTest, Pic16UnknownFormatIsRefused) {
    f.Device("PIC16F877A", PicFamily::Pic16F, Hex("this is no hex file\r\n"));
    f.prompter.Expect(MsgKind::Warning, "File Format Warning",
                      "Error in Hex file - bad format for PIC16 Devices\rQuitting", MsgButtons::Ok,
                      MsgResult::Ok);
    EXPECT_EQ(ConvertPic16(Context(), program), CommandOutcome::Failed);
}

TEST_F(ConvertTest, Pic16MissingFileShowsTheLoadError) {
    f.Device("PIC16F877A", PicFamily::Pic16F, f.dir / "gone.hex");
    f.prompter.Expect(MsgKind::Error, "File Load Error",
                      "Cannot open " + f.data.HexFileName + ": No such file or directory",
                      MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(ConvertPic16(Context(), program), CommandOutcome::Failed);
}

// --- PIC18 J ---------------------------------------------------------------------------------

TEST_F(ConvertTest, Pic18JMasksTheLastEightCodeBytes) {
    f.Device(
        "PIC18F46J50", PicFamily::Pic18J,
        Hex(JoinLines(
            {":020000040000FA", HexRecord(0, {0x12}), ":020000040000FA", ":020000040000FA",
             HexRecord(0xFFF8, {0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), ":00000001FF"})));
    ASSERT_EQ(ConvertJ(Context(), program), CommandOutcome::Done);
    EXPECT_EQ(f.data.FuseMask, "FFF7FFFFFFFFFFFF");
    const MemoryImage& image = program.Code;
    EXPECT_EQ(Bytes(image, 0xFFF8, 8),
              (std::vector<std::uint8_t>{0xA0, 0xF7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(image.GetValue(0), 0x12);
}

TEST_F(ConvertTest, Pic18JUsesTheDatabaseMaskWhenUnusedFusesAreMasked) {
    f.Device("PIC18F46J50", PicFamily::Pic18J,
             Hex(JoinLines({HexRecord(0, {0x12}), ":00000001FF"})));
    f.data.FuseMask = "0F0F0F0F0F0F0F0F";
    ASSERT_EQ(ConvertJ(Context(false, true), program), CommandOutcome::Done);
    EXPECT_EQ(f.data.FuseMask, "0F0F0F0F0F0F0F0F");
    const MemoryImage& image = program.Code;
    EXPECT_EQ(Bytes(image, 0xFFF8, 8),
              (std::vector<std::uint8_t>{0x8F, 0x07, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}));
}

TEST_F(ConvertTest, Pic18J94UsesASixteenByteMask) {
    f.Device("PIC18F46J50", PicFamily::Pic18J,
             Hex(JoinLines({HexRecord(0, {0x12}), ":00000001FF"})));
    f.data.DeviceType = "J94";
    ASSERT_EQ(ConvertJ(Context(), program), CommandOutcome::Done);
    EXPECT_EQ(f.data.FuseMask, "FFF7FFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    const MemoryImage& image = program.Code;
    EXPECT_EQ(image.GetValue(0xFFF0), 0xFF);
    EXPECT_EQ(image.GetValue(0xFFF1), 0xF7);
}

TEST_F(ConvertTest, Pic18JTooLargeDeclinedStillConvertsTheCode) {
    f.Device("PIC18F46J50", PicFamily::Pic18J,
             Hex(JoinLines({HexRecord(0x0000, {0x12}), ":020000040001F9", HexRecord(0x0000, {0x34}),
                            ":00000001FF"})));
    f.prompter.Expect(MsgKind::Warning, "File Size Warning",
                      "Code Size is larger than device size - Continue?", MsgButtons::YesNo,
                      MsgResult::No);
    EXPECT_EQ(ConvertJ(Context(), program), CommandOutcome::Declined);
    EXPECT_EQ(program.Code.Size(), 0x20000u);
    EXPECT_EQ(program.Code.GetValue(0), 0x12);
}

TEST_F(ConvertTest, Pic18JUnknownFormatIsRefused) {
    f.Device("PIC18F46J50", PicFamily::Pic18J, Hex("nothing\r\n"));
    f.prompter.Expect(MsgKind::Warning, "File Warning",
                      "Bad File Data\r" + f.data.HexFileName + "\rQuitting", MsgButtons::Ok,
                      MsgResult::Ok);
    EXPECT_EQ(ConvertJ(Context(), program), CommandOutcome::Failed);
}

}  // namespace
}  // namespace velto::testing
