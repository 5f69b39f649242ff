// The firmware update from the command line, on a simulated programmer kept in a temporary
// folder: offered by `velto list`, or run directly by `velto firmware update`.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "app/cli/CliCommand.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareUpdateRun.h"
#include "hex/MemoryImage.h"
#include "link/Clock.h"
#include "sim/SimBridge.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "window/WriteLogTable.h"

namespace velto::cli {
namespace {

using testing::TempDir;

using Result = testing::CliResult;

// The HEX file packed into every `.upd` file these tests make.
const std::filesystem::path kSampleHex =
    std::filesystem::path(VELTO_TEST_DATA) / "firmware" / "sample.hex";

// Each controller's firmware file as the shipped progsetting.ini names it, and its version.
struct Firmware {
    // Programmer type passed to `sim init --type`.
    int type;
    // Path relative to the program folder, with forward slashes.
    const char* file;
    // Version given to `firmware pack --version` and expected after the "$" in prompts.
    const char* version;
    // The same version as the number the simulated programmer reports afterwards.
    std::uint8_t versionByte;
    // Version the simulated programmer starts with, so the update is needed.
    const char* oldVersion;
};
constexpr Firmware kHandheld{0, "FirmWare/zrmpicusb.upd", "C1", 0xC1, "C0"};
constexpr Firmware kPortable{3, "FirmWare/brennick.upd", "82", 0x82, "80"};

class FirmwareUpdateCli : public ::testing::Test {
  protected:
    // Puts the shipped progsetting.ini into the program folder, next to an empty FirmWare folder.
    void SetUp() override {
        std::filesystem::create_directories(program_ / "FirmWare");
        testing::CopyShippedProgSetting(program_);
    }

    // Every run uses the same executable path under `dir_`.
    Result Run(const Args& args) { return testing::RunCli(dir_ / "bin" / "velto", args); }

    // A programmer with old firmware, and the new firmware packed where progsetting.ini
    // names it, all with the tool's own commands.
    void Prepare(const Firmware& fw) {
        // Runs `sim init` at the old version, then packs the sample at the new version with the
        // simulator's marker.
        const Result init = Run({"sim", "init", "--type", std::to_string(fw.type),
                                 "--firmware-version", fw.oldVersion});
        ASSERT_EQ(init.status, kExitOk) << init.err;
        const Result pack = Run({"firmware", "pack", kSampleHex.string(), FilePath(fw).string(),
                                 "--version", fw.version, "--sim-marker"});
        ASSERT_EQ(pack.status, kExitOk) << pack.err;
        // Snapshot of the controller flash. Tests compare against it to show that a refused or
        // failed update left the flash unchanged.
        oldFlash_ = sim::LoadSimState(sim_).controller.flash;
    }

    std::filesystem::path FilePath(const Firmware& fw) const { return program_ / fw.file; }
    sim::SimState SimNow() const { return sim::LoadSimState(sim_); }

    TempDir dir_;
    // Members are initialised in declaration order, so `dir_` exists before these paths and
    // `environment_` are built from it.
    std::filesystem::path program_ = dir_ / "program";
    std::filesystem::path sim_ = dir_ / "sim";
    // Gives each run the simulator, settings and program folders inside the temporary folder.
    testing::SimulatedToolEnvironment environment_{sim_, dir_ / "data", program_};
    std::vector<std::uint8_t> oldFlash_;
};

class ListOffersTheUpdate : public FirmwareUpdateCli,
                            public ::testing::WithParamInterface<Firmware> {};

TEST_P(ListOffersTheUpdate, TakesItFromThePackedFileAndThenReadsTheProgrammer) {
    const Firmware fw = GetParam();
    Prepare(fw);

    const Result first = Run({"list", "--update-firmware"});
    EXPECT_EQ(first.status, kExitOk) << first.err;
    // The offer names the version, and without --yes the flag alone is enough to accept it.
    EXPECT_NE(first.err.find("Programmer Needs Firmware update\nPress OK to Update\nVersion:$" +
                             std::string(fw.version) + "\n"),
              std::string::npos)
        << first.err;
    EXPECT_NE(first.err.find("Programming... Completed!"), std::string::npos) << first.err;
    EXPECT_NE(first.out.find("The programmer holds no programs."), std::string::npos) << first.out;
    // After the update, the programmer reports the packed version.
    EXPECT_EQ(SimNow().firmwareVersion, std::optional<std::uint8_t>(fw.versionByte));

    // Read normally from now on: nothing is offered any more.
    const Result second = Run({"list", "--yes"});
    EXPECT_EQ(second.status, kExitOk) << second.err;
    EXPECT_EQ(second.err.find("Firmware update"), std::string::npos) << second.err;
}

INSTANTIATE_TEST_SUITE_P(Controllers, ListOffersTheUpdate, ::testing::Values(kHandheld, kPortable),
                         [](const ::testing::TestParamInfo<Firmware>& param) {
                             // Only two parameters exist, so the type tells them apart.
                             return param.param.type == 0 ? std::string("Handheld")
                                                          : std::string("Portable");
                         });

// --yes answers the loader's questions, never the offer to reprogram the programmer's own
// controller: every command that reads the programmer stops at that question unless it was
// given --update-firmware. The programmer here answers '?' to its first identification, so
// only its controller's signature tells which firmware file the update would program.
struct ReadingCommand {
    const char* name;
    Args args;
};

class YesNeverReflashes : public FirmwareUpdateCli,
                          public ::testing::WithParamInterface<ReadingCommand> {};

TEST_P(YesNeverReflashes, TheCommandStopsAtTheQuestion) {
    Prepare(kPortable);
    // The faulted first identification leaves only the controller's signature, and the portable's
    // file is named from it.
    ASSERT_EQ(Run({"sim", "fault", "identify-question-marks", "1"}).status, kExitOk);
    const Result r = Run(GetParam().args);
    // The command fails at the question, suggests --update-firmware, never starts erasing, and
    // leaves flash and version at 0x80.
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("Programmer Needs Firmware update\nVersion:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\nFirmware:" + FilePath(kPortable).string() + "\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("--update-firmware"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Erasing"), std::string::npos) << r.err;
    EXPECT_EQ(SimNow().controller.flash, oldFlash_);
    EXPECT_EQ(SimNow().firmwareVersion, std::optional<std::uint8_t>(0x80));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, YesNeverReflashes,
    ::testing::Values(ReadingCommand{"List", {"list", "--yes"}},
                      ReadingCommand{"CopyUnit", {"copy-unit", "c.prg", "--yes"}},
                      // The commands check first that their file can be read.
                      ReadingCommand{"LoadUnit", {"load-unit", kSampleHex.string(), "--yes"}},
                      ReadingCommand{"VerifyUnit", {"verify-unit", kSampleHex.string(), "--yes"}},
                      ReadingCommand{"New",
                                     {"new", kSampleHex.string(), "--device", "PIC18F4550",
                                      "--description", "X", "--yes"}},
                      ReadingCommand{"Delete", {"delete", "1", "--yes"}},
                      ReadingCommand{"Find", {"find", "X"}},
                      ReadingCommand{"Details", {"details", "1"}},
                      ReadingCommand{"SlotShow", {"slot", "show", "--slot", "1"}}),
    [](const ::testing::TestParamInfo<ReadingCommand>& param) {
        return std::string(param.param.name);
    });

TEST_F(FirmwareUpdateCli, UpdateFirmwareTakesTheFileTheQuestionNamed) {
    Prepare(kPortable);
    ASSERT_EQ(Run({"sim", "fault", "identify-question-marks", "1"}).status, kExitOk);
    const Result r = Run({"list", "--update-firmware"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.err.find("\nFirmware:" + FilePath(kPortable).string() + "\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(SimNow().firmwareVersion, std::optional<std::uint8_t>(kPortable.versionByte));
}

// With the packed file removed, the offered update fails and the list fails with it.
TEST_F(FirmwareUpdateCli, ListWhoseUpdateFailsEndsWithFailureAndLeavesTheFirmware) {
    Prepare(kHandheld);
    std::filesystem::remove(FilePath(kHandheld));

    const Result r = Run({"list", "--update-firmware"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(
        r.err.find("Firmware file not found\n" + FilePath(kHandheld).string() + "\nClosing..."),
        std::string::npos)
        << r.err;
    // The file is missing, so nothing was erased.
    EXPECT_EQ(SimNow().controller.flash, oldFlash_);
}

TEST_F(FirmwareUpdateCli, UpdateCommandAsksFirstAndCancelChangesNothing) {
    Prepare(kHandheld);
    // No terminal and no --yes: the question counts as Cancel.
    const Result r = Run({"firmware", "update"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("Programmer Needs Firmware update\nPress OK to Update\nVersion:$C1\n"
                         "Firmware:" +
                         program_.string() +
                         "/FirmWare/zrmpicusb.upd\n"
                         "Click Cancel to Exit and check battery or OK to "
                         "do Update"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Erasing"), std::string::npos);
    EXPECT_EQ(SimNow().controller.flash, oldFlash_);
}

TEST_F(FirmwareUpdateCli, UpdateCommandProgramsTheDefaultFileAndIdentifiesAgain) {
    Prepare(kHandheld);
    const Result r = Run({"firmware", "update", "--yes"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    // Success is reported on stdout with the new version in hex.
    EXPECT_EQ(r.out, "Programmer firmware updated: version 0xC1\n");
    EXPECT_EQ(SimNow().firmwareVersion, std::optional<std::uint8_t>(0xC1));
}

// With two programmers connected the update reaches the chosen one, whether Read offers it or
// it is asked for, and leaves the other as it was.
TEST_F(FirmwareUpdateCli, UpdateReachesOnlyTheChosenProgrammer) {
    // Each pass sets up afresh and removes the whole simulator folder at the end, so the second
    // pass does not see the first pass's update.
    for (const Args& args : {Args{"--programmer", "P2A", "list", "--update-firmware"},
                             Args{"--programmer", "P2A", "firmware", "update", "--yes"}}) {
        SCOPED_TRACE(args[2]);
        Prepare(kHandheld);
        // A second programmer, P2A, whose state lives in `sim_ / "P2A"`. The default programmer
        // keeps version 0xC0.
        const Result second =
            Run({"sim", "init", "--serial", "P2A", "--type", "0", "--firmware-version", "C0"});
        ASSERT_EQ(second.status, kExitOk) << second.err;
        const Result r = Run(args);
        EXPECT_EQ(r.status, kExitOk) << r.err;
        EXPECT_EQ(sim::LoadSimState(sim_ / "P2A").firmwareVersion,
                  std::optional<std::uint8_t>(0xC1));
        EXPECT_EQ(SimNow().firmwareVersion, std::optional<std::uint8_t>(0xC0));
        std::filesystem::remove_all(sim_);
    }
}

// Both ways to the update leave their record in the write log: the one Read offers, which
// fails here for want of its file, and the update command.
TEST_F(FirmwareUpdateCli, UpdatesAreRecordedInTheWriteLog) {
    Prepare(kHandheld);
    // Moving the file away makes the offered update fail. Moving it back lets the update command
    // succeed, which gives one failed record and then one done record.
    std::filesystem::rename(FilePath(kHandheld), dir_ / "kept.upd");
    EXPECT_EQ(Run({"list", "--update-firmware"}).status, kExitFailure);
    std::filesystem::rename(dir_ / "kept.upd", FilePath(kHandheld));
    EXPECT_EQ(Run({"firmware", "update", "--yes"}).status, kExitOk);

    const auto records = ReadWriteLog(dir_ / "data" / "velto" / "GANTRY", {}).Records;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["command"], "firmware-update");
    EXPECT_EQ(records[0]["outcome"], "failed");
    EXPECT_EQ(records[0]["message"].get<std::string>().rfind("Firmware file not found\n", 0), 0u)
        << records[0];
    EXPECT_EQ(records[1]["command"], "firmware-update");
    EXPECT_EQ(records[1]["outcome"], "done");
    EXPECT_EQ(records[1]["verify"], "passed");
    EXPECT_EQ(records[1]["serial"], "ZRMA");
    // The version the programmer runs now; a failed update leaves it unknown.
    EXPECT_EQ(records[1]["firmwareVersion"], "C1");
    EXPECT_TRUE(records[0]["firmwareVersion"].is_null()) << records[0];
    EXPECT_EQ(records[1]["file"], FilePath(kHandheld).string());
    EXPECT_EQ(records[1]["fileSize"], std::filesystem::file_size(FilePath(kHandheld)));
    // The SHA-256 digest is recorded as 64 hex characters.
    EXPECT_EQ(records[1]["fileSha256"].get<std::string>().size(), 64u);
}

TEST_F(FirmwareUpdateCli, UpdateOfAnUpToDateProgrammerIsARequestedUpdate) {
    Prepare(kHandheld);
    // Once at C1, a second update still runs, but it opens with "Requested" instead of "Needs".
    ASSERT_EQ(Run({"firmware", "update", "--yes"}).status, kExitOk);
    const Result r = Run({"firmware", "update", "--yes"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.err.rfind("Programmer Firmware update Requested\nVersion:$C1\n", 0), 0u) << r.err;
}

TEST_F(FirmwareUpdateCli, UpdateCommandTakesAGivenFileWhichMustCarryTheExpectedVersion) {
    Prepare(kHandheld);
    const std::filesystem::path other = dir_ / "other.upd";
    ASSERT_EQ(Run({"firmware", "pack", kSampleHex.string(), other.string(), "--version", "C0",
                   "--sim-marker"})
                  .status,
              kExitOk);
    // The given file carries C0 while C1 is expected, so it is refused before the flash changes.
    const Result wrong = Run({"firmware", "update", "--yes", other.string()});
    EXPECT_EQ(wrong.status, kExitFailure);
    EXPECT_NE(wrong.err.find("Firmware:" + other.string() + "\n"), std::string::npos) << wrong.err;
    EXPECT_NE(wrong.err.find("Firmware File version is incorrect\nClosing..."), std::string::npos)
        << wrong.err;
    EXPECT_EQ(SimNow().controller.flash, oldFlash_);

    ASSERT_EQ(Run({"firmware", "pack", kSampleHex.string(), other.string(), "--version", "C1",
                   "--sim-marker"})
                  .status,
              kExitOk);
    std::filesystem::remove(FilePath(kHandheld));  // only the given file is read
    const Result right = Run({"firmware", "update", "--yes", other.string()});
    EXPECT_EQ(right.status, kExitOk) << right.err;
    EXPECT_EQ(SimNow().firmwareVersion, std::optional<std::uint8_t>(0xC1));
}

// An update whose read-back fails leaves the controller erased: the command runs the update
// again.
TEST_F(FirmwareUpdateCli, UpdateCommandRetriesAfterAFailedVerify) {
    // Runs `FirmwareUpdateRun` directly with a read fault at 0x100, so the verify fails after the
    // erase and write. The block ends the bridge's lifetime before the state is read back.
    Prepare(kPortable);
    {
        const std::unique_ptr<sim::SimBridge> bridge = sim::OpenPersistentSim(sim_);
        bridge->Faults().flashReadErrorAt = 0x100;
        VirtualClock clock;
        testing::ScriptedPrompter prompter;
        // The only prompt expected is the failure message with OK. `AllShown` confirms that it
        // appeared.
        prompter.Expect(MsgKind::Error, "",
                        "Firmware Update failed - try again or contact Velto Support",
                        MsgButtons::Ok, MsgResult::Ok);
        NullProgressView view;
        FirmwareUpdateRun window(*bridge, clock, prompter, view);
        window.ProgramFolder = program_;
        window.SettingsFolder = dir_ / "data";
        // The name is given with a backslash.
        window.FirmwareFileName = "FirmWare\\zrmpicusb.upd";
        // A return of 1 marks the failed update.
        ASSERT_EQ(window.Run(), 1);
        EXPECT_TRUE(prompter.AllShown());
    }
    const sim::SimState erased = SimNow();
    // Every flash byte is 0xFF, so the controller is left erased.
    ASSERT_TRUE(std::all_of(erased.controller.flash.begin(), erased.controller.flash.end(),
                            [](std::uint8_t b) { return b == 0xFF; }));

    // The command still finds the erased controller and offers the update, and this time it
    // succeeds at 0x82.
    const Result r = Run({"firmware", "update", "--yes"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.err.find("Click Cancel to Exit and check battery or OK to do Update"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "Programmer firmware updated: version 0x82\n");
    EXPECT_EQ(SimNow().firmwareVersion, std::optional<std::uint8_t>(0x82));
}

// Firmware that answers but reports no version fails identification with the link's error:
// the update is still offered, and mends it.
TEST_F(FirmwareUpdateCli, UpdateCommandMendsAProgrammerThatDoesNotIdentify) {
    Prepare(kHandheld);
    // Reinitialising at version FF leaves firmware that does not identify, so a plain list fails.
    ASSERT_EQ(Run({"sim", "init", "--type", "0", "--firmware-version", "FF"}).status, kExitOk);
    const Result list = Run({"list"});
    ASSERT_EQ(list.status, kExitFailure);
    ASSERT_NE(list.err.find("Programmer Not Responding. "), std::string::npos) << list.err;

    const Result r = Run({"firmware", "update", "--yes"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    // The update command first shows the identification error, then treats the update as
    // requested.
    EXPECT_EQ(r.err.rfind("velto: Programmer Not Responding. \n"
                          "Programmer Firmware update Requested\nVersion:$C1\n",
                          0),
              0u)
        << r.err;
    EXPECT_EQ(r.out, "Programmer firmware updated: version 0xC1\n");
    EXPECT_EQ(SimNow().firmwareVersion, std::optional<std::uint8_t>(0xC1));
}

TEST_F(FirmwareUpdateCli, UpdateCommandBadUsage) {
    // Two files and an unknown option are usage errors with a message. `--help` exits 0 and prints
    // the usage line.
    for (const Args& args :
         {Args{"firmware", "update", "a.upd", "b.upd"}, Args{"firmware", "update", "--bogus"}}) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, kExitUsage) << ::testing::PrintToString(args);
        EXPECT_FALSE(r.err.empty());
    }
    const Result help = Run({"firmware", "update", "--help"});
    EXPECT_EQ(help.status, kExitOk);
    EXPECT_NE(help.out.find("Usage: velto firmware update [FILE.upd] [--yes]"), std::string::npos);
}

TEST_F(FirmwareUpdateCli, SimMarkerIsPlacedOnlyWhenAsked) {
    // Packs the sample with or without --sim-marker, then decrypts the file as version 0xC1 and
    // builds an 8192-byte image. It returns the eight bytes at the marker address, and checks that
    // the first and last bytes still come from the HEX file.
    const auto markerOf = [this](bool marker) {
        const std::filesystem::path file = dir_ / (marker ? "marked.upd" : "plain.upd");
        Args args{"firmware", "pack", kSampleHex.string(), file.string(), "--version", "C1"};
        if (marker) {
            args.push_back("--sim-marker");
        }
        EXPECT_EQ(Run(args).status, kExitOk);
        const firmware::DecryptedFirmware text = firmware::ReadFirmwareFile(file, 0xC1);
        const MemoryImage image = firmware::BuildFirmwareImage(text.hexLines, 8192);
        std::string bytes;
        for (std::uint32_t a = sim::kFirmwareMarkerAddress; a < sim::kFirmwareMarkerAddress + 8;
             ++a) {
            bytes += static_cast<char>(image.GetValue(a));
        }
        // The rest of the image is the HEX file's.
        EXPECT_EQ(image.GetValue(0), 0x0C);
        EXPECT_EQ(image.GetValue(0x1FF8), 0xA5);
        return bytes;
    };
    // Without the marker, those eight bytes keep the HEX file's 0xA5 values.
    EXPECT_EQ(markerOf(true), "VELTOFW\xC1");
    EXPECT_EQ(markerOf(false), std::string(8, '\xA5'));
}

}  // namespace
}  // namespace velto::cli
