/*
 * Runs `velto identify` and the link selection against a simulated programmer whose state is saved
 * in a temporary folder. Each test first saves a programmer of a chosen type and firmware version
 * with SimProgrammer, then starts the built tool with Run and checks its exit status, stdout and
 * stderr. The fixture copies the shipped settings file into a temporary program folder before
 * every test, so a test that needs it missing removes it first. The last test feeds LinkSelection
 * a map in place of the process environment to check which bridge and clock it picks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "CliTestSupport.h"
#include "app/cli/CliCommand.h"
#include "app/shared/LinkSelection.h"
#include "sim/SimBridge.h"
#include "support/TempDir.h"

namespace velto::cli {
namespace {

using testing::ReadTextFile;
using testing::TempDir;
using testing::WriteTextFile;

using Result = testing::CliResult;

// `velto identify` on a simulated programmer kept in a temporary folder, with the shipped
// progsetting.ini in a temporary program folder.
class IdentifyCommand : public ::testing::Test {
  protected:
    // Runs before every test, so each test starts with the settings file present; the no-settings
    // test deletes it again.
    void SetUp() override { testing::CopyShippedProgSetting(program_); }

    // Each call overwrites the saved state, so one test can run the tool against several
    // programmers in turn. With `marker` false the tool fails with the dongle message checked
    // below.
    void SimProgrammer(int type, std::uint8_t version, bool marker = true) {
        sim::SimState state = sim::MakeState(type, version);
        state.eepromMarker = marker;
        sim::SaveSimState(sim_, state);
    }

    // Starts the tool built under the temporary folder; with no arguments it runs plain
    // `identify`.
    Result Run(const Args& args = {"identify"}) {
        return testing::RunCli(dir_ / "bin" / "velto", args);
    }

    // Members are built in declaration order, so `dir_` exists before `program_` and `sim_` are
    // made from it, and `environment_` comes last because it takes all three paths.
    TempDir dir_;
    std::filesystem::path program_ = dir_ / "program";
    std::filesystem::path sim_ = dir_ / "sim";
    testing::SimulatedToolEnvironment environment_{sim_, dir_ / "data", program_};
};

TEST_F(IdentifyCommand, ReportsEachProgrammerType) {
    struct Case {
        int type;
        std::uint8_t version;
        const char* typeLine;
        const char* sizes;
    };
    // Type 3 expects firmware 0x82 and types 0 to 2 expect 0xC1, so every case reports the version
    // it expects.
    const Case cases[] = {
        {0, 0xC1, "Programmer type:  0 (New Programmer: RM-7 (Black Box))",
         "DataFlash size:   270336 bytes\nPage size:        264 bytes\nSlots:            1 "},
        {1, 0xC1, "Programmer type:  1 (Old  Programmer: RM-5U (yellow box))",
         "DataFlash size:   270336 bytes\nPage size:        264 bytes\nSlots:            1 "},
        {2, 0xC1, "Programmer type:  2 (8-way Programmer: RM-8W )",
         "DataFlash size:   2097152 bytes\nPage size:        512 bytes\nSlots:            8 "},
        {3, 0x82, "Programmer type:  3 (Portable Programmer - RM-L4 (With LCD))",
         "DataFlash size:   8388608 bytes\nPage size:        1024 bytes\nSlots:            31 "},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the programmer type it was checking.
        SCOPED_TRACE(c.type);
        SimProgrammer(c.type, c.version);
        const Result r = Run();
        ASSERT_EQ(r.status, kExitOk) << r.err;
        EXPECT_NE(r.out.find(c.typeLine), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.sizes), std::string::npos) << r.out;
        // Only the two versions used in `cases` occur, so the ternary covers them; type 3 gives
        // "0x82".
        const std::string version = c.version == 0x82 ? "0x82" : "0xC1";
        EXPECT_NE(r.out.find("Firmware version: expected " + version + ", reported " + version),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(IdentifyCommand, AFailureExitsWithTheMessageOnItsLines) {
    // 0xC0 is not the 0xC1 a type-0 programmer expects. The two-line message keeps its line break,
    // "velto: " appears only once at the start, and stdout stays empty.
    SimProgrammer(0, 0xC0);
    Result r = Run();
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_EQ(r.err, "velto: Programmer Needs Firmware update\nPress OK to Update\n");
    EXPECT_EQ(r.out, "");

    // The right version but a cleared marker gives a different failure.
    SimProgrammer(0, 0xC1, false);
    r = Run();
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_EQ(r.err, "velto: USB dongle not recognised - unplug and reconnect dongle\n");
}

TEST_F(IdentifyCommand, WithoutSettingsFileTellsWhereItLookedAndUsesTheDefaults) {
    // Without the file the command still succeeds. It names the folder it searched, with a
    // trailing slash, and falls back on defaults that still expect 0x82 for type 3.
    std::filesystem::remove(program_ / "progsetting.ini");
    SimProgrammer(3, 0x82);
    const Result r = Run();
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.err, "Cannot find settings files in\n" + program_.string() +
                         "/\nInstaller gives location of setting files folder on first page\n"
                         "Please move the settings files there or contact Velto support\n");
    EXPECT_NE(r.out.find("expected 0x82, reported 0x82"), std::string::npos);
}

TEST_F(IdentifyCommand, TheTraceShowsTheSetUpBytes) {
    SimProgrammer(1, 0xC1);
    ::setenv("VELTO_TRACE", (dir_ / "trace.txt").c_str(), 1);
    ASSERT_EQ(Run().status, kExitOk);
    const std::string trace = ReadTextFile(dir_ / "trace.txt");
    // The trace records the bytes written and the serial-number open, each as a whole line.
    EXPECT_NE(trace.find("Write 7 -> 0 put=7: 86 17 00 85 82 01 0F\n"), std::string::npos);
    EXPECT_NE(trace.find("OpenBySerialNumber \"ZRMA\" -> 0\n"), std::string::npos);
}

TEST_F(IdentifyCommand, WithoutASimulatedProgrammerSaysHowToMakeOne) {
    // No SimProgrammer call, so the sim folder holds no state and the error points to `velto sim
    // init`.
    const Result r = Run();
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("velto sim init"), std::string::npos) << r.err;
}

TEST_F(IdentifyCommand, UsageErrors) {
    // An unknown option exits with the usage status; `--help` succeeds and prints the usage on
    // stdout.
    EXPECT_EQ(Run({"identify", "--bogus"}).status, kExitUsage);
    const Result help = Run({"identify", "--help"});
    EXPECT_EQ(help.status, kExitOk);
    EXPECT_NE(help.out.find("Usage: velto identify"), std::string::npos);
}

TEST(LinkSelectionTest, ChoosesTheBridgeAndClockFromTheEnvironment) {
    TempDir dir;
    sim::SaveSimState(dir / "sim", sim::MakeState(0, 0xC1));
    std::map<std::string, std::string> env{{"VELTO_LINK", "sim"},
                                           {"VELTO_SIM_DIR", (dir / "sim").string()}};
    // Names missing from the map give nullopt. The lambda captures `env` by reference, so the
    // reassignments below change what later calls see.
    const auto lookup = [&env](const char* name) -> std::optional<std::string> {
        const auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    auto simulated = shared::LinkSelection::FromEnvironment(lookup);
    EXPECT_TRUE(simulated->Simulated());
    // A simulated link uses a VirtualClock unless VELTO_SIM_REALTIME is set, as the next step
    // shows.
    EXPECT_NE(dynamic_cast<VirtualClock*>(&simulated->GetClock()), nullptr);

    env["VELTO_SIM_REALTIME"] = "1";
    auto realtime = shared::LinkSelection::FromEnvironment(lookup);
    EXPECT_NE(dynamic_cast<SystemClock*>(&realtime->GetClock()), nullptr);

    // Assigning a new map drops VELTO_SIM_DIR and the realtime flag.
    env = {{"VELTO_LINK", "ftdi"}};
    auto real = shared::LinkSelection::FromEnvironment(lookup);
    EXPECT_FALSE(real->Simulated());
    // Preset to 99 so the check proves GetDeviceCount actually wrote 0.
    std::uint32_t count = 99;
    real->GetBridge().GetDeviceCount(count);
    EXPECT_EQ(count, 0u);  // no FTDI device on the machine that runs the tests

    env = {{"VELTO_LINK", "usb"}};
    // A link name that is neither "sim" nor "ftdi" throws.
    EXPECT_THROW(shared::LinkSelection::FromEnvironment(lookup), std::runtime_error);

    // A simulator folder with no programmer in it: the tool names the folder, the window sees
    // no programmer plugged in.
    env = {{"VELTO_LINK", "sim"}, {"VELTO_SIM_DIR", (dir / "empty").string()}};
    EXPECT_THROW(shared::LinkSelection::FromEnvironment(lookup), std::runtime_error);
    // Unplugged turns the missing simulator into a bridge that lists no devices, where the default
    // throws.
    auto absent = shared::LinkSelection::FromEnvironment(
        lookup, shared::LinkSelection::AbsentSimulator::Unplugged);
    count = 99;
    absent->GetBridge().GetDeviceCount(count);
    EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace velto::cli
