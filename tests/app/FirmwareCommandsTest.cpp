/*
 * Tests the `firmware pack` and `firmware check` subcommands on `.upd` files, each run as a
 * separate process through `testing::RunCli` from a temporary folder. A fake executable there
 * makes that folder the program folder. One test passes a packed file on to
 * `firmware::LoadFirmwareForController` and compares its image byte for byte with the HEX file it
 * came from. Other tests pin the exact error text, the exit codes for failure and bad usage, and
 * the help text.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "CliTestSupport.h"
#include "app/cli/CliCommand.h"
#include "firmware/FirmwareFile.h"
#include "firmware/FirmwareImage.h"
#include "hex/HexFile.h"
#include "support/TempDir.h"

namespace velto::cli {
namespace {

using testing::ReadTextFile;
using testing::TempDir;
using testing::WriteTextFile;

// Sample files shipped with the tests, found through the build's data folder.
const std::filesystem::path kData = std::filesystem::path(VELTO_TEST_DATA) / "firmware";

using Result = testing::CliResult;

class FirmwareCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program folder is the fake executable's folder, holding progsetting.ini.
        ::unsetenv("VELTO_PROGRAM_DIR");
        WriteTextFile(dir_ / "velto", "");
    }

    Result Run(Args args) {
        // Every call is a `firmware` subcommand, so the cases list only what follows it.
        args.insert(args.begin(), "firmware");
        return testing::RunCli(dir_ / "velto", args);
    }

    std::string P(const std::string& name) const { return (dir_ / name).string(); }

    TempDir dir_;
};

TEST_F(FirmwareCommands, CheckReportsVersionLastAddressAndCrcOfTheImage) {
    const Result r = Run({"check", (kData / "sample_C0.upd").string(), "--signature", "1E9306"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.out.find("version:           C0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("flash:             8192 bytes (1E9306)\n"), std::string::npos) << r.out;
    // An 8192-byte image ends at 0x1FFF.
    EXPECT_NE(r.out.find("last used address: 0x1FFF\n"), std::string::npos) << r.out;
    // zlib's CRC-32 of the 8 KiB image the sample's records make.
    EXPECT_NE(r.out.find("CRC-32:            0x8DED6E5E"), std::string::npos) << r.out;
}

TEST_F(FirmwareCommands, PackedFileChecksAndIsAcceptedByTheUpdate) {
    // The version is given in lower case and printed back as "C1".
    const Result packed =
        Run({"pack", (kData / "sample.hex").string(), P("fw.upd"), "--version", "c1"});
    ASSERT_EQ(packed.status, kExitOk) << packed.err;
    const Result checked = Run({"check", P("fw.upd")});
    EXPECT_EQ(checked.status, kExitOk) << checked.err;
    EXPECT_NE(checked.out.find("version:           C1\n"), std::string::npos) << checked.out;

    // What the update reads: the controller's file named in progsetting.ini, at its version.
    std::filesystem::create_directory(dir_ / "FirmWare");
    // Moves the packed file to the name and folder that the update looks for.
    std::filesystem::rename(dir_ / "fw.upd", dir_ / "FirmWare" / "zrmpicusb.upd");
    WriteTextFile(dir_ / "progsetting.ini", "[AppSetting]\nSVERZRM=$C1\n");
    const IniFile progsetting(dir_ / "progsetting.ini");
    // Loaded for signature 1E9306 with the folder's progsetting.ini. Every one of the 8192 bytes
    // must equal a direct load of the source HEX file.
    const auto firmware = firmware::LoadFirmwareForController(dir_.Path(), "1E9306", progsetting);
    MemoryImage expected(8192);
    LoadHexFile(kData / "sample.hex", expected);
    for (std::uint32_t a = 0; a < 8192; ++a) {
        ASSERT_EQ(firmware.image.GetValue(a), expected.GetValue(a)) << "address " << a;
    }
}

TEST_F(FirmwareCommands, BadFilesFailWithTheSystemsMessage) {
    const std::string good = ReadTextFile(kData / "sample_C0.upd");
    std::string digestChanged = good;
    // Toggles the fourth character between 'A' and 'B', so the copy always differs from the good
    // file.
    digestChanged[3] = digestChanged[3] == 'A' ? 'B' : 'A';
    WriteTextFile(dir_ / "corrupt.upd", digestChanged);
    WriteTextFile(dir_ / "progsetting.ini", "[AppSetting]\nSVERZRMSUPER=$C1\n");
    struct Case {
        Args args;
        std::string err;
    };
    const Case cases[] = {
        {{"check", P("corrupt.upd")}, "velto: Firmware file Corrupted: " + P("corrupt.upd") + "\n"},
        {{"check", P("none.upd")}, "velto: Firmware file not found: " + P("none.upd") + "\n"},
        {{"check", (kData / "sample_C0.upd").string(), "--signature", "1e9702"},
         "velto: Firmware File version is incorrect\n"},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        // Each failure exits with kExitFailure, and stderr must be exactly the message, prefixed
        // "velto: " and ending in a newline.
        EXPECT_EQ(r.status, kExitFailure) << c.args[1];
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(FirmwareCommands, PackRefusesWhatTheUpdateCouldNotUse) {
    // S-record lines, which `pack` must refuse as not Intel HEX.
    WriteTextFile(dir_ / "srec.hex", "S1130000000102030405060708090A0B0C0D0E0F74\nS9030000FC\n");
    const Result notIntel = Run({"pack", P("srec.hex"), P("out.upd"), "--version", "C0"});
    EXPECT_EQ(notIntel.status, kExitFailure);
    EXPECT_NE(notIntel.err.find("not an Intel HEX file"), std::string::npos) << notIntel.err;

    const Result noFolder =
        Run({"pack", (kData / "sample.hex").string(), P("missing/out.upd"), "--version", "C0"});
    EXPECT_EQ(noFolder.status, kExitFailure);
    // A failed pack leaves no output file, and it does not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.upd"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

TEST_F(FirmwareCommands, BadUsageExitsWithTwo) {
    const std::string hex = (kData / "sample.hex").string();
    // Cases cover no subcommand, an unknown one, missing or malformed arguments and options, too
    // many files, and one signature value. The versions "XYZ" and "100" are not two hex digits.
    const Args cases[] = {
        {},
        {"frob"},
        {"pack", hex},
        {"pack", hex, P("o.upd")},
        {"pack", hex, P("o.upd"), "--version", "XYZ"},
        {"pack", hex, P("o.upd"), "--version", "100"},
        {"pack", hex, P("o.upd"), "--version"},
        {"pack", hex, P("o.upd"), "--version", "C0", "--bogus", "1"},
        {"check"},
        {"check", "a.upd", "b.upd"},
        {"check", "a.upd", "--signature", "1E9999"},
        {"update", "a.upd", "b.upd"},
    };
    for (const Args& args : cases) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, kExitUsage) << ::testing::PrintToString(args);
        EXPECT_FALSE(r.err.empty());
    }
    // No usage error writes an output file.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "o.upd"));
}

TEST_F(FirmwareCommands, HelpDescribesTheSubcommands) {
    // Help is printed on stdout with exit 0 for the top level, for `pack` and for `check -h`, and
    // each lists both subcommands.
    for (const Args& args : {Args{"--help"}, Args{"pack", "--help"}, Args{"check", "-h"}}) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, kExitOk);
        EXPECT_NE(r.out.find("velto firmware pack IN.hex OUT.upd --version HH"), std::string::npos);
        EXPECT_NE(r.out.find("velto firmware check FILE.upd"), std::string::npos);
    }
}

}  // namespace
}  // namespace velto::cli
