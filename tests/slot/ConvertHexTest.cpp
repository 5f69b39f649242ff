#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "slot/ConvertHex.h"
#include "slot/SlotBuildFixture.h"

namespace velto::testing {
namespace {

using Config = std::array<std::uint8_t, 14>;

class ConvertTest : public ::testing::Test {
  protected:
    std::filesystem::path Hex(const std::string& text) { return f.WriteHex("user.hex", text); }
    void Split(bool dataSave = false) {
        std::filesystem::create_directories(f.settings);
        SplitHex18(f.data, f.settings, dataSave);
    }
    ConversionContext Context(bool dataSave = false, bool MaskUnusedFusesCheck = false) {
        std::filesystem::create_directories(f.settings);
        return ConversionContext{f.data, f.settings, f.prompter, dataSave, MaskUnusedFusesCheck};
    }
    std::string WorkFile(const char* name) { return ReadTextFile(f.settings / name); }
    bool WorkFileExists(const char* name) { return std::filesystem::exists(f.settings / name); }

    BuildFixture f;
};

// --- PIC18F / PIC18 K ------------------------------------------------------------------------

TEST_F(ConvertTest, Pic18FileFromTheAssemblerSplitsIntoCodeEepromConfigurationAndUserId) {
    f.Device("PIC18F4550", 0, BuildData("pic18f4550_blink.hex"));
    Split();
    EXPECT_EQ(f.data.NoConfigData, 0);
    EXPECT_FALSE(f.data.ShortConfig);
    // CONFIG3L and CONFIG4H are not in the file: they stay blank.
    EXPECT_EQ(f.data.ConfigBytes, (Config{0x24, 0x0E, 0x3E, 0x1E, 0xFF, 0x81, 0x81, 0xFF, 0x0F,
                                          0xC0, 0x0F, 0xE0, 0x0F, 0x40}));
    EXPECT_EQ(f.data.UserId,
              (std::array<std::uint8_t, 8>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    EXPECT_EQ(WorkFile(kFlashWorkFile), JoinLines({":020000040000FA", ":06000000936A8A70FED72E",
                                                   ":04010000DEADBEEFC3", ":00000001FF"}));
    // The data EEPROM starts at address 0.
    EXPECT_EQ(WorkFile(kEepromWorkFile), JoinLines({":040000005AA50102FA", ":00000001FF"}));
    EXPECT_EQ(f.data.EepromFileName, "zq_eeprom.hex");
}

TEST_F(ConvertTest, Pic18WithoutEepromRecordsWritesNoEepromFile) {
    f.data.EepromFileName = "zq_eeprom.hex";
    f.data.HexFileName = Hex(JoinLines({HexRecord(0, {1, 2, 3, 4}), ":020000040030CA",
                                        HexRecord(0, {1, 2, 3, 4, 5, 6, 7, 8}), ":00000001FF"}))
                             .string();
    Split();
    EXPECT_EQ(f.data.EepromFileName, "");
    EXPECT_FALSE(WorkFileExists(kEepromWorkFile));
    EXPECT_EQ(WorkFile(kFlashWorkFile), JoinLines({HexRecord(0, {1, 2, 3, 4}), ":00000001FF"}));
}

TEST_F(ConvertTest, Pic18ConfigurationBlockEndsAtTheUserIdMarkerWhichIsStillRead) {
    f.data.HexFileName = Hex(JoinLines({":020000040030CA", HexRecord(0, {0xA1, 0xA2}),
                                        HexRecord(2, {0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8}),
                                        ":020000040020DA", HexRecord(0, {9, 8, 7}), ":00000001FF"}))
                             .string();
    Split();
    EXPECT_EQ(f.data.ConfigBytes, (Config{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xFF,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(f.data.ShortConfig);
    EXPECT_EQ(f.data.UserId, (std::array<std::uint8_t, 8>{9, 8, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(WorkFile(kFlashWorkFile), JoinLines({":00000001FF"}));
}

TEST_F(ConvertTest, Pic18ShortConfigurationBlockLeavesTheHighBytesBlank) {
    f.data.HexFileName = Hex(JoinLines({":020000040030CA", HexRecord(0, {1, 2, 3, 4}),
                                        HexRecord(8, {0x11, 0x12}), ":00000001FF"}))
                             .string();
    Split();
    EXPECT_TRUE(f.data.ShortConfig);
    EXPECT_EQ(f.data.ConfigBytes,
              (Config{1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(ConvertTest, Pic18InAnotherHexFormatIsKeptWholeAsTheFlashFile) {
    const std::string srec = JoinLines({"S107000012345678E4", "S9030000FC"});
    f.data.HexFileName = Hex(srec).string();
    Split();
    EXPECT_EQ(f.data.NoConfigData, 1);
    EXPECT_EQ(WorkFile(kFlashWorkFile), srec);
    EXPECT_EQ(f.data.UserId,
              (std::array<std::uint8_t, 8>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// Text that is no hex file is told in the user's file, not in the working file it would fail
// in; a file with nothing but its user ID has no code.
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
        Split();
        EXPECT_EQ(WorkFile(kFlashWorkFile), JoinLines({":00000001FF"}));
        return;
    }
    try {
        Split();
        FAIL() << "accepted";
    } catch (const ProgrammerError& e) {
        EXPECT_EQ(std::string(e.what()), "Error in " + f.data.HexFileName + GetParam().failure);
    }
    EXPECT_FALSE(WorkFileExists(kFlashWorkFile));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pic18FileWithoutCode,
    ::testing::Values(NoCodeCase{"Empty", "", ": The file is empty"},
                      NoCodeCase{"Prose", "just some notes\r\n", ": Not a recognised hex format"},
                      NoCodeCase{"OnlyTheUserId",
                                 JoinLines({":020000040020DA", ":08000000112233445566778894"}),
                                 ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ConvertTest, Pic18PreserveDataMemoryWritesABlankEepromFile) {
    f.Device("PIC18F4550", 0, BuildData("pic18f4550_blink.hex"));
    Split(true);
    EXPECT_EQ(WorkFile(kEepromWorkFile), JoinLines({":00000001FF"}));
    EXPECT_EQ(f.data.EepromFileName, "zq_eeprom.hex");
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
        Split();
        FAIL() << "accepted";
    } catch (const ProgrammerError& e) {
        EXPECT_EQ(std::string(e.what()), "Error opening file or bad data \r" + f.data.HexFileName);
    }
    EXPECT_FALSE(WorkFileExists(kFlashWorkFile));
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
    EXPECT_THROW(Split(), ProgrammerError);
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
    f.Device("PIC18F4550", 0, BuildData("pic18f4550_blink.hex"));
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
    f.Device("PIC16F877A", 1, BuildData("pic16f877a_blink.hex"));
    ASSERT_EQ(ConvertPic16(Context()), CommandOutcome::Done);
    const MemoryImage code = LoadImage(f.settings / kFlashWorkFile, 16384);
    EXPECT_EQ(Bytes(code, 0, 14),
              (std::vector<std::uint8_t>{0x83, 0x16, 0x86, 0x01, 0x83, 0x12, 0x55, 0x30, 0x86, 0x00,
                                         0x03, 0x28, 0xFF, 0x3F}));
    EXPECT_EQ(Bytes(code, 16382, 2), (std::vector<std::uint8_t>{0xFF, 0x3F}));
    EXPECT_EQ(f.data.ConfigBytes,
              (Config{0x72, 0x3F, 0xFF, 0x3F, 0xFF, 0x3F, X, X, X, X, X, X, X, X}));
    EXPECT_EQ(f.data.UserId, (std::array<std::uint8_t, 8>{1, 0, 2, 0, 3, 0, 4, 0}));
    EXPECT_EQ(f.data.EepromFileName, "zq_eeprom.hex");
    const MemoryImage eeprom = LoadImage(f.settings / kEepromWorkFile, 256);
    EXPECT_EQ(Bytes(eeprom, 0, 4), (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0xFF}));
}

TEST_F(ConvertTest, Pic16BlankWordsBecome3FFFButAWordOf00FFStays) {
    f.Device("PIC16F877A", 1,
             Hex(JoinLines({HexRecord(0, {0xFF, 0x00, 0xFF, 0xFF, 0x12, 0x34}), ":00000001FF"})));
    ASSERT_EQ(ConvertPic16(Context()), CommandOutcome::Done);
    const MemoryImage code = LoadImage(f.settings / kFlashWorkFile, 16384);
    EXPECT_EQ(Bytes(code, 0, 8),
              (std::vector<std::uint8_t>{0xFF, 0x00, 0xFF, 0x3F, 0x12, 0x34, 0xFF, 0x3F}));
}

struct Pic16EepromCase {
    const char* name;
    std::int32_t eepromSize;
    bool eepromRecord;
    bool dataSave;
    const char* fileName;                  // EepromFileName afterwards
    std::vector<std::uint8_t> firstBytes;  // of the EEPROM file, when one is written
};

class Pic16Eeprom : public ConvertTest, public ::testing::WithParamInterface<Pic16EepromCase> {};

TEST_P(Pic16Eeprom, FileIsWrittenOnlyForDataOrPreservedMemory) {
    const auto& c = GetParam();
    std::vector<std::string> lines{HexRecord(0, {0x12, 0x34})};
    if (c.eepromRecord) {
        lines.push_back(HexRecord(0x4200, {0x55, 0x00, 0x66, 0x00}));
    }
    std::string text;
    for (const auto& line : lines) {
        text += line + "\r\n";
    }
    f.Device("PIC16F877A", 1, Hex(text + ":00000001FF\r\n"));
    f.data.EepromSize = c.eepromSize;
    ASSERT_EQ(ConvertPic16(Context(c.dataSave)), CommandOutcome::Done);
    EXPECT_EQ(f.data.EepromFileName, c.fileName);
    EXPECT_EQ(WorkFileExists(kEepromWorkFile), !c.firstBytes.empty());
    if (!c.firstBytes.empty()) {
        const MemoryImage eeprom = LoadImage(f.settings / kEepromWorkFile, 64);
        EXPECT_EQ(Bytes(eeprom, 0, 3), c.firstBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pic16Eeprom,
    ::testing::Values(
        Pic16EepromCase{"DataIsWritten", 64, true, false, "zq_eeprom.hex", {0x55, 0x66, 0xFF}},
        Pic16EepromCase{"OnlyBlankMeansNoFile", 64, false, false, "", {}},
        Pic16EepromCase{
            "PreservedBlankGetsItsMark", 64, false, true, "zq_eeprom.hex", {0xAA, 0xFF, 0xFF}},
        Pic16EepromCase{"PreservedDataGetsItsMarkInTheFirstByte",
                        64,
                        true,
                        true,
                        "zq_eeprom.hex",
                        {0xAA, 0x66, 0xFF}},
        Pic16EepromCase{"DeviceWithoutEepromIgnoresTheRecords", 0, true, false, "", {}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(ConvertTest, Pic16CodeBeyondTheDeviceIsRefused) {
    f.Device("PIC16F877A", 1, Hex(JoinLines({HexRecord(0x3000, {0x12, 0x34}), ":00000001FF"})));
    f.data.FlashSize = 0x2000;
    f.prompter.Expect(MsgKind::Warning, "File Size Warning",
                      "Code size is greater than Device code size\rQuitting", MsgButtons::Ok,
                      MsgResult::Ok);
    EXPECT_EQ(ConvertPic16(Context()), CommandOutcome::Failed);
    EXPECT_FALSE(WorkFileExists(kFlashWorkFile));
}

TEST_F(ConvertTest, Pic16BaselineDeviceSkipsTheSizeCheckAndReadsItsOwnConfigurationPlaces) {
    // An earlier conversion's bytes must not reach this slot.
    f.data.ConfigBytes.fill(0x00);
    f.data.UserId.fill(0x00);
    f.Device("PIC16F54", 1,
             Hex(JoinLines({HexRecord(0x0800, {0x12, 0x34}),
                            HexRecord(0x1000, {0x01, 0xF0, 0x02, 0xF0, 0x03, 0xF0, 0x04, 0xF0}),
                            HexRecord(0x1FFE, {0xEA, 0x0F}), ":00000001FF"})));
    ASSERT_EQ(ConvertPic16(Context()), CommandOutcome::Done);
    EXPECT_EQ(f.data.ConfigBytes, (Config{0xEA, X, X, X, X, X, X, X, X, X, X, X, X, X}));
    EXPECT_EQ(f.data.UserId, (std::array<std::uint8_t, 8>{1, 2, 3, 4, X, X, X, X}));
}

TEST_F(ConvertTest, Pic16Column12ReadsTheHighConfigurationArea) {
    f.Device("PIC16F877A", 1,
             Hex(JoinLines({":020000040001F9", HexRecord(0x0000, {1, 2, 3, 4, 5, 6, 7, 8}),
                            HexRecord(0x000E, {0xA1, 0xFF, 0xA2, 0xFF, 0xA3, 0xFF}),
                            HexRecord(0xE000, {0x77, 0x00}), ":00000001FF"})));
    f.data.Algorithm = 12;
    ASSERT_EQ(ConvertPic16(Context()), CommandOutcome::Done);
    EXPECT_EQ(f.data.UserId, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(f.data.ConfigBytes,
              (Config{0xA1, 0xFF, 0xA2, 0x3F, 0xA3, 0x3F, X, X, X, X, X, X, X, X}));
    EXPECT_EQ(Bytes(LoadImage(f.settings / kEepromWorkFile, 256), 0, 2),
              (std::vector<std::uint8_t>{0x77, 0xFF}));
}

TEST_F(ConvertTest, Pic16UnknownFormatIsRefused) {
    f.Device("PIC16F877A", 1, Hex("this is no hex file\r\n"));
    f.prompter.Expect(MsgKind::Warning, "File Format Warning",
                      "Error in Hex file - bad format for PIC16 Devices\rQuitting", MsgButtons::Ok,
                      MsgResult::Ok);
    EXPECT_EQ(ConvertPic16(Context()), CommandOutcome::Failed);
}

TEST_F(ConvertTest, Pic16MissingFileShowsTheLoadError) {
    f.Device("PIC16F877A", 1, f.dir / "gone.hex");
    f.prompter.Expect(MsgKind::Error, "File Load Error",
                      "Cannot open " + f.data.HexFileName + ": No such file or directory",
                      MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(ConvertPic16(Context()), CommandOutcome::Failed);
}

// --- PIC18 J ---------------------------------------------------------------------------------

TEST_F(ConvertTest, Pic18JMasksTheLastEightCodeBytes) {
    f.Device(
        "PIC18F46J50", 2,
        Hex(JoinLines(
            {":020000040000FA", HexRecord(0, {0x12}), ":020000040000FA", ":020000040000FA",
             HexRecord(0xFFF8, {0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), ":00000001FF"})));
    ASSERT_EQ(ConvertJ(Context()), CommandOutcome::Done);
    EXPECT_EQ(f.data.FuseMask, "FFF7FFFFFFFFFFFF");
    const MemoryImage image = LoadImage(f.settings / kFlashWorkFile, 0x20000);
    EXPECT_EQ(Bytes(image, 0xFFF8, 8),
              (std::vector<std::uint8_t>{0xA0, 0xF7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(image.GetValue(0), 0x12);
}

TEST_F(ConvertTest, Pic18JUsesTheDatabaseMaskWhenUnusedFusesAreMasked) {
    f.Device("PIC18F46J50", 2, Hex(JoinLines({HexRecord(0, {0x12}), ":00000001FF"})));
    f.data.FuseMask = "0F0F0F0F0F0F0F0F";
    ASSERT_EQ(ConvertJ(Context(false, true)), CommandOutcome::Done);
    EXPECT_EQ(f.data.FuseMask, "0F0F0F0F0F0F0F0F");
    const MemoryImage image = LoadImage(f.settings / kFlashWorkFile, 0x20000);
    EXPECT_EQ(Bytes(image, 0xFFF8, 8),
              (std::vector<std::uint8_t>{0x8F, 0x07, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}));
}

TEST_F(ConvertTest, Pic18J94UsesASixteenByteMask) {
    f.Device("PIC18F46J50", 2, Hex(JoinLines({HexRecord(0, {0x12}), ":00000001FF"})));
    f.data.DeviceType = "J94";
    ASSERT_EQ(ConvertJ(Context()), CommandOutcome::Done);
    EXPECT_EQ(f.data.FuseMask, "FFF7FFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    const MemoryImage image = LoadImage(f.settings / kFlashWorkFile, 0x20000);
    EXPECT_EQ(image.GetValue(0xFFF0), 0xFF);
    EXPECT_EQ(image.GetValue(0xFFF1), 0xF7);
}

TEST_F(ConvertTest, Pic18JTooLargeDeclinedStillWritesTheFile) {
    f.Device("PIC18F46J50", 2,
             Hex(JoinLines({HexRecord(0x0000, {0x12}), ":020000040001F9", HexRecord(0x0000, {0x34}),
                            ":00000001FF"})));
    f.prompter.Expect(MsgKind::Warning, "File Size Warning",
                      "Code Size is larger than device size - Continue?", MsgButtons::YesNo,
                      MsgResult::No);
    EXPECT_EQ(ConvertJ(Context()), CommandOutcome::Declined);
    EXPECT_TRUE(WorkFileExists(kFlashWorkFile));
}

TEST_F(ConvertTest, Pic18JUnknownFormatIsRefused) {
    f.Device("PIC18F46J50", 2, Hex("nothing\r\n"));
    f.prompter.Expect(MsgKind::Warning, "File Warning",
                      "Bad File Data\r" + f.data.HexFileName + "\rQuitting", MsgButtons::Ok,
                      MsgResult::Ok);
    EXPECT_EQ(ConvertJ(Context()), CommandOutcome::Failed);
}

}  // namespace
}  // namespace velto::testing
