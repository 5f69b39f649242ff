#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "SlotToolFixture.h"

namespace velto::cli {
namespace {

using testing::Contains;
using testing::HexRecord;
using testing::WriteTextFile;

class SlotCommands : public testing::SlotTool {};

TEST_F(SlotCommands, BuildWritesASlotThatShowReadsBack) {
    const std::string slot = Path("blink.slot.hex");
    const testing::CliResult built =
        Run({"slot", "build", Blink18(), "--device", "PIC18F4550", "--description", "Blink",
             "--limit", "250", "--led-repeat", "7", "-o", slot});
    ASSERT_EQ(built.status, kExitOk) << built.err;
    EXPECT_EQ(built.out.substr(0, built.out.find('\n') + 1),
              slot + ": slot 001 Blink, 264192 bytes, 258 pages\n");
    EXPECT_EQ(built.out.substr(built.out.find('\n') + 1).rfind("Fingerprint: ", 0), 0u)
        << built.out;

    const std::vector<std::uint8_t> bytes = SlotFileBytes(slot, 3);
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 38),
              "001 Blink" + std::string(23, ' '));
    EXPECT_EQ(bytes[128], 0x93) << "code follows the header";
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 82, bytes.begin() + 87),
              (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 250, 7}));

    const testing::CliResult shown = Run({"slot", "show", slot});
    ASSERT_EQ(shown.status, kExitOk) << shown.err;
    for (const char* field : {"001 Blink", "pic18f4550_blink.hex", "PIC18F4550", "250"}) {
        EXPECT_TRUE(Contains(shown.out, field)) << field << "\n" << shown.out;
    }
}

// What a bad HEX file or device gives, offline and on the programmer: the message, the exit
// status, and nothing written.
struct BadInputCase {
    const char* name;
    const char* file;  // in the test folder; written from `text` unless empty
    std::string text;
    const char* device;
    int status;
    const char* message;
};

class BadInput : public testing::SlotTool, public ::testing::WithParamInterface<BadInputCase> {};

std::string Config18() {
    return ":020000040030CA\n:04000000240E3E1E6E\n:020005008181F7\n:060008000FC00FE00F40E5\n";
}

TEST_P(BadInput, IsRefusedAndWritesNothing) {
    const BadInputCase& c = GetParam();
    const std::string hex = Path(c.file);
    if (!c.text.empty()) {
        WriteTextFile(hex, c.text);
    }
    InitSim(3);
    const std::vector<std::uint8_t> before = Flash();
    const std::string slot = Path("out.hex");
    const testing::CliResult built =
        Run({"slot", "build", hex, "--device", c.device, "--description", "Bad", "-o", slot});
    EXPECT_EQ(built.status, c.status) << built.err;
    EXPECT_TRUE(Contains(built.err, c.message)) << built.err;
    EXPECT_FALSE(std::filesystem::exists(slot));

    const testing::CliResult uploaded =
        Run({"new", hex, "--device", c.device, "--description", "Bad"});
    EXPECT_EQ(uploaded.status, c.status) << uploaded.err;
    EXPECT_TRUE(Contains(uploaded.err, c.message)) << uploaded.err;
    EXPECT_TRUE(Flash() == before) << "the programmer was written";
}

const std::string kBlink18Text =
    ":020000040000FA\n:06000000936A8A70FED72E\n" + Config18() + ":00000001FF\n";

INSTANTIATE_TEST_SUITE_P(
    Files, BadInput,
    ::testing::Values(
        // A file named correctly but missing is a failure, told with the system's reason.
        BadInputCase{"MissingHexFile", "none.hex", "", "PIC18F4550", kExitFailure,
                     "none.hex: No such file or directory"},
        BadInputCase{"NoHexFormat", "notes.txt", "just some notes\n", "PIC18F4550", kExitFailure,
                     "notes.txt: Not a recognised hex format"},
        // The second data record's checksum is one off; the message names the user's file.
        BadInputCase{"DamagedRecord", "damaged.hex",
                     ":020000040000FA\n:06000000936A8A70FED72E\n:04010000DEADBEEFC4\n" +
                         Config18() + ":00000001FF\n",
                     "PIC18F4550", kExitFailure, "damaged.hex, line 3: expected C3, found C4"},
        BadInputCase{"UnknownDevice", "blink.hex", kBlink18Text, "PIC18F9999", kExitUsage,
                     "unknown device 'PIC18F9999'\nDevices of the family: PIC18F2455 PIC18F252 "
                     "PIC18F2550 PIC18F4455 PIC18F452 PIC18F4520 PIC18F4550\n"},
        // 16 bytes at 0x8000, just beyond the PIC18F4550's 32 KiB: the check refuses them.
        BadInputCase{"CodeBeyondTheDevice", "big.hex",
                     ":020000040000FA\n" + HexRecord(0x0000, {0x93, 0x6A}) +
                         HexRecord(0x8000, std::vector<std::uint8_t>(16, 0x12)) + Config18() +
                         ":00000001FF\n",
                     "PIC18F4550", kExitFailure,
                     "Refused: big.hex holds code from 0x008000 to 0x00800E, beyond the program "
                     "memory of PIC18F4550 (0x000000-0x007FFF, 32768 bytes)"}),
    [](const ::testing::TestParamInfo<BadInputCase>& param) { return param.param.name; });

// Code beyond the device makes the slot wrong for it: --yes does not build it.
TEST_F(SlotCommands, CodeBeyondTheDeviceIsRefusedEvenWithYes) {
    const std::string hex = Path("big.hex");
    WriteTextFile(hex,
                  ":020000040000FA\n" + HexRecord(0x8000, {0x12}) + Config18() + ":00000001FF\n");
    const std::string slot = Path("out.hex");
    const testing::CliResult r = Run({"slot", "build", hex, "--device", "PIC18F4550",
                                      "--description", "Big", "-o", slot, "--yes"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_TRUE(Contains(r.err, "Refused: big.hex holds code at 0x008000")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(slot));
}

// The code of a file that writes its data EEPROM first lands at its addresses all the same.
// One rule for every command: a file it reads that is missing is a failure, told with the
// system's reason before the programmer is read or anything is asked.
struct MissingInputCase {
    const char* name;
    Args args;  // "MISSING" stands for the missing file's path, "BLINK" for a good HEX file
};

class MissingInput : public testing::SlotTool,
                     public ::testing::WithParamInterface<MissingInputCase> {};

TEST_P(MissingInput, IsAFailureNamingTheFileAndTheReason) {
    const std::string missing = Path("missing.file");
    Args args = GetParam().args;
    std::replace(args.begin(), args.end(), std::string("MISSING"), missing);
    std::replace(args.begin(), args.end(), std::string("BLINK"), Blink18());
    const testing::CliResult r = Run(args);
    EXPECT_EQ(r.status, kExitFailure) << r.err;
    EXPECT_TRUE(Contains(r.err, "Cannot open " + missing + ": No such file or directory\n"))
        << r.err;
    EXPECT_FALSE(Contains(r.err, "?")) << "asked a question first:\n" << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MissingInput,
    ::testing::Values(
        MissingInputCase{"SlotBuild",
                         {"slot", "build", "MISSING", "--device", "PIC18F4550", "--description",
                          "d", "-o", "x.hex"}},
        MissingInputCase{"SlotBuildDevices",
                         {"slot", "build", "BLINK", "--device", "PIC18F4550", "--description", "d",
                          "-o", "x.hex", "--devices", "MISSING"}},
        MissingInputCase{"NewProfile",
                         {"new", "BLINK", "--device", "PIC18F4550", "--description", "d",
                          "--profile", "MISSING"}},
        MissingInputCase{"SlotShow", {"slot", "show", "MISSING"}},
        MissingInputCase{"HexInfo", {"hex", "info", "MISSING"}},
        MissingInputCase{"LoadUnit", {"load-unit", "MISSING", "--yes"}},
        MissingInputCase{"VerifyUnit", {"verify-unit", "MISSING"}},
        MissingInputCase{"ProfileShow", {"profile", "show", "MISSING"}},
        MissingInputCase{"FirmwarePack",
                         {"firmware", "pack", "MISSING", "out.upd", "--version", "C0"}}),
    [](const ::testing::TestParamInfo<MissingInputCase>& param) { return param.param.name; });

// An input that never ends (a device, a pipe) or does not fit its kind is refused at the
// bound that fits the kind, naming it; it used to be read until memory ran out.
class EndlessInput : public testing::SlotTool,
                     public ::testing::WithParamInterface<MissingInputCase> {};

TEST_P(EndlessInput, IsRefusedAtItsBoundNamingTheFile) {
    Args args = GetParam().args;
    InitSim(3);
    std::replace(args.begin(), args.end(), std::string("MISSING"), std::string("/dev/zero"));
    std::replace(args.begin(), args.end(), std::string("BLINK"), Blink18());
    const testing::CliResult r = Run(args);
    EXPECT_EQ(r.status, kExitFailure) << r.err;
    EXPECT_TRUE(Contains(r.err, "/dev/zero is larger than ")) << r.err;
    EXPECT_TRUE(Contains(r.err, " bytes, the most ")) << r.err;
    EXPECT_FALSE(Contains(r.err, "bad_alloc")) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EndlessInput,
    ::testing::Values(MissingInputCase{"SlotBuild",
                                       {"slot", "build", "MISSING", "--device", "PIC18F4550",
                                        "--description", "d", "-o", "x.hex"}},
                      MissingInputCase{"SlotBuildPic16",
                                       {"slot", "build", "MISSING", "--device", "PIC16F877A",
                                        "--description", "d", "-o", "x.hex"}},
                      MissingInputCase{"SlotShow", {"slot", "show", "MISSING"}},
                      MissingInputCase{"LoadUnit", {"load-unit", "MISSING", "--yes"}},
                      MissingInputCase{"VerifyUnit", {"verify-unit", "MISSING"}},
                      MissingInputCase{
                          "FirmwarePack",
                          {"firmware", "pack", "MISSING", "out.upd", "--version", "C0"}},
                      MissingInputCase{"FirmwareCheck", {"firmware", "check", "MISSING"}}),
    [](const ::testing::TestParamInfo<MissingInputCase>& param) { return param.param.name; });

// Random bytes, or a device, where a profile belongs are refused naming the file; they used to
// apply every default silently.
TEST_F(SlotCommands, AFileThatIsNotAProfileIsRefusedNamingIt) {
    const std::string random = Path("random.prj");
    std::string bytes(8192, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
    }
    testing::WriteTextFile(random, bytes);
    const std::string notAProfile = random + " is not a profile: it has no [Progprofile] section\n";
    const std::string device = "Cannot read /dev/zero (not a file)\n";
    struct Case {
        Args args;
        std::string err;
    };
    for (const Case& c : {Case{{"profile", "show", random}, "velto profile show: " + notAProfile},
                          Case{{"profile", "show", "/dev/zero"}, "velto profile show: " + device},
                          Case{{"new", Blink18(), "--device", "PIC18F4550", "--description", "d",
                                "--profile", random},
                               notAProfile},
                          Case{{"new", Blink18(), "--device", "PIC18F4550", "--description", "d",
                                "--profile", "/dev/zero"},
                               device}}) {
        const testing::CliResult r = Run(c.args);
        EXPECT_EQ(r.status, kExitFailure) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_TRUE(Contains(r.err, c.err)) << r.err;
    }
}

TEST_F(SlotCommands, CodeBehindTheEepromSegmentIsBuiltAsCode) {
    const std::string hex = Path("eeprom-first.hex");
    WriteTextFile(hex, Config18() +
                           ":0200000400F00A\n:0300000011223397\n:020000040000FA\n"
                           ":0400000080EF00F09D\n:00000001FF\n");
    const std::string slot = Path("out.hex");
    const testing::CliResult built =
        Run({"slot", "build", hex, "--device", "PIC18F4550", "--description", "E", "-o", slot});
    ASSERT_EQ(built.status, kExitOk) << built.err;
    const std::vector<std::uint8_t> bytes = SlotFileBytes(slot, 3);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 128, bytes.begin() + 132),
              (std::vector<std::uint8_t>{0x80, 0xEF, 0x00, 0xF0}));
    const testing::CliResult shown = Run({"slot", "show", slot});
    // The device writes 32-byte buffers.
    EXPECT_TRUE(Contains(shown.out, "Code length:         32 bytes")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "EEPROM length:       256 bytes")) << shown.out;
}

TEST_F(SlotCommands, DeviceIsFoundWhateverItsLetterCase) {
    const std::string slot = Path("out.hex");
    const testing::CliResult built = Run(
        {"slot", "build", Blink18(), "--device", "pic18f4550", "--description", "L", "-o", slot});
    ASSERT_EQ(built.status, kExitOk) << built.err;
    const std::vector<std::uint8_t> bytes = SlotFileBytes(slot, 3);
    EXPECT_EQ(std::string(bytes.begin() + 116, bytes.begin() + 128), "PIC18F4550  ");
}

TEST_F(SlotCommands, KDeviceOnAProgrammerWithoutTheKFamilyIsToldWhy) {
    const testing::CliResult built =
        Run({"slot", "build", Blink18(), "--device", "PIC18F46K80", "--description", "K", "--type",
             "1", "-o", Path("out.hex")});
    EXPECT_EQ(built.status, kExitUsage);
    EXPECT_TRUE(Contains(built.err,
                         "PIC18F46K80 is a PIC18 K device, and this programmer type "
                         "does not offer the PIC18 K family"))
        << built.err;
}

TEST_F(SlotCommands, UsageErrors) {
    struct Case {
        const char* name;
        Args args;
    };
    const Case cases[] = {
        {"NoDescription", {"slot", "build", Blink18(), "--device", "PIC18F4550", "-o", "x.hex"}},
        {"NoDevice", {"slot", "build", Blink18(), "--description", "d", "-o", "x.hex"}},
        {"NoOutput", {"slot", "build", Blink18(), "--device", "PIC18F4550", "--description", "d"}},
        {"BadFamily",
         {"slot", "build", Blink18(), "--device", "PIC18F4550", "--description", "d", "-o", "x.hex",
          "--family", "17f"}},
        {"TypeOutOfRange",
         {"slot", "build", Blink18(), "--device", "PIC18F4550", "--description", "d", "-o", "x.hex",
          "--type", "4"}},
        {"ShowWithoutFile", {"slot", "show"}},
        {"NewWithoutDescription", {"new", Blink18(), "--device", "PIC18F4550"}},
        {"DescriptionBeyondTheSlot",
         {"slot", "build", Blink18(), "--device", "PIC18F4550", "--description",
          std::string(29, 'd'), "-o", "x.hex"}},
        {"DescriptionBeyondTheSlotInUtf8",
         {"new", Blink18(), "--device", "PIC18F4550", "--description",
          std::string(27, 'd') + "\xC3\xBC"}},
        {"LimitOutOfRange",
         {"new", Blink18(), "--device", "PIC18F4550", "--description", "d", "--limit", "0"}},
    };
    for (const Case& c : cases) {
        const testing::CliResult r = Run(c.args);
        EXPECT_EQ(r.status, kExitUsage) << c.name << "\n" << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists("x.hex"));
}

}  // namespace
}  // namespace velto::cli
