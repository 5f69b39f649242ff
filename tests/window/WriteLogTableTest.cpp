#include "window/WriteLogTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "window/WriteLog.h"

namespace velto {
namespace {

using testing::TempDir;
using testing::WriteTextFile;

struct TimeCase {
    const char* text;
    std::optional<std::int64_t> seconds;
};

// 2026-12-13T00:00:00Z is 1797120000.
constexpr std::int64_t kDay = 1797120000;

class LogTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(LogTime, IsReadAsUtcSeconds) {
    EXPECT_EQ(ParseLogTime(GetParam().text), GetParam().seconds) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LogTime,
    ::testing::Values(
        TimeCase{"2026-12-13", kDay}, TimeCase{"2026-12-13T10:24:04Z", kDay + 37444},
        TimeCase{"2026-12-13T10:24Z", kDay + 37440}, TimeCase{"2026-12-13T10:24:04", kDay + 37444},
        TimeCase{"2026-12-13T10:24:04.250Z", kDay + 37444},
        TimeCase{"2026-12-13T12:24:04+02:00", kDay + 37444},
        TimeCase{"2026-12-13T05:24:04-0500", kDay + 37444},
        TimeCase{"2026-12-13 10:24:04Z", kDay + 37444}, TimeCase{"2026-02-30", std::nullopt},
        TimeCase{"2026-13-01", std::nullopt}, TimeCase{"13.12.2026", std::nullopt},
        TimeCase{"2026-12-13T25:00", std::nullopt}, TimeCase{"2026-12-13T10:24:04+2", std::nullopt},
        TimeCase{"2026-12-13X", std::nullopt}, TimeCase{"", std::nullopt}));

TEST(WriteLogTime, IsWrittenAsIsoUtc) {
    EXPECT_EQ(IsoUtcTime(kDay + 37444), "2026-12-13T10:24:04Z");
    EXPECT_EQ(ParseLogTime(IsoUtcTime(kDay + 1)), kDay + 1);
}

std::string Line(const std::string& time, const std::string& serial, const std::string& command) {
    return R"({"time":")" + time + R"(","serial":")" + serial + R"(","command":")" + command +
           R"(","slot":2,"firstPage":258,"pageCount":258,"file":"/hex/blink.hex","outcome":"done","verify":"passed","message":"Program loaded\nsuccessfully"})";
}

class WriteLogReading : public ::testing::Test {
  protected:
    WriteLogReading() {
        WriteTextFile(WriteLogPath(dir_.Path()),
                      Line("2026-12-12T23:59:59Z", "ZRMA", "new") + "\n" + "{not json\n" +
                          Line("2026-12-13T08:00:00Z", "ZRMB", "replace") + "\n" +
                          R"({"time":"yesterday","command":"new","outcome":"done"})" + "\n" +
                          Line("2026-12-13T09:00:00Z", "ZRMA", "delete") + "\n");
    }
    std::vector<std::string> Commands(const WriteLogFilter& filter) {
        std::vector<std::string> commands;
        for (const auto& record : ReadWriteLog(dir_.Path(), filter).Records) {
            commands.push_back(record["command"].get<std::string>());
        }
        return commands;
    }
    TempDir dir_;
};

TEST_F(WriteLogReading, FiltersBySinceAndSerial) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Commands({}), (V{"new", "replace", "delete"}));
    EXPECT_EQ(Commands({kDay, ""}), (V{"replace", "delete"}));
    EXPECT_EQ(Commands({kDay + 8 * 3600 + 1, ""}), (V{"delete"}));
    EXPECT_EQ(Commands({std::nullopt, "ZRMA"}), (V{"new", "delete"}));
    EXPECT_EQ(Commands({kDay, "ZRMA"}), (V{"delete"}));
    EXPECT_EQ(Commands({std::nullopt, "NONE"}), V{});
}

TEST_F(WriteLogReading, DamagedLinesAreNamedAndSkipped) {
    const WriteLogContents contents = ReadWriteLog(dir_.Path(), {});
    const std::string file = WriteLogPath(dir_.Path()).string();
    EXPECT_TRUE(contents.Exists);
    EXPECT_EQ(contents.Warnings, (std::vector<std::string>{"skipped damaged line 2 of " + file,
                                                           "skipped damaged line 4 of " + file}));
}

// A line nested far deeper than any record (80,000 brackets) is skipped like any damaged line;
// reading it whole would overflow the stack.
TEST(WriteLogNesting, ADeeplyNestedLineIsSkippedWithAWarning) {
    TempDir dir;
    std::string bracketed = Line("2026-12-13T08:30:00Z", "ZRMA", "replace");
    bracketed.replace(bracketed.find("Program loaded"), 14, std::string(40, '['));
    WriteTextFile(WriteLogPath(dir.Path()), Line("2026-12-13T08:00:00Z", "ZRMA", "new") + "\n" +
                                                std::string(80000, '[') + "\n" + bracketed + "\n" +
                                                Line("2026-12-13T09:00:00Z", "ZRMA", "delete") +
                                                "\n");
    const WriteLogContents contents = ReadWriteLog(dir.Path(), {});
    const std::string file = WriteLogPath(dir.Path()).string();
    EXPECT_EQ(contents.Records.size(), 3u) << "brackets inside a string do not nest";
    EXPECT_EQ(contents.Warnings, (std::vector<std::string>{"skipped damaged line 2 of " + file}));
}

// A Latin-1 file name ("Prüfung.hex" from an old stick) does not cost the record: its bad byte
// is replaced and the record reads back.
TEST(WriteLogEncoding, AFileNameThatIsNotUtf8IsKeptWithTheByteReplaced) {
    TempDir dir;
    WriteLogRecord record;
    record.Serial = "ZRMA";
    record.Command = "new";
    record.Outcome = WriteOutcome::Done;
    record.File =
        "/hex/Pr\xFC"
        "fung.hex";
    record.Message = "Program loaded successfully";
    testing::ScriptedPrompter prompts;  // no box: the record is written
    AppendToWriteLog(dir.Path(), record, prompts, 1765620000);
    const WriteLogContents contents = ReadWriteLog(dir.Path(), {});
    ASSERT_EQ(contents.Records.size(), 1u);
    EXPECT_EQ(contents.Records[0]["file"].get<std::string>(),
              "/hex/Pr\xEF\xBF\xBD"
              "fung.hex");
}

TEST_F(WriteLogReading, TheTableShowsNewestFirstWithTheFileNameAndPages) {
    const WriteLogTableModel model = WriteLogTable(dir_.Path());
    ASSERT_EQ(model.Rows.size(), 3u);
    EXPECT_EQ(model.Titles.front(), "Time");
    const std::vector<std::string>& newest = model.Rows.front();
    EXPECT_EQ(newest, (std::vector<std::string>{"2026-12-13T09:00:00Z", "ZRMA", "delete", "2",
                                                "258+258", "", "", "blink.hex", "passed", "done",
                                                "Program loaded\nsuccessfully"}));
    EXPECT_TRUE(model.EmptyText.empty());
    EXPECT_EQ(CutCell(newest.back(), 10), "Program l~");
    EXPECT_EQ(CutCell("short", 10), "short");
}

TEST(WriteLogMissing, SaysNothingIsLogged) {
    TempDir dir;
    EXPECT_FALSE(ReadWriteLog(dir.Path(), {}).Exists);
    EXPECT_EQ(WriteLogTable(dir.Path()).EmptyText, kNothingLogged);
}

}  // namespace
}  // namespace velto
