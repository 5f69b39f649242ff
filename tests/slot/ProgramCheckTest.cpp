#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hex/HexFile.h"
#include "slot/DeviceDatabase.h"
#include "slot/ProgramCheck.h"
#include "slot/ProgramCheckText.h"
#include "slot/ProgramChecksum.h"
#include "slot/SlotBuildFixture.h"
#include "slot/UploadDevice.h"
#include "store/AtomicFile.h"

namespace velto::testing {
namespace {

// The database shipped with the program, and devices it does not hold: two baseline devices
// and a mid-range one without data EEPROM.
std::filesystem::path CheckDatabase(const std::filesystem::path& folder) {
    const std::string shipped = ReadFileText(
        std::filesystem::path(VELTO_TEST_DATA) / ".." / ".." / "data" / "DEVICES.INI", 1 << 20);
    const auto path = folder / "devices.ini";
    WriteTextFile(path, shipped +
                            "\r\n[PIC16F54]\r\nFlashSize=1024\r\nColumn=3\r\nFuses=0F00\r\n"
                            "[PIC16F57]\r\nFlashSize=4096\r\nColumn=3\r\nFuses=0F00\r\n"
                            "[PIC16F716]\r\nFlashSize=4096\r\nEEPROMSIZE=0\r\nColumn=5\r\n"
                            "FuseCount=2\r\nFuses=CF20\r\n");
    return path;
}

std::filesystem::path Fixture(const std::string& name) {
    const std::filesystem::path data(VELTO_TEST_DATA);
    return std::filesystem::exists(data / "check" / name) ? data / "check" / name
                                                          : data / "slot" / name;
}

struct Expected {
    CheckFindingKind kind;
    CheckSeverity severity;
    std::uint32_t address;
};

bool operator==(const Expected& e, const CheckFinding& f) {
    return e.kind == f.Kind && e.severity == f.Severity && e.address == f.Address;
}

struct CheckCase {
    const char* name;
    const char* hex;
    const char* device;
    std::vector<Expected> findings;  // in the order told: what refuses the slot first
};

class CheckFixture : public ::testing::Test {
  protected:
    ProgramCheck Check(const std::string& hex, const std::string& device) {
        const DeviceDatabase database = DeviceDatabase::FromFile(CheckDatabase(dir.Path()));
        const auto chosen = ChooseDevice(database.SectionNames(), device);
        EXPECT_TRUE(chosen) << device;
        SlotBuildRecord data;
        data.Family = chosen->Family;
        const auto fault = ReadDeviceFrom(database, chosen->Device, data);
        EXPECT_FALSE(fault) << *fault;
        return CheckProgramFile(Fixture(hex), data);
    }
    TempDir dir;
};

class CheckAgainstDevice : public CheckFixture, public ::testing::WithParamInterface<CheckCase> {};

std::string Told(const ProgramCheck& check) {
    std::string text;
    for (const std::string& line : FindingLines(check)) {
        text += line + "\n";
    }
    return text;
}

TEST_P(CheckAgainstDevice, FindsWhatDoesNotFit) {
    const CheckCase& c = GetParam();
    const ProgramCheck check = Check(c.hex, c.device);
    ASSERT_EQ(check.Findings.size(), c.findings.size()) << Told(check);
    for (std::size_t i = 0; i < c.findings.size(); ++i) {
        EXPECT_TRUE(c.findings[i] == check.Findings[i])
            << "finding " << i << ": " << check.Findings[i].Text << " at 0x" << std::hex
            << check.Findings[i].Address;
    }
}

using K = CheckFindingKind;
constexpr CheckSeverity R = CheckSeverity::Refused;
constexpr CheckSeverity W = CheckSeverity::Warning;

// Every family's own programs, which must build as before: nothing to tell.
INSTANTIATE_TEST_SUITE_P(
    Clean, CheckAgainstDevice,
    ::testing::Values(CheckCase{"Pic18F", "pic18f4550_blink.hex", "PIC18F4550", {}},
                      CheckCase{"Pic18K", "pic18f46k22_blink.hex", "PIC18F46K22", {}},
                      CheckCase{"Pic18KLarge", "pic18f46k22_big.hex", "PIC18F46K22", {}},
                      CheckCase{"Pic18J", "pic18f46j50_blink.hex", "PIC18F46J50", {}},
                      CheckCase{"Pic18JLarge", "pic18f27j53_big.hex", "PIC18F27J53", {}},
                      CheckCase{"MidRange", "pic16f877a_blink.hex", "PIC16F877A", {}},
                      CheckCase{
                          "MidRangeEepromByte64", "pic16f877a_eeprom64.hex", "PIC16F877A", {}},
                      CheckCase{"MidRangeTwoWords", "pic16f88_blink.hex", "PIC16F88", {}},
                      CheckCase{"MidRange690", "pic16f690_blink.hex", "PIC16F690", {}},
                      CheckCase{"Pic12ConfigDirectives", "pic12f629_blink.hex", "PIC12F629", {}},
                      CheckCase{"Pic12HeaderConstants", "pic12f629_oldconfig.hex", "PIC12F629", {}},
                      CheckCase{"Enhanced", "pic16f1827_blink.hex", "PIC16F1827", {}},
                      CheckCase{"EnhancedLarge", "pic16f1938_big.hex", "PIC16F1938", {}},
                      CheckCase{"Baseline", "pic16f54_blink.hex", "PIC16F54", {}},
                      // Every copy of its code protection bit clear: protected, not mixed.
                      CheckCase{"MidRangeProtected", "pic16f84a_protected.hex", "PIC16F84A", {}},
                      CheckCase{"BaselineWithIdLocations", "pic16f57_big.hex", "PIC16F57", {}}),
    [](const auto& p) { return std::string(p.param.name); });

// A program for one device given to another, and files that hold what no slot carries.
INSTANTIATE_TEST_SUITE_P(
    Findings, CheckAgainstDevice,
    ::testing::Values(
        // Code beyond program memory, on each core.
        CheckCase{"Pic18CodeAndEepromBeyondTheDevice",
                  "pic18f46k22_big.hex",
                  "PIC18F4550",
                  {{K::CodeBeyondProgramMemory, R, 0x8000},
                   {K::EepromBeyondSize, R, 0xF00200},
                   {K::ConfigurationUnimplementedBits, W, 0x300001},
                   {K::ConfigurationUnimplementedBits, W, 0x300003},
                   {K::ConfigurationUnimplementedBits, W, 0x300005}}},
        CheckCase{"Pic18JCodeBeyondTheDevice",
                  "pic18f27j53_big.hex",
                  "PIC18F46J50",
                  {{K::CodeBeyondProgramMemory, R, 0x10000}, {K::ConfigurationMissing, W, 0xFFF8}}},
        CheckCase{"EnhancedCodeBeyondTheDevice",
                  "pic16f1938_big.hex",
                  "PIC16F1827",
                  {{K::CodeBeyondProgramMemory, R, 0x1000},
                   {K::ConfigurationUnimplementedBits, W, 0x8008}}},
        CheckCase{"BaselineCodeBeyondTheDevice",
                  "pic16f57_big.hex",
                  "PIC16F54",
                  {{K::CodeBeyondProgramMemory, R, 0x300}}},
        // Configuration where the device's core keeps none.
        CheckCase{"MidRangeProgramForAnEnhancedDevice",
                  "pic16f877a_blink.hex",
                  "PIC16F1827",
                  {{K::ConfigurationMisplaced, R, 0x2007},
                   {K::EepromMisplaced, R, 0x2100},
                   {K::ConfigurationMissing, W, 0x8007},
                   {K::UserIdMisplaced, W, 0x2000}}},
        CheckCase{"EnhancedProgramForAMidRangeDevice",
                  "pic16f1827_blink.hex",
                  "PIC16F877A",
                  {{K::ConfigurationMisplaced, R, 0x8007},
                   {K::EepromMisplaced, R, 0xF000},
                   {K::ConfigurationMissing, W, 0x2007},
                   {K::UserIdMisplaced, W, 0x8000}}},
        CheckCase{"Pic18ProgramForAPic16",
                  "pic18f4550_blink.hex",
                  "PIC16F877A",
                  {{K::ConfigurationMisplaced, R, 0x300000},
                   {K::EepromMisplaced, R, 0xF00000},
                   {K::ConfigurationMissing, W, 0x2007},
                   {K::UserIdMisplaced, W, 0x200000}}},
        CheckCase{"Pic18ProgramForAPic18J",
                  "pic18f4550_blink.hex",
                  "PIC18F46J50",
                  {{K::ConfigurationMisplaced, R, 0x300000},
                   {K::EepromWithoutEeprom, R, 0xF00000},
                   {K::ConfigurationMissing, W, 0xFFF8},
                   {K::UserIdMisplaced, W, 0x200000}}},
        // More configuration words than the device has.
        CheckCase{"SecondConfigurationWordForAOneWordDevice",
                  "pic16f88_blink.hex",
                  "PIC16F877A",
                  {{K::ConfigurationBeyondDevice, R, 0x2008},
                   {K::ConfigurationUnimplementedBits, W, 0x2007}}},
        CheckCase{"Pic18ConfigurationAndIdBeyondTheSlots",
                  "pic18f4550_dropped.hex",
                  "PIC18F4550",
                  {{K::ConfigurationBeyondDevice, R, 0x30000E}, {K::DroppedRecords, R, 0x200010}}},
        // No configuration: defaults or erased words are programmed.
        CheckCase{"Pic18WithoutConfiguration",
                  "pic18f4550_noconfig.hex",
                  "PIC18F4550",
                  {{K::ConfigurationMissing, W, 0x300000}}},
        CheckCase{"Pic18JWithoutConfiguration",
                  "pic18f46j50_noconfig.hex",
                  "PIC18F46J50",
                  {{K::ConfigurationMissing, W, 0xFFF8}}},
        CheckCase{"MidRangeWithoutConfiguration",
                  "pic16f877a_noconfig.hex",
                  "PIC16F877A",
                  {{K::ConfigurationMissing, W, 0x2007}}},
        CheckCase{"EnhancedWithoutConfiguration",
                  "pic16f1827_noconfig.hex",
                  "PIC16F1827",
                  {{K::ConfigurationMissing, W, 0x8007}}},
        // Configuration bits the device does not implement.
        CheckCase{"Pic18ConfigurationOfAnotherDevice",
                  "pic18f4550_blink.hex",
                  "PIC18F46K22",
                  {{K::ConfigurationUnimplementedBits, W, 0x300000},
                   {K::ConfigurationUnimplementedBits, W, 0x300002}}},
        CheckCase{"MidRangeConfigurationOfAnotherDevice",
                  "pic16f690_blink.hex",
                  "PIC12F629",
                  {{K::ConfigurationUnimplementedBits, W, 0x2007}}},
        // The PIC16F84A keeps its code protection in bits 13-4: the PIC16F877A's word (3F72)
        // clears only bit 7 (LVP there).
        CheckCase{"MidRangeWordWithMixedCodeProtection",
                  "pic16f877a_blink.hex",
                  "PIC16F84A",
                  {{K::ConfigurationMixedSetting, W, 0x2007}}},
        // Data EEPROM.
        CheckCase{"EepromOneByteBeyondTheDevice",
                  "pic16f877a_eeprom64.hex",
                  "PIC16F84A",
                  {{K::EepromBeyondSize, R, 0x2140}, {K::ConfigurationMixedSetting, W, 0x2007}}},
        CheckCase{"EepromForADeviceWithout",
                  "pic16f877a_blink.hex",
                  "PIC16F716",
                  {{K::EepromWithoutEeprom, R, 0x2100}}},
        // ID locations a baseline slot does not take from where the device keeps them.
        CheckCase{"BaselineIdLocations",
                  "pic16f54_idlocs.hex",
                  "PIC16F54",
                  {{K::UserIdMisplaced, W, 0x200}}},
        // Factory calibration and read-only words.
        CheckCase{"OscillatorCalibrationWordWritten",
                  "pic12f629_osccal.hex",
                  "PIC12F629",
                  {{K::CalibrationWord, W, 0x3FF}}},
        CheckCase{"CalibrationWordBesideTheConfiguration",
                  "pic16f690_calibration.hex",
                  "PIC16F690",
                  {{K::CalibrationWord, W, 0x2008}}},
        CheckCase{"DeviceIdOfAReadBack",
                  "pic16f877a_readback.hex",
                  "PIC16F877A",
                  {{K::ReadOnlyLocation, W, 0x2006}}},
        CheckCase{"WordWhereTheDeviceHasNothing",
                  "pic16f877a_reserved.hex",
                  "PIC16F877A",
                  {{K::DroppedRecords, R, 0x2004}}}),
    [](const auto& p) { return std::string(p.param.name); });

// A PIC16F877A program and its configuration word 0x3F72 are, byte for byte, a valid PIC12F629
// program: no check of the file can tell it was written for another chip (the window's summary
// shows it before New).
TEST_F(CheckFixture, ProgramForAnotherDeviceThatTheFileCannotTell) {
    EXPECT_TRUE(Check("pic16f877a_blink.hex", "PIC12F629").Findings.empty());
}

TEST_F(CheckFixture, TextsNameTheFileTheDeviceAndTheAddress) {
    const ProgramCheck check = Check("pic16f877a_blink.hex", "PIC16F1827");
    EXPECT_EQ(FindingLines(check),
              (std::vector<std::string>{
                  "Refused: pic16f877a_blink.hex holds configuration at 0x2007, where a "
                  "mid-range PIC16 keeps it; PIC16F1827 keeps its configuration words at "
                  "0x8007-0x8008",
                  "Refused: pic16f877a_blink.hex holds data EEPROM at 0x2100, where a mid-range "
                  "PIC16 keeps it; PIC16F1827 keeps its data EEPROM at 0xF000-0xF0FF",
                  "Warning: pic16f877a_blink.hex holds no configuration word for PIC16F1827 "
                  "(0x8007-0x8008): erased ones (0x3FFF) will be programmed",
                  "Warning: pic16f877a_blink.hex holds ID locations at 0x2000, where a mid-range "
                  "PIC16 keeps them; PIC16F1827 keeps its ID locations at 0x8000-0x8003: they "
                  "are not programmed"}));
    EXPECT_EQ(FindingLines(Check("pic18f4550_blink.hex", "PIC18F46K22")),
              (std::vector<std::string>{
                  "Warning: pic18f4550_blink.hex sets bits 0x24 of the configuration byte at "
                  "0x300000 (0x24) that PIC18F46K22 does not implement (its mask in DEVICES.INI "
                  "is 0x00)",
                  "Warning: pic18f4550_blink.hex sets bits 0x20 of the configuration byte at "
                  "0x300002 (0x3E) that PIC18F46K22 does not implement (its mask in DEVICES.INI "
                  "is 0x1F)"}));
    EXPECT_EQ(FindingLines(Check("pic16f877a_eeprom64.hex", "PIC16F84A")),
              (std::vector<std::string>{"Refused: pic16f877a_eeprom64.hex holds data EEPROM at "
                                        "0x2140, beyond the 64 bytes of PIC16F84A "
                                        "(0x2100-0x213F)",
                                        "Warning: pic16f877a_eeprom64.hex gives the copies of "
                                        "the code protection (CP) setting in bits 13-4 of the "
                                        "configuration word at 0x2007 (0x3F71) different "
                                        "values; PIC16F84A requires them to be the same: a "
                                        "word made for another device?"}));
    EXPECT_EQ(FindingLines(Check("pic12f629_osccal.hex", "PIC12F629")),
              (std::vector<std::string>{
                  "Warning: pic12f629_osccal.hex writes 0x3480 at 0x03FF, the factory oscillator "
                  "calibration word of PIC12F629: every chip programmed from the slot loses its "
                  "own calibration value"}));
}

// The checksum worked out by hand for the PIC16F877A fixture: six program words
// 0x1683 + 0x0186 + 0x1283 + 0x3055 + 0x0086 + 0x2803 = 33642, 8186 blank words of 0x3FFF,
// and the configuration word 0x3F72 masked with 0x2FCF (0x2F42): 134156978, 0x12B2 in 16 bits.
TEST_F(CheckFixture, SummaryOfAMidRangeProgram) {
    const ProgramCheck check = Check("pic16f877a_blink.hex", "PIC16F877A");
    EXPECT_EQ(SummaryLines(check),
              (std::vector<std::string>{
                  "pic16f877a_blink.hex for PIC16F877A (PIC16F-PIC12F)",
                  "Program memory: 6 of 8192 words used", "Data EEPROM: 3 of 256 bytes used",
                  "Configuration: 0x2007 = 3F72",
                  "ID locations: 0x2000-0x2003 = 0001 0002 0003 0004", "Checksum: 0x12B2"}));
    EXPECT_EQ(FindingLines(check),
              (std::vector<std::string>{"Nothing in the file that does not fit PIC16F877A."}));
}

TEST_F(CheckFixture, SummaryOfAPic18Program) {
    const ProgramCheck check = Check("pic18f4550_blink.hex", "PIC18F4550");
    const std::vector<std::string> lines = SummaryLines(check);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "Program memory: 10 of 32768 bytes used");
    EXPECT_EQ(lines[2], "Data EEPROM: 4 of 256 bytes used");
    EXPECT_EQ(lines[3],
              "Configuration: 0x300000-0x30000D = 24 0E 3E 1E -- 81 81 -- 0F C0 0F E0 0F 40");
    EXPECT_EQ(lines[4], "ID locations: 0x200000-0x200007 = 11 22 33 44 55 66 77 88");
}

// The checksums of the programming guides' own examples, for devices described here
// by the values DEVICES.INI would give them.
struct ChecksumCase {
    const char* name;
    PicFamily family;
    std::int32_t flashSize;
    std::int32_t algorithm;
    std::int32_t fuseCount;
    const char* fuses;
    const char* lockbits;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> bytes;  // HEX bytes of the program
    std::uint16_t checksum;
};

class ProgrammingGuideChecksum : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(ProgrammingGuideChecksum, IsTheOneTheProgrammingGuideGives) {
    const ChecksumCase& c = GetParam();
    SlotBuildRecord device;
    device.DeviceName = "PIC";
    device.Family = c.family;
    device.FlashSize = c.flashSize;
    device.Algorithm = c.algorithm;
    device.FuseCount = c.fuseCount;
    device.FuseMask = c.fuses;
    device.LockMask = c.lockbits;
    MemoryImage hex(static_cast<std::uint32_t>(c.flashSize));
    for (const auto& [address, value] : c.bytes) {
        hex.SetValue(address, value);
    }
    EXPECT_EQ(ProgramChecksum(hex, MemoryMapOf(device)), c.checksum);
    EXPECT_EQ(CheckProgram(hex, device, "p.hex").Summary.Checksum, c.checksum);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgrammingGuideChecksum,
    ::testing::Values(
        // Microchip's PIC16(L)F145X memory programming guide, example 7-1: a blank PIC16F1459
        // (8K words, configuration masks 0x3EFF and 0x3FF3) sums to 0x5EF2.
        ChecksumCase{
            "Pic16f1459Blank", PicFamily::Pic16F, 16384, 12, 4, "FF3EF33F", "", {}, 0x5EF2},
        // Microchip's PIC18FXX20 programming guide (DS39583), table 5-4: a blank PIC18F6720 (128
        // KiB) sums to 0x05A8, and 0x04FE with 0xAA at address 0 and at the last address.
        ChecksumCase{"Pic18f6720Blank",
                     PicFamily::Pic18F,
                     131072,
                     0,
                     2,
                     "00270F0F00018500",
                     "FFC0FFE0FF40",
                     {},
                     0x05A8},
        ChecksumCase{"Pic18f6720AaAtBothEnds",
                     PicFamily::Pic18F,
                     131072,
                     0,
                     2,
                     "00270F0F00018500",
                     "FFC0FFE0FF40",
                     {{0, 0xAA}, {0x1FFFF, 0xAA}},
                     0x04FE}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace velto::testing
