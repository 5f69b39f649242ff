// What the commands make of the words and names they are given: slot numbers, folders where
// files belong, and the environment's settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SlotToolFixture.h"

namespace velto::cli {
namespace {

using testing::CliResult;
using testing::Contains;

class CommandInputs : public testing::SlotTool {};

// One rule for every command that takes a slot: a decimal number from 1 to 31. Blanks, signs,
// hex and exponents used to be taken as 1 by some parsers and refused by others.
TEST_F(CommandInputs, ASlotNumberIsDecimalDigitsOnly) {
    for (const std::string text : {"1 ", " 1", "1e0", "0x1", "+1", "0", "32", "", "1.0", "001"}) {
        for (const Args& args :
             {Args{"delete", text}, Args{"details", text}, Args{"replace", text, Blink18()},
              Args{"check", text, Blink18()}}) {
            const CliResult r = Run(args);
            EXPECT_EQ(r.status, kExitUsage) << args[0] << " '" << text << "'\n" << r.err;
            EXPECT_TRUE(Contains(r.err, "'" + text +
                                            "' is not a slot number: give a decimal number "
                                            "from 1 to 31"))
                << args[0] << " '" << text << "'\n"
                << r.err;
        }
    }
    for (const std::string text : {"1", "01", "08", "31"}) {
        const CliResult r = Run({"delete", text});
        EXPECT_NE(r.status, kExitUsage) << text << "\n" << r.err;
    }
}

TEST_F(CommandInputs, AFolderWhereTheFirmwareFileBelongsIsToldAsAFolder) {
    const CliResult r = Run({"firmware", "check", dir_.Path().string()});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_EQ(r.err, "velto: Firmware file is a folder: " + dir_.Path().string() + "\n");
}

// A folder given to --save-profile gets the profile inside it, named after the slot's file.
TEST_F(CommandInputs, DetailsSaveTheProfileIntoAFolder) {
    InitSim(3);
    New(Blink18(), "PIC18F4550", "Board");
    const std::filesystem::path folder = dir_ / "profiles";
    std::filesystem::create_directories(folder);
    const CliResult r = Run({"details", "1", "--save-profile", folder.string()});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::filesystem::path saved = folder / "pic18f4550_blink.prj";
    EXPECT_TRUE(std::filesystem::is_regular_file(saved));
    EXPECT_TRUE(Contains(r.out, "Profile saved: " + saved.string() + "\n")) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "profiles.prj"));
}

TEST_F(CommandInputs, AnUnwritableTraceIsWarnedOfOnce) {
    InitSim(3);
    const std::string trace = (dir_ / "no-such-folder" / "trace.txt").string();
    ::setenv("VELTO_TRACE", trace.c_str(), 1);
    const CliResult r = Run({"list"});
    ::unsetenv("VELTO_TRACE");
    EXPECT_EQ(r.status, kExitOk) << r.err;
    const std::string warning = "velto: warning: VELTO_TRACE names " + trace +
                                ", which cannot be written: the bridge calls are not traced\n";
    const auto first = r.err.find(warning);
    ASSERT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(warning, first + 1), std::string::npos) << r.err;
}

// A programmer name with control characters is shown escaped, never sent to the terminal.
TEST_F(CommandInputs, ControlCharactersOfTheChosenProgrammerAreShownEscaped) {
    InitSim(3);
    ::setenv("VELTO_PROGRAMMER", "\x1b[2JP\x07", 1);
    const CliResult r = Run({"list"});
    ::unsetenv("VELTO_PROGRAMMER");
    EXPECT_NE(r.status, kExitOk);
    EXPECT_TRUE(Contains(r.err, "Programmer \\x1B[2JP\\x07 is not connected")) << r.err;
    EXPECT_FALSE(Contains(r.err, "\x1b")) << r.err;
    EXPECT_FALSE(Contains(r.err, "\x07")) << r.err;
}

}  // namespace
}  // namespace velto::cli
