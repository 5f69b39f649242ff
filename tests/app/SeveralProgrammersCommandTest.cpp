// `velto programmers`, --programmer and VELTO_PROGRAMMER on a bench of simulated programmers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "app/cli/CliCommand.h"
#include "app/cli/ErrorHints.h"
#include "sim/SimBridge.h"
#include "support/TempDir.h"

namespace velto::cli {
namespace {

using testing::TempDir;
using Result = testing::CliResult;

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A portable programmer "ZRMA" kept as always in the simulator folder itself and an 8-way one
// "P2A" beside it, made by the tool itself.
class Bench : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::CopyShippedProgSetting(program_);
        ASSERT_EQ(Run({"sim", "init", "--type", "3"}).status, kExitOk);
        const Result second = Run({"sim", "init", "--type", "2", "--serial", "P2A"});
        ASSERT_EQ(second.status, kExitOk) << second.err;
        EXPECT_TRUE(Holds(second.out, (sim_ / "P2A").string())) << second.out;
    }
    void TearDown() override { ::unsetenv("VELTO_PROGRAMMER"); }

    Result Run(const Args& args) { return testing::RunCli(dir_ / "bin" / "velto", args); }

    TempDir dir_;
    std::filesystem::path program_ = dir_ / "program";
    std::filesystem::path sim_ = dir_ / "sim";
    testing::SimulatedToolEnvironment environment_{sim_, dir_ / "data", program_};
};

TEST_F(Bench, ProgrammersListsAndIdentifiesEach) {
    const Result r = Run({"programmers"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out,
              "Serial            Description    Location  Firmware  Programmer\n"
              "ZRMA              Dual RS232 A   1-1       0x82      type 3 (Portable Programmer "
              "- RM-L4 (With LCD))\n"
              "P2A               Dual RS232 A   1-2       0xC1      type 2 (8-way Programmer: "
              "RM-8W )\n");
}

TEST_F(Bench, ProgrammersAsJson) {
    // One that cannot be identified is listed all the same, with the reason.
    ASSERT_EQ(Run({"sim", "fault", "no-isp-echo", "--programmer", "P2A"}).status, kExitOk);
    const Result r = Run({"programmers", "--json"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    const nlohmann::json& list = doc.at("programmers");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].at("serial"), "ZRMA");
    EXPECT_EQ(list[0].at("description"), "Dual RS232 A");
    EXPECT_EQ(list[0].at("location"), "1-1");
    EXPECT_EQ(list[0].at("identified"), true);
    EXPECT_EQ(list[0].at("type"), 3);
    EXPECT_EQ(list[0].at("firmwareVersion"), 0x82);
    EXPECT_EQ(list[0].at("expectedFirmwareVersion"), 0x82);
    EXPECT_TRUE(list[0].at("problem").is_null());
    EXPECT_EQ(list[1].at("serial"), "P2A");
    EXPECT_EQ(list[1].at("location"), "1-2");
    EXPECT_EQ(list[1].at("identified"), false);
    EXPECT_TRUE(list[1].at("type").is_null());
    EXPECT_EQ(list[1].at("problem"), "Programmer not Detected");
}

struct ChoiceCase {
    const char* name;
    Args args;
    const char* environment;  // VELTO_PROGRAMMER, or null
    int status;
    const char* out;  // part of stdout
    const char* err;  // part of stderr
};

class BenchChoice : public Bench, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(BenchChoice, PicksOrRefuses) {
    const ChoiceCase& c = GetParam();
    if (c.environment != nullptr) {
        ::setenv("VELTO_PROGRAMMER", c.environment, 1);
    }
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(Holds(r.out, c.out)) << r.out;
    EXPECT_TRUE(Holds(r.err, c.err)) << r.err;
}

constexpr const char* kType2 = "Programmer type:  2";
constexpr const char* kType3 = "Programmer type:  3";
constexpr const char* kSeveral =
    "velto: Several programmers are connected - choose one by its serial number or USB "
    "location:\n  ZRMA at USB 1-1\n  P2A at USB 1-2\n";

INSTANTIATE_TEST_SUITE_P(
    Commands, BenchChoice,
    ::testing::Values(
        ChoiceCase{"NoneChosen", {"identify"}, nullptr, kExitUsage, "", kSeveral},
        ChoiceCase{"ListNoneChosen", {"list"}, nullptr, kExitUsage, "", kSeveral},
        ChoiceCase{
            "OptionFirst", {"--programmer", "P2A", "identify"}, nullptr, kExitOk, kType2, ""},
        ChoiceCase{"OptionAfter", {"identify", "--programmer=ZRMA"}, nullptr, kExitOk, kType3, ""},
        ChoiceCase{"ByLocation", {"identify", "--programmer", "1-2"}, nullptr, kExitOk, kType2, ""},
        ChoiceCase{"Environment", {"identify"}, "P2A", kExitOk, kType2, ""},
        ChoiceCase{"OptionOutranksEnvironment",
                   {"--programmer", "ZRMA", "identify"},
                   "P2A",
                   kExitOk,
                   kType3,
                   ""},
        ChoiceCase{"NotConnected",
                   {"--programmer", "P9A", "list"},
                   nullptr,
                   kExitFailure,
                   "",
                   "velto: Programmer P9A is not connected\nConnected programmers:\n  ZRMA at "
                   "USB 1-1\n  P2A at USB 1-2\n"},
        ChoiceCase{"NoValue",
                   {"identify", "--programmer"},
                   nullptr,
                   kExitUsage,
                   "",
                   "--programmer needs a serial number"},
        ChoiceCase{"SimShowChosen",
                   {"sim", "show", "--programmer", "P2A"},
                   nullptr,
                   kExitOk,
                   "Programmer type:   2",
                   ""},
        ChoiceCase{"SimShowDefault", {"sim", "show"}, nullptr, kExitOk, "Programmer type:   3", ""},
        ChoiceCase{"SimInitBadSerial",
                   {"sim", "init", "--serial", "../up"},
                   nullptr,
                   kExitUsage,
                   "",
                   "A serial number is 1 to 16 letters"}),
    [](const ::testing::TestParamInfo<ChoiceCase>& param) { return param.param.name; });

TEST_F(Bench, CommandsReachOnlyTheChosenProgrammer) {
    const std::string unit = std::string(VELTO_TEST_DATA) + "/unit/type2-three-slots.prg";
    const Result load = Run({"--programmer", "P2A", "load-unit", unit, "--yes"});
    ASSERT_EQ(load.status, kExitOk) << load.err;
    const Result second = Run({"--programmer", "P2A", "list"});
    ASSERT_EQ(second.status, kExitOk) << second.err;
    EXPECT_FALSE(Holds(second.out, "holds no programs")) << second.out;
    const Result first = Run({"--programmer", "ZRMA", "list"});
    ASSERT_EQ(first.status, kExitOk) << first.err;
    EXPECT_EQ(first.out,
              "The programmer holds no programs.\n"
              "Used: 0 of 31 slots, 0 of 8192 pages (8192 pages free)\n");

    // A fault set for one programmer is met by that one alone.
    ASSERT_EQ(Run({"sim", "fault", "no-supply-voltage", "--programmer", "P2A"}).status, kExitOk);
    const Result faulty = Run({"--programmer", "P2A", "identify"});
    EXPECT_EQ(faulty.status, kExitFailure);
    EXPECT_TRUE(Holds(faulty.err, "No Voltage Detected!")) << faulty.err;
    EXPECT_EQ(Run({"--programmer", "ZRMA", "identify"}).status, kExitOk);
}

TEST(NoProgrammers, ProgrammersFailsWithTheLinksMessage) {
    TempDir dir;
    testing::SimulatedToolEnvironment environment{dir / "sim", dir / "data", dir / "program"};
    for (const bool json : {false, true}) {
        const Result r = testing::RunCli(
            dir / "bin" / "velto", json ? Args{"programmers", "--json"} : Args{"programmers"});
        EXPECT_EQ(r.status, kExitFailure);
        EXPECT_EQ(r.err, std::string("velto: No USB devices found!\n") + cli::kNoDevicesHint);
        if (json) {
            EXPECT_EQ(nlohmann::json::parse(r.out).at("programmers").size(), 0u);
        }
    }
}

TEST(OnlySerialFolders, SimCommandsAskWhichOneWhenSeveral) {
    TempDir dir;
    testing::SimulatedToolEnvironment environment{dir / "sim", dir / "data", dir / "program"};
    const auto run = [&](const Args& args) { return testing::RunCli(dir / "bin" / "velto", args); };
    ASSERT_EQ(run({"sim", "init", "--serial", "P1A", "--type", "0"}).status, kExitOk);
    // The only programmer kept there is the one meant.
    EXPECT_TRUE(Holds(run({"sim", "show"}).out, "Programmer type:   0"));
    ASSERT_EQ(run({"sim", "init", "--serial", "P2A", "--type", "1"}).status, kExitOk);
    const Result several = run({"sim", "show"});
    EXPECT_EQ(several.status, kExitUsage);
    EXPECT_TRUE(Holds(several.err, "choose one with --programmer SERIAL: P1A P2A")) << several.err;
    EXPECT_TRUE(Holds(run({"sim", "show", "--programmer", "1-2"}).out, "Programmer type:   1"));
}

}  // namespace
}  // namespace velto::cli
