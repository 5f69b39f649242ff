#include <gtest/gtest.h>

#include <string>

#include "SlotToolFixture.h"
#include "app/cli/CommandExamples.h"

namespace velto::testing {
namespace {

using Conventions = SlotTool;

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

cli::Args Words(std::string_view line) {
    cli::Args words;
    std::string word;
    for (const char c : line) {
        if (c == ' ') {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    words.push_back(word);
    return words;
}

TEST_F(Conventions, EveryCommandsHelpEndsWithItsExamples) {
    for (const cli::CommandExamples& e : cli::AllCommandExamples()) {
        cli::Args words = Words(e.command);
        words.erase(words.begin());  // "velto"
        words.push_back("--help");
        const CliResult r = Run(words);
        EXPECT_EQ(r.status, cli::kExitOk) << e.command;
        std::string tail = "\nExamples:\n";
        for (const std::string_view line : e.lines) {
            EXPECT_EQ(line.rfind(e.command, 0), 0U) << line;
            tail += "  " + std::string(line) + "\n";
        }
        EXPECT_TRUE(r.out.ends_with(tail)) << e.command << ":\n" << r.out;
    }
}

// Scripts pass --yes always: commands that ask nothing take it, before or after their words.
TEST_F(Conventions, EveryCommandTakesYes) {
    InitSim(3);
    New(Blink16(), "PIC16F877A", "One", {"--yes"});
    const std::vector<cli::Args> commands{
        {"devices", "--yes"},
        {"hex", "info", Blink16(), "--yes"},
        {"hex", "check", Blink16(), "--device", "PIC16F877A", "--yes"},
        {"identify", "--yes"},
        {"programmers", "--yes"},
        {"find", "One", "--yes"},
        {"log", "--yes"},
        {"sim", "show", "--yes"},
        {"--yes", "list"},
        {"-y", "devices", "--family", "16f"},
    };
    for (const cli::Args& args : commands) {
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, cli::kExitOk) << args[0] << " " << args[1] << "\n" << r.err;
    }
}

TEST_F(Conventions, AFailureIsToldOnceInOneForm) {
    InitSim(3);
    ASSERT_EQ(Run({"sim", "fault", "store-wrong-page", "3"}).status, cli::kExitOk);
    const CliResult r =
        Run({"new", Blink16(), "--device", "PIC16F877A", "--description", "X", "--yes"});
    EXPECT_EQ(r.status, cli::kExitFailure);
    EXPECT_EQ(Count(r.err, "Verify failed at page 3"), 1U) << r.err;
    EXPECT_TRUE(Contains(r.err, "velto: Verify failed at page 3\n")) << r.err;
}

TEST_F(Conventions, QuietLeavesTheErrorsAndTheResults) {
    InitSim(3);
    const cli::Args newSlot{"--quiet",    "new",           Blink16(), "--device",
                            "PIC16F877A", "--description", "One",     "--yes"};
    ASSERT_EQ(Run({"sim", "fault", "store-wrong-page", "3"}).status, cli::kExitOk);
    const CliResult failed = Run(newSlot);
    EXPECT_EQ(failed.status, cli::kExitFailure);
    EXPECT_TRUE(Contains(failed.err, "velto: Verify failed at page 3")) << failed.err;
    EXPECT_FALSE(Contains(failed.err, "Loading Programmer: ")) << failed.err;
    EXPECT_FALSE(Contains(failed.err, "[#")) << failed.err;

    ASSERT_EQ(Run({"sim", "fault", "--clear"}).status, cli::kExitOk);
    cli::Args loudNew = newSlot;
    loudNew.erase(loudNew.begin());
    const CliResult loud = Run(loudNew);
    ASSERT_EQ(loud.status, cli::kExitOk) << loud.err;
    ASSERT_TRUE(Contains(loud.err, "Loading Programmer: ")) << loud.err;
    cli::Args quietNew = newSlot;
    quietNew[0] = "-q";
    const CliResult quiet = Run(quietNew);
    EXPECT_EQ(quiet.status, cli::kExitOk) << quiet.err;
    EXPECT_FALSE(Contains(quiet.err, "Loading Programmer: ")) << quiet.err;
    EXPECT_FALSE(Contains(quiet.err, "[#")) << quiet.err;
    EXPECT_TRUE(Contains(quiet.out, "002 One  pic16f877a_blink.hex  PIC16F877A")) << quiet.out;
}

TEST_F(Conventions, VerboseTellsEveryBridgeCallWithoutItsBytes) {
    InitSim(3);
    const CliResult r = Run({"-v", "identify"});
    EXPECT_EQ(r.status, cli::kExitOk) << r.err;
    EXPECT_TRUE(Contains(r.err, "GetDeviceCount -> 0 count=2\n")) << r.err;
    EXPECT_TRUE(Contains(r.err, "\nWrite ")) << r.err;
    EXPECT_FALSE(Contains(r.err, " put=3: ")) << r.err;
    EXPECT_EQ(r.out, Run({"identify"}).out);
    EXPECT_EQ(Run({"--quiet", "--verbose", "list"}).status, cli::kExitUsage);
}

TEST_F(Conventions, AQuestionWithoutATerminalSaysHowToAnswerIt) {
    InitSim(3);
    New(Blink16(), "PIC16F877A", "One", {"--yes"});
    const CliResult r = Run({"delete", "1"});
    EXPECT_EQ(r.status, cli::kExitFailure);
    EXPECT_TRUE(Contains(r.err,
                         "velto: no terminal to answer 'Are you sure you want to delete "
                         "entry 1"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "': pass --yes\n")) << r.err;
    EXPECT_EQ(Rows().size(), 2U);
}

// Nothing to erase or update: the link's message, and no question whose answer cannot matter.
TEST_F(Conventions, NoProgrammerIsToldBeforeAnyQuestion) {
    InitSim(3);
    PlugIntoUsb();
    bus_->Chips().clear();
    for (const cli::Args& args : {cli::Args{"erase-unit"}, cli::Args{"firmware", "update"}}) {
        const CliResult r = Run(args, "y\n", true);
        EXPECT_EQ(r.status, cli::kExitFailure) << args[0];
        EXPECT_EQ(r.err.rfind("velto: No USB devices found!\n", 0), 0U) << r.err;
        EXPECT_FALSE(Contains(r.err, "Are you sure")) << r.err;
        EXPECT_FALSE(Contains(r.err, "[OK/Cancel]")) << r.err;
    }
}

}  // namespace
}  // namespace velto::testing
