/*
 * Tests that every command which reaches the simulated programmer appends exactly one JSON line to
 * its write log, and that `log` prints, filters and tolerates that file. WriteLogTool adds the
 * log's path to the slot-tool fixture, along with a reader that splits the log into lines and
 * RunLogged, which finds the one record a command appended by comparing line counts before and
 * after it. The LoggedCommand suite runs setup commands, then an optional simulated fault, then
 * the command itself, and checks the fields every record shares. The other tests cover file
 * details, the repair record after an interrupted write, an unwritable log, commands that never
 * reach a programmer, and the table and JSON views.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "SlotToolFixture.h"
#include "window/WriteLogTable.h"

namespace velto::cli {
namespace {

using testing::CliResult;
using testing::Contains;

// The tool's write log on a simulated portable programmer.
class WriteLogTool : public testing::SlotTool {
  protected:
    // Fixed location under the fixture's folder; every test reads the log and plants damage in it
    // through this path.
    std::filesystem::path LogFile() const {
        return dir_ / "data" / "velto" / "GANTRY" / "write-log.jsonl";
    }
    // Returns an empty vector while the log does not exist yet, because the stream fails to open
    // and getline never succeeds; RunLogged relies on this for the first command of a test.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::ifstream in(LogFile());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // Runs `args` and returns the one record it logged.
    nlohmann::json RunLogged(const Args& args, int status, const std::string& input = "") {
        // Counting first means a record added by this run must be the last line and the only new
        // one.
        const std::size_t before = Lines().size();
        const CliResult r = Run(args, input);
        EXPECT_EQ(r.status, status) << r.err;
        // Re-read after the command so the single-record check sees exactly what this run
        // appended.
        const std::vector<std::string> after = Lines();
        EXPECT_EQ(after.size(), before + 1) << "one record per command\n" << r.err;
        // When nothing was appended this returns JSON null instead of parsing an older line, so
        // the caller's is_object check fails rather than passing on a stale record.
        return after.size() > before ? nlohmann::json::parse(after.back()) : nlohmann::json{};
    }
    // Only the two fixture HEX files are known: any name other than Blink18 gets the second
    // digest.
    static std::string Sha256Of(const std::string& file) {
        // The fixtures' digests, as sha256sum prints them.
        return file == Blink18()
                   ? "bd7b5221d146e55bee53badbd40ca3466bccae309d7ce133d10d5b88a7226f13"
                   : "c1d85acc9ee63064eb0dbaee595fbb388996dba9f5fb8391456d42f875583f21";
    }
};

struct LoggedCase {
    const char* name;
    // Consumed two words at a time, so each setup command is a verb and one argument and the list
    // must hold an even number of words.
    Args setup;         // run before, each must succeed
    // Split at the first space, so "fail-write-page 261" becomes `sim fault fail-write-page 261`;
    // a non-null value must contain a space.
    const char* fault;  // "NAME ARG" set before the command, or nullptr
    Args command;       // BLINK16 and BLINK18 stand for the fixtures' HEX files
    int status;
    // Only the verb is logged, never its arguments.
    const char* logged;  // the command as logged
    const char* outcome;
    const char* verify;
    // Empty means the record's slot must be JSON null, as for erase-unit, which touches no single
    // slot.
    std::optional<int> slot;
    const char* message;  // the start of the message
};

class LoggedCommand : public WriteLogTool, public ::testing::WithParamInterface<LoggedCase> {};

TEST_P(LoggedCommand, LeavesOneRecordWithItsFields) {
    const LoggedCase& c = GetParam();
    // Programmer type 3 is what every record's programmerType is checked against below.
    InitSim(3);
    // Slot 1 exists before each case, so replace and delete have a target and a new program lands
    // in slot 2.
    New(Blink18(), "PIC18F4550", "First");
    for (std::size_t i = 0; i < c.setup.size(); i += 2) {
        ASSERT_EQ(Run({c.setup[i], c.setup[i + 1]}).status, kExitOk);
    }
    if (c.fault != nullptr) {
        const std::string fault = c.fault;
        const auto blank = fault.find(' ');
        ASSERT_EQ(Run({"sim", "fault", fault.substr(0, blank), fault.substr(blank + 1)}).status,
                  kExitOk);
    }
    Args command = c.command;
    for (std::string& word : command) {
        // Placeholders are swapped for real paths here so the case table stays free of fixture
        // paths.
        word = word == "BLINK16" ? Blink16() : word == "BLINK18" ? Blink18() : word;
    }
    const nlohmann::json record = RunLogged(command, c.status);
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["command"], c.logged);
    EXPECT_EQ(record["outcome"], c.outcome);
    EXPECT_EQ(record["verify"], c.verify);
    // Serial, type and firmware come from the simulated programmer, and every record carries them.
    EXPECT_EQ(record["serial"], "ZRMA");
    EXPECT_EQ(record["programmerType"], 3);
    EXPECT_EQ(record["firmwareVersion"], "82");
    // An absent slot must compare equal to an explicit JSON null, not to a missing key.
    EXPECT_EQ(c.slot ? nlohmann::json(*c.slot) : nlohmann::json(nullptr), record["slot"]);
    // rfind at position 0 is a prefix test: messages may continue past the expected start, for
    // example with a file path.
    EXPECT_EQ(record["message"].get<std::string>().rfind(c.message, 0), 0u) << record["message"];
    // Each record's time must be in the form the log's reader accepts.
    EXPECT_TRUE(ParseLogTime(record["time"].get<std::string>()));
}

// DeleteAnsweredNo leaves out --yes and gives no input, so the question goes unanswered: the
// record says refused, verify not-run, and its message begins with the question. FailedWrite
// injects a page fault so the verify fails and the outcome is failed.
INSTANTIATE_TEST_SUITE_P(
    Commands, LoggedCommand,
    ::testing::Values(LoggedCase{"New",
                                 {},
                                 nullptr,
                                 {"new", "BLINK16", "--device", "PIC16F877A", "--description",
                                  "Second", "--ops", "code"},
                                 kExitOk,
                                 "new",
                                 "done",
                                 "passed",
                                 2,
                                 "Program loaded successfully"},
                      LoggedCase{"NewWithoutVerify",
                                 {},
                                 nullptr,
                                 {"new", "BLINK16", "--device", "PIC16F877A", "--description",
                                  "Second", "--no-verify"},
                                 kExitOk,
                                 "new",
                                 "done",
                                 "skipped",
                                 2,
                                 "Program loaded successfully"},
                      LoggedCase{"Replace",
                                 {},
                                 nullptr,
                                 {"replace", "1", "BLINK16", "--device", "PIC16F877A",
                                  "--description", "Again", "--yes"},
                                 kExitOk,
                                 "replace",
                                 "done",
                                 "passed",
                                 1,
                                 "Program replaced successfully"},
                      LoggedCase{"Delete",
                                 {},
                                 nullptr,
                                 {"delete", "1", "--yes"},
                                 kExitOk,
                                 "delete",
                                 "done",
                                 "passed",
                                 1,
                                 "Program deleted successfully"},
                      LoggedCase{"DeleteAnsweredNo",
                                 {},
                                 nullptr,
                                 {"delete", "1"},
                                 kExitFailure,
                                 "delete",
                                 "refused",
                                 "not-run",
                                 1,
                                 "Are you sure you want to delete entry 1"},
                      LoggedCase{"EraseUnit",
                                 {},
                                 nullptr,
                                 {"erase-unit", "--yes"},
                                 kExitOk,
                                 "erase-unit",
                                 "done",
                                 "not-run",
                                 std::nullopt,
                                 "Programmer Erased"},
                      LoggedCase{"FailedWrite",
                                 {},
                                 "fail-write-page 261",
                                 {"new", "BLINK18", "--device", "PIC18F4550", "--description",
                                  "Lost", "--yes"},
                                 kExitFailure,
                                 "new",
                                 "failed",
                                 "failed",
                                 2,
                                 "Verify failed at page 261"}),
    [](const ::testing::TestParamInfo<LoggedCase>& param) { return param.param.name; });

// The options block records the choices given (operation code, LED repeat 7) next to defaults:
// high-voltage mode, a device-ID match, and a null count limit when none was set.
TEST_F(WriteLogTool, NewRecordsTheFileDeviceAndOptions) {
    InitSim(3);
    const nlohmann::json record =
        RunLogged({"new", Blink16(), "--device", "PIC16F877A", "--description", "Blink 877A",
                   "--ops", "code", "--led-repeat", "7"},
                  kExitOk);
    EXPECT_EQ(record["file"], Blink16());
    EXPECT_EQ(record["fileSize"], std::filesystem::file_size(Blink16()));
    EXPECT_EQ(record["fileSha256"], Sha256Of(Blink16()));
    EXPECT_EQ(record["device"], "PIC16F877A");
    EXPECT_EQ(record["description"], "Blink 877A");
    EXPECT_EQ(record["firstPage"], 0);
    // The page range spans this fixture file's 258 pages from page 0.
    EXPECT_EQ(record["pageCount"], 258);
    const nlohmann::json& options = record["options"];
    EXPECT_EQ(options["family"], "PIC16F-PIC12F");
    EXPECT_EQ(options["operation"], "code");
    EXPECT_EQ(options["mode"], "high-voltage");
    EXPECT_EQ(options["ledRepeat"], 7);
    EXPECT_TRUE(options["countLimit"].is_null());
    EXPECT_EQ(options["matchDeviceId"], true);
}

// copy-unit first produces a whole-unit image; loading it back is the command under test.
TEST_F(WriteLogTool, LoadUnitRecordsItsFileAndPages) {
    InitSim(3);
    New(Blink18(), "PIC18F4550", "First");
    const std::string unit = Path("unit.prg");
    ASSERT_EQ(Run({"copy-unit", unit, "--yes"}).status, kExitOk);
    const nlohmann::json record = RunLogged({"load-unit", unit, "--yes"}, kExitOk);
    EXPECT_EQ(record["command"], "load-unit");
    EXPECT_EQ(record["outcome"], "done");
    EXPECT_EQ(record["verify"], "passed");
    EXPECT_EQ(record["file"], unit);
    EXPECT_EQ(record["fileSize"], std::filesystem::file_size(unit));
    // The image is generated during the test, so only the length of its hex digest (64 characters)
    // is checked.
    EXPECT_EQ(record["fileSha256"].get<std::string>().size(), 64u);
    EXPECT_EQ(record["firstPage"], 0);
    // At least slot 1's 258 pages, since the unit image holds that program.
    EXPECT_GE(record["pageCount"].get<int>(), 258);
    // The message has two lines, the second naming the loaded file.
    EXPECT_EQ(record["message"], "Programmer Loaded successfully\n" + unit);
}

// A write cut short by a pulled cable: the command's own record says it failed, and the next
// Read that finishes the job records the repair.
TEST_F(WriteLogTool, AnInterruptedWriteIsRecordedAgainWhenTheNextReadRepairsIt) {
    InitSim(3);
    New(Blink18(), "PIC18F4550", "First");
    // The simulated cable drops partway through the following write; the repair record later names
    // slot 2, the slot that write was filling.
    ASSERT_EQ(Run({"sim", "fault", "unplug-after-bytes", "11260"}).status, kExitOk);
    const nlohmann::json failed =
        RunLogged({"new", Blink18(), "--device", "PIC18F4550", "--description", "Cut", "--yes"},
                  kExitFailure);
    EXPECT_EQ(failed["outcome"], "failed");
    // With the fault cleared, `list` reaches the programmer, and the one record it leaves is the
    // repair, not a list entry.
    ASSERT_EQ(Run({"sim", "fault", "--clear"}).status, kExitOk);
    const nlohmann::json repaired = RunLogged({"list"}, kExitOk);
    EXPECT_EQ(repaired["command"], "repair");
    EXPECT_EQ(repaired["outcome"], "repaired");
    EXPECT_EQ(repaired["slot"], 2);
    EXPECT_EQ(repaired["serial"], "ZRMA");
    EXPECT_TRUE(Contains(repaired["message"].get<std::string>(), "Slot 002")) << repaired;
}

// The log is a record of the programming, never a condition for it.
TEST_F(WriteLogTool, ALogThatCannotBeWrittenWarnsAndTheWriteStillSucceeds) {
    InitSim(3);
    // A directory at the log's path makes opening the file for writing fail with "Is a directory".
    std::filesystem::create_directories(LogFile());
    const CliResult r =
        Run({"new", Blink18(), "--device", "PIC18F4550", "--description", "Kept", "--yes"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_TRUE(Contains(r.err, "The write log could not be written")) << r.err;
    EXPECT_TRUE(Contains(r.err, "Cannot write " + LogFile().string() + ": Is a directory"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "Program loaded successfully")) << r.err;
    // The log warning is printed before the success message.
    EXPECT_LT(r.err.find("The write log"), r.err.find("Program loaded successfully"));
    // Two rows prove the new slot was programmed even though logging failed.
    EXPECT_EQ(Rows().size(), 2u) << "the slot is listed";
}

// What a command that never reached a programmer leaves: nothing to trace.
TEST_F(WriteLogTool, ACommandThatNeverReachedTheProgrammerIsNotLogged) {
    InitSim(3);
    EXPECT_EQ(
        Run({"new", Path("missing.hex"), "--device", "PIC18F4550", "--description", "X"}).status,
        kExitFailure);
    // A missing HEX file fails before any programmer contact, so the log file is never even
    // created.
    EXPECT_FALSE(std::filesystem::exists(LogFile()));
    const CliResult shown = Run({"log"});
    EXPECT_EQ(shown.status, kExitOk);
    // `log` on a missing file still succeeds and prints kNothingLogged followed by the path it
    // looked at.
    EXPECT_EQ(shown.out, std::string(kNothingLogged) + " (" + LogFile().string() + ")\n");
}

TEST_F(WriteLogTool, LogPrintsATableOrJsonLinesAndFilters) {
    InitSim(3);
    New(Blink18(), "PIC18F4550", "First");
    New(Blink16(), "PIC16F877A", "Second");
    std::ofstream(LogFile(), std::ios::app)
        << "{broken\n"
        << R"({"time":"2020-01-01T00:00:00Z","serial":"OTHER","command":"new","outcome":"done"})"
        << "\n";

    const CliResult table = Run({"log"});
    ASSERT_EQ(table.status, kExitOk) << table.err;
    // The table begins with its header, with the Time column padded to 22 characters.
    EXPECT_EQ(table.out.substr(0, 22), "Time                  ");
    EXPECT_TRUE(Contains(table.out, "pic18f4550_blink.hex")) << table.out;
    EXPECT_TRUE(Contains(table.out, "OTHER")) << table.out;
    // The damaged line is reported on stderr by its 1-based number, and the lines around it are
    // still shown.
    EXPECT_EQ(table.err, "velto log: skipped damaged line 3 of " + LogFile().string() + "\n");

    const struct {
        Args args;
        std::vector<std::string> descriptions;
    } filters[] = {
        {{"log", "--json"}, {"First", "Second", ""}},
        {{"log", "--json", "--programmer", "ZRMA"}, {"First", "Second"}},
        {{"log", "--json", "--programmer", "OTHER"}, {""}},
        {{"log", "--json", "--since", "2021-01-01"}, {"First", "Second"}},
        {{"log", "--json", "--since", "2019-12-31T23:00:00-01:00"}, {"First", "Second", ""}},
        {{"log", "--json", "--since", "2099-01-01T00:00:00Z"}, {}},
    };
    for (const auto& f : filters) {
        const CliResult r = Run(f.args);
        ASSERT_EQ(r.status, kExitOk) << r.err;
        std::vector<std::string> descriptions;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json record = nlohmann::json::parse(line);
            const auto it = record.find("description");
            // A missing or null description is mapped to "" so records compare in order.
            descriptions.push_back(it == record.end() || it->is_null() ? ""
                                                                       : it->get<std::string>());
        }
        EXPECT_EQ(descriptions, f.descriptions) << f.args.back();
    }
    // A value that is not a date is a usage error, not an empty result.
    EXPECT_EQ(Run({"log", "--since", "yesterday"}).status, kExitUsage);
}

}  // namespace
}  // namespace velto::cli
