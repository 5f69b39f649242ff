// velto hex check and velto devices, and the check as the slot-building commands make it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "SlotToolFixture.h"

namespace velto::testing {
namespace {

using cli::kExitFailure;
using cli::kExitOk;
using cli::kExitUsage;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CheckCommands : public SlotTool {
  protected:
    static std::string CheckFixture(const std::string& name) {
        return (std::filesystem::path(VELTO_TEST_DATA) / "check" / name).string();
    }
};

TEST_F(CheckCommands, HexCheckPrintsTheSummaryAndNothingFound) {
    const CliResult r = Run({"hex", "check", Blink16(), "--device", "pic16f877a"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out,
              "pic16f877a_blink.hex for PIC16F877A (PIC16F-PIC12F)\n"
              "Program memory: 6 of 8192 words used\n"
              "Data EEPROM: 3 of 256 bytes used\n"
              "Configuration: 0x2007 = 3F72\n"
              "ID locations: 0x2000-0x2003 = 0001 0002 0003 0004\n"
              "Checksum: 0x12B2\n"
              "\n"
              "Nothing in the file that does not fit PIC16F877A.\n");
}

// The cross-device builds: told with exit status 1, naming the mismatch.
TEST_F(CheckCommands, HexCheckTellsAProgramForAnotherDevice) {
    const CliResult r = Run({"hex", "check", Blink18(), "--device", "PIC18F46K22"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_TRUE(Contains(r.out,
                         "Warning: pic18f4550_blink.hex sets bits 0x24 of the "
                         "configuration byte at 0x300000 (0x24) that PIC18F46K22 does not "
                         "implement (its mask in DEVICES.INI is 0x00)\n"))
        << r.out;
    const CliResult enhanced = Run({"hex", "check", Blink16(), "--device", "PIC16F1827"});
    EXPECT_EQ(enhanced.status, kExitFailure);
    EXPECT_TRUE(Contains(enhanced.out,
                         "Refused: pic16f877a_blink.hex holds configuration at 0x2007, where a "
                         "mid-range PIC16 keeps it; PIC16F1827 keeps its configuration words at "
                         "0x8007-0x8008\n"))
        << enhanced.out;
}

TEST_F(CheckCommands, HexCheckJsonGivesTheSummaryAndTheFindings) {
    const CliResult r = Run({"hex", "check", Blink16(), "--device", "PIC16F1827", "--json"});
    EXPECT_EQ(r.status, kExitFailure);
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["file"], "pic16f877a_blink.hex");
    EXPECT_EQ(doc["device"], "PIC16F1827");
    EXPECT_EQ(doc["core"], "enhanced mid-range PIC16");
    EXPECT_EQ(doc["programMemory"]["usedWords"], 6);
    EXPECT_EQ(doc["programMemory"]["sizeWords"], 4096);
    EXPECT_EQ(doc["eeprom"]["sizeBytes"], 256);
    EXPECT_EQ(doc["configuration"].size(), 2u);
    EXPECT_TRUE(doc["configuration"][0]["value"].is_null());
    EXPECT_EQ(doc["configuration"][0]["address"], 0x8007);
    EXPECT_EQ(doc["outcome"], "refused");
    ASSERT_EQ(doc["findings"].size(), 4u);
    EXPECT_EQ(doc["findings"][0]["kind"], "configurationMisplaced");
    EXPECT_EQ(doc["findings"][0]["severity"], "refused");
    EXPECT_EQ(doc["findings"][0]["address"], 0x2007);

    const auto clean = nlohmann::json::parse(
        Run({"hex", "check", Blink18(), "--device", "PIC18F4550", "--json"}).out);
    EXPECT_EQ(clean["outcome"], "clean");
    EXPECT_EQ(clean["programMemory"]["usedBytes"], 10);
    EXPECT_EQ(clean["configuration"][4]["value"], nullptr);
    EXPECT_EQ(clean["configuration"][0]["value"], 0x24);
    EXPECT_EQ(clean["userId"][7]["value"], 0x88);
    EXPECT_EQ(clean["findings"], nlohmann::json::array());
}

struct CannotCheckCase {
    const char* name;
    cli::Args args;  // "MISSING" stands for a missing file
    std::string told;
};

class HexCheckCannotCheck : public CheckCommands,
                            public ::testing::WithParamInterface<CannotCheckCase> {};

// A check that could not be made is told apart from a file with findings.
TEST_P(HexCheckCannotCheck, ExitsWithTwo) {
    cli::Args args = GetParam().args;
    std::replace(args.begin(), args.end(), std::string("MISSING"), Path("missing.hex"));
    std::replace(args.begin(), args.end(), std::string("BLINK"), Blink16());
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_TRUE(Contains(r.err, GetParam().told)) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HexCheckCannotCheck,
    ::testing::Values(
        CannotCheckCase{
            "MissingFile", {"hex", "check", "MISSING", "--device", "PIC16F877A"}, "Cannot open "},
        CannotCheckCase{"UnknownDevice",
                        {"hex", "check", "BLINK", "--device", "PIC99X1"},
                        "velto hex check: unknown device 'PIC99X1'"},
        CannotCheckCase{"DeviceOfAnotherFamily",
                        {"hex", "check", "BLINK", "--device", "PIC16F877A", "--family", "18f"},
                        "velto hex check: unknown device 'PIC16F877A' in the family 18f"},
        CannotCheckCase{"NoDevice", {"hex", "check", "BLINK"}, "--device"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CheckCommands, DevicesListsTheDatabaseByFamilyThenName) {
    const CliResult r = Run({"devices"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_TRUE(Contains(r.out,
                         "Device        Family          Program memory  Data EEPROM  "
                         "Device ID\n"
                         "PIC18F2455    PIC18F          24576 bytes     256 bytes    "
                         "1260\n"))
        << r.out;
    EXPECT_TRUE(Contains(r.out,
                         "PIC12F629     PIC16F-PIC12F   1024 words      128 bytes    "
                         "0F80\n"));
    EXPECT_TRUE(Contains(r.out, "PIC18F46J50   PIC18 J         65536 bytes     none         -\n"));
    EXPECT_LT(r.out.find("PIC18F4550"), r.out.find("PIC12F1822"));
    EXPECT_LT(r.out.find("PIC16F877A"), r.out.find("PIC18F26J50"));
    EXPECT_LT(r.out.find("PIC18F46J50"), r.out.find("PIC18F25K22"));
}

TEST_F(CheckCommands, DevicesOfOneFamilyAsJson) {
    const CliResult r = Run({"devices", "--family", "18k", "--json"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    ASSERT_EQ(doc["devices"].size(), 6u);
    const auto& first = doc["devices"][0];
    EXPECT_EQ(first["name"], "PIC18F25K22");
    EXPECT_EQ(first["family"], "PIC18 K");
    EXPECT_EQ(first["programMemoryBytes"], 32768);
    EXPECT_EQ(first["programMemoryWords"], nullptr);
    EXPECT_EQ(first["eepromBytes"], 256);
    EXPECT_EQ(first["deviceId"], "5540");
    EXPECT_EQ(doc["devices"][5]["name"], "PIC18F46K80");
    EXPECT_EQ(doc["devices"][5]["deviceId"], nullptr);
}

TEST_F(CheckCommands, DevicesOfAnotherDatabase) {
    const std::string ini = Path("mine.ini");
    WriteTextFile(ini, "[PIC16F84A]\r\nFlashSize=2048\r\nEEPROMSIZE=64\r\n[NOT A DEVICE]\r\n");
    const CliResult r = Run({"devices", "--devices", ini});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out,
              "Device        Family          Program memory  Data EEPROM  Device ID\n"
              "PIC16F84A     PIC16F-PIC12F   1024 words      64 bytes     -\n");
}

// Building a slot makes the same check: a refusal is exit status 1 whatever --yes says; what
// the check warns about is built only with --yes.
TEST_F(CheckCommands, SlotBuildRefusesAProgramForAnotherCore) {
    const std::string slot = Path("out.hex");
    const CliResult r = Run({"slot", "build", Blink16(), "--device", "PIC16F1827", "--description",
                             "X", "-o", slot, "--yes"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_TRUE(Contains(r.err, "Refused: pic16f877a_blink.hex holds configuration at 0x2007"))
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(slot));
}

TEST_F(CheckCommands, SlotBuildTakesWarningsOnlyWithYes) {
    const std::string slot = Path("out.hex");
    const cli::Args args{"slot",          "build", Blink18(), "--device", "PIC18F46K22",
                         "--description", "X",     "-o",      slot};
    // Even on a terminal that would answer Yes, the warning is not taken without --yes.
    const CliResult asked = Run(args, "y\n", true);
    EXPECT_EQ(asked.status, kExitFailure);
    EXPECT_TRUE(Contains(asked.err,
                         "No: without --yes no slot is built from a file the check "
                         "warns about\n"))
        << asked.err;
    EXPECT_FALSE(std::filesystem::exists(slot));

    cli::Args yes = args;
    yes.push_back("--yes");
    const CliResult built = Run(yes);
    EXPECT_EQ(built.status, kExitOk) << built.err;
    EXPECT_TRUE(Contains(built.err, "Yes (--yes)\n"));
    EXPECT_TRUE(std::filesystem::exists(slot));
}

// A summary that finds nothing is not printed by the slot commands: their output stays as it
// was.
TEST_F(CheckCommands, NewOfAProgramThatFitsPrintsNoSummary) {
    InitSim(3);
    const CliResult r = Run(
        {"new", Blink16(), "--device", "PIC16F877A", "--description", "Blink", "--ops", "code"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_FALSE(Contains(r.err, "Program Check")) << r.err;
    EXPECT_FALSE(Contains(r.out, "Program Check")) << r.out;
}

TEST_F(CheckCommands, NewRefusesDataEepromOneByteBeyondTheDevice) {
    InitSim(3);
    const auto before = Flash();
    const CliResult r = Run({"new", CheckFixture("pic16f877a_eeprom64.hex"), "--device",
                             "PIC16F84A", "--description", "E", "--yes"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_TRUE(Contains(r.err,
                         "Refused: pic16f877a_eeprom64.hex holds data EEPROM at 0x2140, "
                         "beyond the 64 bytes of PIC16F84A (0x2100-0x213F)"))
        << r.err;
    EXPECT_EQ(Flash(), before);
}

}  // namespace
}  // namespace velto::testing
