#include <gtest/gtest.h>

#include <cstdlib>

#include "CliTestSupport.h"
#include "app/cli/CliCommand.h"
#include "hex/HexFile.h"
#include "hex/MemoryImage.h"
#include "sim/SimBridge.h"
#include "support/TempDir.h"

namespace velto::cli {
namespace {

using testing::TempDir;
using testing::WriteTextFile;

using Result = testing::CliResult;

class SimCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program folder is the fake executable's folder; progsetting.ini only when a
        // test writes one.
        ::unsetenv("VELTO_PROGRAM_DIR");
        ::unsetenv("VELTO_SIM_DIR");
        WriteTextFile(dir_ / "velto", "");
    }

    Result Run(Args args) {
        args.insert(args.begin(), "sim");
        return testing::RunCli(dir_ / "velto", args);
    }

    std::string State() const { return (dir_ / "state").string(); }

    TempDir dir_;
};

// Every fault of the table can be set from the command line, is shown, reaches the bridge
// that later commands open, and stays until --clear.
TEST_F(SimCommands, EveryFaultIsSetShownKeptAndCleared) {
    ASSERT_EQ(Run({"init", "--type", "2", "--dir", State()}).status, kExitOk);
    const Result help = Run({"fault", "--help"});
    EXPECT_EQ(help.status, kExitOk);
    for (const sim::SimFaultKind& kind : sim::SimFaultKinds()) {
        EXPECT_NE(help.out.find(std::string(kind.help)), std::string::npos) << kind.name;
        Args args{"fault", std::string(kind.name)};
        if (!kind.argument.empty()) {
            args.push_back("0x10");
        }
        args.insert(args.end(), {"--dir", State()});
        const Result set = Run(args);
        ASSERT_EQ(set.status, kExitOk) << kind.name << ": " << set.err;
        const sim::SimFaults faults = sim::LoadSimFaults(State());
        EXPECT_EQ(kind.get(faults), kind.argument.empty() ? 0u : 16u) << kind.name;
        const std::string expected = std::string(kind.name) + (kind.argument.empty() ? "" : " 16");
        EXPECT_NE(Run({"show", "--dir", State()}).out.find(expected), std::string::npos)
            << kind.name;
    }
    // A later command's bridge meets them.
    EXPECT_EQ(sim::OpenPersistentSim(State())->Faults().failWritePage, 16u);

    ASSERT_EQ(Run({"fault", "--clear", "--dir", State()}).status, kExitOk);
    EXPECT_NE(Run({"show", "--dir", State()}).out.find("Faults:            none\n"),
              std::string::npos);
    EXPECT_FALSE(sim::OpenPersistentSim(State())->Faults().failWritePage.has_value());
}

TEST_F(SimCommands, FaultUsageErrors) {
    ASSERT_EQ(Run({"init", "--dir", State()}).status, kExitOk);
    struct Case {
        Args args;
        const char* message;
    };
    const Case cases[] = {
        {{"fault"}, "name a fault, or --clear"},
        {{"fault", "bogus"}, "unknown fault 'bogus'"},
        {{"fault", "fail-write-page"}, "usage: velto sim fault fail-write-page N"},
        {{"fault", "fail-write-page", "x"}, "usage: velto sim fault fail-write-page N"},
        {{"fault", "no-supply-voltage", "1"}, "usage: velto sim fault no-supply-voltage"},
        {{"fault", "--clear", "no-isp-echo"}, "--clear clears every fault and takes no name"},
    };
    for (const Case& c : cases) {
        Args args = c.args;
        args.insert(args.end(), {"--dir", State()});
        const Result r = Run(args);
        EXPECT_EQ(r.status, kExitUsage) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(Run({"fault", "no-isp-echo", "--dir", (dir_ / "none").string()}).status,
              kExitFailure);
}

TEST_F(SimCommands, InitMatchesTheVersionTheSettingsFileExpectsForTheType) {
    WriteTextFile(dir_ / "progsetting.ini", "[AppSetting]\r\nSVERZRM=$C4\r\nSVERZRMSUPER=$85\r\n");
    struct Case {
        const char* type;
        std::uint8_t version;
    };
    for (const Case c : {Case{"0", 0xC4}, Case{"2", 0xC4}, Case{"3", 0x85}}) {
        const Result r = Run({"init", "--type", c.type, "--dir", State()});
        ASSERT_EQ(r.status, kExitOk) << r.err;
        const sim::SimState state = sim::LoadSimState(State());
        EXPECT_EQ(state.type, c.type[0] - '0');
        EXPECT_EQ(state.firmwareVersion, c.version) << "type " << c.type;
        EXPECT_EQ(sim::FirmwareVersionInFlash(state.controller.flash), c.version);
    }
}

TEST_F(SimCommands, InitWithoutSettingsFileUsesTheIdentificationDefaults) {
    ASSERT_EQ(Run({"init", "--type", "1", "--dir", State()}).status, kExitOk);
    EXPECT_EQ(sim::LoadSimState(State()).firmwareVersion, 0xC1);
    ASSERT_EQ(Run({"init", "--dir", State()}).status, kExitOk);
    const sim::SimState state = sim::LoadSimState(State());
    EXPECT_EQ(state.type, 3);
    EXPECT_EQ(state.firmwareVersion, 0x82);
}

TEST_F(SimCommands, InitTakesVersionEepromFlagsAndTheDefaultFolderFromTheEnvironment) {
    ::setenv("VELTO_SIM_DIR", State().c_str(), 1);
    const Result r = Run({"init", "--type", "2", "--firmware-version", "7A", "--no-eeprom-marker",
                          "--no-voltage-sense"});
    ::unsetenv("VELTO_SIM_DIR");
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const sim::SimState state = sim::LoadSimState(State());
    EXPECT_EQ(state.firmwareVersion, 0x7A);
    EXPECT_FALSE(state.eepromMarker);
    EXPECT_FALSE(state.voltageSense);
}

TEST_F(SimCommands, InitFromAWholeUnitFileAndShow) {
    MemoryImage image(270336);
    const std::uint8_t header[] = {0xFF, 0xFF, 0x00, 0x02, 0x00, 0x00, 'T', 'E', 'S', 'T'};
    for (std::uint32_t i = 0; i < sizeof header; ++i) {
        image.SetValue(i, header[i]);
    }
    image.SetValue(264 + 5, 0x12);  // page 1
    WriteTextFile(dir_ / "unit.prg", FormatHexText(image, HexFormat::IntelLinear));

    ASSERT_EQ(Run({"init", "--type", "0", "--from", (dir_ / "unit.prg").string(), "--dir", State()})
                  .status,
              kExitOk);
    EXPECT_EQ(sim::LoadSimState(State()).dataFlash[264 + 5], 0x12);

    const Result r = Run({"show", "--dir", State()});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.out.find("Programmer type:   0 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("270336 bytes, 1024 pages of 264 bytes, identity 1F 23"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Firmware version:  0xC1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Used pages:        2 of 1024"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Slot headers:      1"), std::string::npos) << r.out;
}

TEST_F(SimCommands, FailuresAndBadUsage) {
    Result r = Run({"show", "--dir", State()});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find(State()), std::string::npos) << r.err;

    r = Run({"init", "--from", (dir_ / "missing.prg").string(), "--dir", State()});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_FALSE(sim::SimStateExists(State()));

    EXPECT_EQ(Run({"init", "--type", "4"}).status, kExitUsage);
    EXPECT_EQ(Run({"init", "--firmware-version", "XYZ"}).status, kExitUsage);
    EXPECT_EQ(Run({"init", "--dir"}).status, kExitUsage);
    EXPECT_EQ(Run({"frob"}).status, kExitUsage);
    EXPECT_EQ(Run({"--help"}).status, kExitOk);
}

}  // namespace
}  // namespace velto::cli
