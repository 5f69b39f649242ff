// The tool end to end over the real bridge's code: FtdiBridge on the stand-in for libftdi1,
// whose programmer is a simulator state. Each command must do and print what it does over the
// simulated bridge, and a trace must show the same bridge calls on both paths.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SlotToolFixture.h"
#include "app/cli/ErrorHints.h"

namespace velto::testing {
namespace {

enum class Route { Sim, Ftdi };

// What one run of the commands left: each command's status and output, the copies it made.
struct Session {
    std::vector<CliResult> results;
    std::string copy;
    std::string list;
};

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tool with a simulated programmer of type 2, reached by either route. Used inside the
// tests below, which compare the two routes.
class Tool final : public SlotTool {
  public:
    using SlotTool::bus_;
    using SlotTool::Path;
    using SlotTool::Run;
    void TestBody() override {}

    void Start(Route route) {
        InitSim(2);
        if (route == Route::Ftdi) {
            PlugIntoUsb();
        }
    }

    // identify, load-unit, list, new, list, copy-unit, in the folder's words with the
    // temporary folder's name taken out.
    Session RunTheCommands() {
        const std::string unit =
            (std::filesystem::path(VELTO_TEST_DATA) / "unit" / "type2-three-slots.prg").string();
        const std::vector<cli::Args> commands{
            {"identify"},
            {"load-unit", unit, "--yes"},
            {"list"},
            {"new", Blink18(), "--device", "PIC18F4550", "--description", "Blink 4550", "--yes"},
            {"list", "--tsv"},
            {"copy-unit", Path("copy.prg"), "--yes"},
            {"load-unit", Path("copy.prg"), "--yes"},
            {"list"},
        };
        Session session;
        for (const cli::Args& command : commands) {
            CliResult r = Run(command);
            EXPECT_EQ(r.status, cli::kExitOk) << command[0] << ": " << r.err;
            for (std::string* text : {&r.out, &r.err}) {
                for (std::size_t at;
                     (at = text->find(dir_.Path().string())) != std::string::npos;) {
                    text->replace(at, dir_.Path().string().size(), "DIR");
                }
            }
            session.results.push_back(r);
        }
        session.copy = ReadFile(Path("copy.prg"));
        session.list = session.results.back().out;
        return session;
    }
};

TEST(ToolOverFtdiBridge, RunsTheProgrammerCommandsAsOverTheSimulatedBridge) {
    Session sessions[2];
    for (const Route route : {Route::Sim, Route::Ftdi}) {
        SCOPED_TRACE(route == Route::Sim ? "sim" : "ftdi");
        Tool tool;
        tool.Start(route);
        sessions[static_cast<int>(route)] = tool.RunTheCommands();
    }
    const Session& sim = sessions[0];
    const Session& ftdi = sessions[1];
    ASSERT_EQ(sim.results.size(), ftdi.results.size());
    for (std::size_t i = 0; i < sim.results.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ftdi.results[i].status, sim.results[i].status);
        EXPECT_EQ(ftdi.results[i].out, sim.results[i].out);
    }
    EXPECT_TRUE(Contains(ftdi.results[0].out, "8-way Programmer: RM-8W")) << ftdi.results[0].out;
    EXPECT_TRUE(Contains(ftdi.results[4].out, "Blink 4550"));
    EXPECT_TRUE(Contains(ftdi.list, "Blink 4550"));
    EXPECT_EQ(ftdi.copy, sim.copy);
}

TEST(ToolOverFtdiBridge, TracesTheSameBridgeCallsAsTheSimulatedBridge) {
    std::string traces[2];
    for (const Route route : {Route::Sim, Route::Ftdi}) {
        Tool tool;
        tool.Start(route);
        const std::string unit =
            (std::filesystem::path(VELTO_TEST_DATA) / "unit" / "type2-three-slots.prg").string();
        ASSERT_EQ(tool.Run({"load-unit", unit, "--yes"}).status, cli::kExitOk);
        const std::string trace = tool.Path("trace.txt");
        ::setenv("VELTO_TRACE", trace.c_str(), 1);
        for (const cli::Args& command :
             {cli::Args{"identify"}, cli::Args{"list"}, cli::Args{"delete", "2", "--yes"}}) {
            EXPECT_EQ(tool.Run(command).status, cli::kExitOk) << command[0];
        }
        ::unsetenv("VELTO_TRACE");
        traces[static_cast<int>(route)] = ReadFile(trace);
    }
    EXPECT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[1], traces[0]);
}

TEST(ToolOverFtdiBridge, WithoutAProgrammerOnTheBusSaysSo) {
    Tool tool;
    tool.Start(Route::Ftdi);
    tool.bus_->Chips().clear();
    const CliResult r = tool.Run({"identify"});
    EXPECT_EQ(r.status, cli::kExitFailure);
    EXPECT_TRUE(Contains(r.err, "No USB devices found!")) << r.err;

    // The message stays as it is; the line after it says where to look, once per run, however
    // often and in whichever form the command printed the message.
    for (const cli::Args& command :
         {cli::Args{"identify"}, cli::Args{"list", "--yes"}, cli::Args{"erase-unit", "--yes"}}) {
        SCOPED_TRACE(command[0]);
        const CliResult failed = tool.Run(command);
        EXPECT_EQ(failed.status, cli::kExitFailure);
        const std::size_t message = failed.err.find("No USB devices found!\n");
        ASSERT_NE(message, std::string::npos) << failed.err;
        const std::string hint = cli::kNoDevicesHint;
        EXPECT_EQ(failed.err.find(hint), message + std::string("No USB devices found!\n").size())
            << failed.err;
        EXPECT_EQ(failed.err.find(hint, failed.err.find(hint) + 1), std::string::npos)
            << failed.err;
        EXPECT_NE(hint.find("velto doctor"), std::string::npos);
        EXPECT_NE(hint.find("VELTO_LINK=sim"), std::string::npos);
    }
}

}  // namespace
}  // namespace velto::testing
