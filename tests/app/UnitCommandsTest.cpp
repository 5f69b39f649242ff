#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "CliTestSupport.h"
#include "app/cli/CliCommand.h"
#include "hex/HexFile.h"
#include "hex/MemoryImage.h"
#include "link/DataFlashPages.h"
#include "sim/SimBridge.h"
#include "support/TempDir.h"

namespace velto::cli {
namespace {

using testing::TempDir;
using testing::WriteTextFile;

using Result = testing::CliResult;

constexpr std::uint32_t kType2Size = 2097152;
constexpr std::uint32_t kType2SlotBytes = 262144;

// A whole-unit image of a type-2 programmer holding `slots` slots of three pages each, with the
// empty-slot headers a copy writes.
MemoryImage Type2Unit(int slots) {
    MemoryImage image(kType2Size);
    for (int k = 0; k < 8; ++k) {
        const std::uint32_t at = static_cast<std::uint32_t>(k) * kType2SlotBytes;
        if (k >= slots) {
            std::fill_n(image.DataPointer(at), 128, std::uint8_t{0xFE});
            continue;
        }
        std::uint8_t* h = image.DataPointer(at);
        std::fill_n(h, 128, std::uint8_t{' '});
        const std::uint32_t next = static_cast<std::uint32_t>(k + 1) * 512;
        h[0] = static_cast<std::uint8_t>(next & 0xFF);
        h[1] = static_cast<std::uint8_t>(next >> 8);
        h[2] = 0;
        h[3] = 3;
        h[4] = 0;
        h[5] = 0;
        const std::string description =
            "00" + std::to_string(k + 1) + " Slot number " + std::to_string(k + 1);
        const std::string file = "file" + std::to_string(k + 1) + ".hex";
        std::copy(description.begin(), description.end(), h + 6);
        std::copy(file.begin(), file.end(), h + 95);
        h[115] = 0xFF;
        const std::string device = "PIC18F4520";
        std::copy(device.begin(), device.end(), h + 116);
        std::fill_n(image.DataPointer(at + 512), 1024, static_cast<std::uint8_t>(0x10 + k));
    }
    return image;
}

class UnitCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteTextFile(dir_ / "velto", "");
        WriteTextFile(dir_ / "progsetting.ini",
                      "[AppSetting]\r\nSVERZRM=$C1\r\nSVERZRMSUPER=$82\r\n");
    }

    Result Run(const Args& args, const std::string& input = "", bool interactive = false) {
        return testing::RunCli(dir_ / "velto", args, input, interactive);
    }

    std::string SimDir() const { return (dir_ / "sim").string(); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void InitSim(const char* type) {
        ASSERT_EQ(Run({"sim", "init", "--type", type}).status, kExitOk);
    }

    TempDir dir_;
    testing::SimulatedToolEnvironment environment_{dir_ / "sim", dir_ / "data"};
};

TEST_F(UnitCommands, LoadListAndCopyATypeTwoProgrammer) {
    InitSim("2");
    const std::string original = Path("three.prg");
    ASSERT_EQ(HexFile::SaveToFile(original, Type2Unit(3), HexFormat::IntelPlain), 0);

    const Result load = Run({"load-unit", original, "--yes"});
    ASSERT_EQ(load.status, kExitOk) << load.err;
    EXPECT_NE(load.err.find("This Operation will replace ALL existing programs\n\nDo you want "
                            "to continue?"),
              std::string::npos);
    EXPECT_NE(load.err.find("Programmer Loaded successfully\n" + original), std::string::npos);
    EXPECT_NE(load.err.find("/3585"), std::string::npos) << "the progress bar";

    const Result list = Run({"list"});
    ASSERT_EQ(list.status, kExitOk) << list.err;
    std::istringstream lines(list.out);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line)) {
        rows.push_back(line);
    }
    ASSERT_EQ(rows.size(), 5u) << list.out;
    // Only the pages behind the last slot are free: New appends there.
    EXPECT_EQ(rows[4], "Used: 3 of 8 slots, 9 of 4096 pages (3069 pages free)");
    for (int k = 0; k < 3; ++k) {
        const std::string& row = rows[static_cast<std::size_t>(k + 1)];
        EXPECT_EQ(row.rfind("00" + std::to_string(k + 1) + " Slot number", 0), 0u) << row;
        EXPECT_NE(row.find("file" + std::to_string(k + 1) + ".hex"), std::string::npos);
        EXPECT_NE(row.find("PIC18F4520"), std::string::npos);
        EXPECT_NE(row.find(std::to_string(k * 512) + "      3"), std::string::npos) << row;
    }

    const std::string copy = Path("copy.prg");
    const Result copied = Run({"copy-unit", copy, "--yes"});
    ASSERT_EQ(copied.status, kExitOk) << copied.err;
    EXPECT_NE(copied.err.find("This Operation can take up to 10 minutes"), std::string::npos);
    EXPECT_NE(copied.err.find("1535/1536"), std::string::npos) << copied.err;
    EXPECT_NE(copied.err.find("elapsed "), std::string::npos);
    EXPECT_NE(copied.err.find("left "), std::string::npos);
    MemoryImage again(kType2Size);
    ASSERT_EQ(HexFile::LoadFromFile(copy, again, HexFormat::Unknown), 0);
    const MemoryImage expected = Type2Unit(3);
    EXPECT_TRUE(std::equal(again.DataPointer(0), again.DataPointer(0) + kType2Size,
                           expected.DataPointer(0)));
    for (std::uint32_t offset : {786432u, 1048576u, 1310720u, 1572864u, 1835008u}) {
        EXPECT_EQ(again.GetValue(offset), 0xFE);
    }

    const Result erased = Run({"erase-unit", "--yes"});
    ASSERT_EQ(erased.status, kExitOk) << erased.err;
    EXPECT_NE(erased.err.find("Programmer Erased"), std::string::npos);
    EXPECT_EQ(Run({"list"}).out,
              "The programmer holds no programs.\n"
              "Used: 0 of 8 slots, 0 of 4096 pages (4096 pages free)\n");
}

// A stop request (SIGINT, SIGTERM) ends a command that only reads at its next page; it used to
// be noticed by writes and copies alone.
TEST_F(UnitCommands, AStopRequestEndsAReadingCommandAtTheNextPage) {
    InitSim("2");
    const std::string unit = Path("three.prg");
    ASSERT_EQ(HexFile::SaveToFile(unit, Type2Unit(3), HexFormat::IntelPlain), 0);
    ASSERT_EQ(Run({"load-unit", unit, "--yes"}).status, kExitOk);
    for (const Args& args : {Args{"list"}, Args{"verify-unit", unit}}) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        CliContext ctx{dir_ / "velto", in, out, err};
        int asked = 0;
        ctx.stopRequested = [&asked] { return ++asked > 0; };
        EXPECT_EQ(RunVelto(ctx, args), kExitFailure) << args[0];
        EXPECT_NE(err.str().find(kStoppedMessage), std::string::npos) << err.str();
        EXPECT_EQ(out.str().find("Slot number"), std::string::npos) << out.str();
        EXPECT_GE(asked, 1);
    }
}

// Without a terminal and without --yes a question counts as No; on a terminal the answer is
// read.
TEST_F(UnitCommands, AQuestionAnsweredNoChangesNothing) {
    InitSim("2");
    const std::string file = Path("u.prg");
    ASSERT_EQ(HexFile::SaveToFile(file, Type2Unit(2), HexFormat::IntelPlain), 0);
    struct Case {
        Args args;
        std::string input;
        bool interactive;
    };
    const Case cases[] = {
        {{"load-unit", file}, "", false},
        {{"load-unit", file}, "n\n", true},
        {{"erase-unit"}, "", false},
        {{"erase-unit"}, "\n", true},  // No is the default button
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args, c.input, c.interactive);
        EXPECT_EQ(r.status, kExitFailure) << c.args[0] << " " << c.input;
    }
    const sim::SimState state = sim::LoadSimState(SimDir());
    EXPECT_TRUE(std::all_of(state.dataFlash.begin(), state.dataFlash.end(),
                            [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(Run({"load-unit", file}, "y\n", true).status, kExitOk);
}

TEST_F(UnitCommands, FailuresAndMessages) {
    InitSim("3");
    // An empty programmer cannot be copied.
    const Result empty = Run({"copy-unit", Path("x.prg"), "--yes"});
    EXPECT_EQ(empty.status, kExitFailure);
    EXPECT_NE(empty.err.find("Cannot copy as the Programmer is empty"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Path("x.prg")));

    // A file with data beyond the programmer's DataFlash is refused.
    MemoryImage big(16777216);
    big.SetValue(9000000, 0x00);
    ASSERT_EQ(HexFile::SaveToFile(Path("big.prg"), big, HexFormat::IntelPlain), 0);
    const Result refused = Run({"load-unit", Path("big.prg"), "--yes"});
    EXPECT_EQ(refused.status, kExitFailure);
    EXPECT_NE(refused.err.find("File Format Warning: Warning: Error in Programmer file\nQuitting"),
              std::string::npos)
        << refused.err;

    // A dongle that is not the programmer's: --yes retries twice, then the command fails, on a
    // terminal too; without a terminal the first error aborts.
    ASSERT_EQ(Run({"sim", "init", "--type", "3", "--no-eeprom-marker"}).status, kExitOk);
    const std::string linkError =
        "velto: USB dongle not recognised - unplug and reconnect dongle\n";
    struct RetryCase {
        bool yes;
        bool interactive;
        std::size_t errors;
    };
    for (const RetryCase& c :
         {RetryCase{true, false, 3}, RetryCase{true, true, 3}, RetryCase{false, false, 1}}) {
        const Result r = Run(c.yes ? Args{"list", "--yes"} : Args{"list"}, "", c.interactive);
        EXPECT_EQ(r.status, kExitFailure);
        std::size_t count = 0;
        for (auto at = r.err.find(linkError); at != std::string::npos;
             at = r.err.find(linkError, at + 1)) {
            ++count;
        }
        EXPECT_EQ(count, c.errors) << "interactive " << c.interactive << "\n" << r.err;
    }

    // No simulated programmer at all: the message says how to make one.
    ::setenv("VELTO_SIM_DIR", Path("nothing").c_str(), 1);
    const Result none = Run({"list", "--yes"});
    EXPECT_EQ(none.status, kExitFailure);
    EXPECT_NE(none.err.find("velto sim init"), std::string::npos) << none.err;
}

// A type-2 programmer whose DataFlash still uses its old page size is told to change; it
// takes the new size only once switched off and on, which the simulator's next run is.
TEST_F(UnitCommands, WritesWaitForThePowerCycleAfterBinaryMode) {
    InitSim("2");
    sim::SimState state = sim::LoadSimState(SimDir());
    state.binaryPageMode = false;
    sim::SaveSimState(SimDir(), state);
    const std::string unit = Path("three.prg");
    ASSERT_EQ(HexFile::SaveToFile(unit, Type2Unit(3), HexFormat::IntelPlain), 0);

    const std::string refusal =
        "velto: Cycle Programmer power to Set Binary Mode, then use Read button before "
        "Programming\n";
    for (const Args& args : {Args{"load-unit", unit, "--yes"}, Args{"erase-unit", "--yes"}}) {
        sim::SimState reset = sim::LoadSimState(SimDir());
        reset.binaryPageMode = false;
        sim::SaveSimState(SimDir(), reset);
        const Result r = Run(args);
        EXPECT_EQ(r.status, kExitFailure) << args[0];
        EXPECT_NE(r.err.find("Cycle Programmer power to Set Binary Mode\n"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(refusal), std::string::npos) << r.err;
        EXPECT_EQ(sim::LoadSimState(SimDir()).dataFlash, state.dataFlash) << args[0];
    }

    const Result loaded = Run({"load-unit", unit, "--yes"});
    EXPECT_EQ(loaded.status, kExitOk) << loaded.err;
}

TEST_F(UnitCommands, CopyToAFolderThatCannotTakeTheFileFailsAtOnce) {
    InitSim("2");
    const std::string unit = Path("three.prg");
    ASSERT_EQ(HexFile::SaveToFile(unit, Type2Unit(3), HexFormat::IntelPlain), 0);
    ASSERT_EQ(Run({"load-unit", unit, "--yes"}).status, kExitOk);
    const std::string output = Path("three.prg/copy.prg");
    const Result r = Run({"copy-unit", output, "--yes"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("velto: Cannot write " + output + ": Not a directory\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Reading Programmer...."), std::string::npos) << "no page was read";
}

TEST_F(UnitCommands, BadUsage) {
    struct Case {
        Args args;
        int status;
    };
    const Case cases[] = {
        {{"copy-unit"}, kExitUsage},
        {{"load-unit"}, kExitUsage},
        {{"list", "extra"}, kExitUsage},
        {{"erase-unit", "--force"}, kExitUsage},
        {{"copy-unit", "a.prg", "b.prg"}, kExitUsage},
        {{"list", "--help"}, kExitOk},
        {{"load-unit", "--help"}, kExitOk},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args.back() << "\n" << r.err;
    }
}

}  // namespace
}  // namespace velto::cli
