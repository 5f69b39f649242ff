#include "store/WriteLogFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace velto {
namespace {

using testing::ReadTextFile;
using testing::TempDir;

std::vector<std::string> Texts(const WriteLogFile& log) {
    std::vector<std::string> texts;
    for (const LogFileLine& line : log.ReadLines()) {
        texts.push_back(line.Text);
    }
    return texts;
}

TEST(WriteLogFile, AppendsLinesAndCreatesItsFolder) {
    TempDir dir;
    const WriteLogFile log(dir / "settings" / "write-log.jsonl");
    EXPECT_FALSE(log.Exists());
    EXPECT_TRUE(log.ReadLines().empty());
    log.Append("{\"a\":1}");
    log.Append("{\"b\":2}");
    EXPECT_TRUE(log.Exists());
    EXPECT_EQ(ReadTextFile(dir / "settings" / "write-log.jsonl"), "{\"a\":1}\n{\"b\":2}\n");
}

// A full disk or a kill can leave the last line without its end: the next record starts a line
// of its own instead of being swallowed by the torn one.
TEST(WriteLogFile, AnAppendAfterATornLineStartsANewLine) {
    TempDir dir;
    const WriteLogFile log(dir / "write-log.jsonl");
    log.Append("{\"a\":1}");
    testing::WriteTextFile(dir / "write-log.jsonl", "{\"a\":1}\n{\"torn\":");
    log.Append("{\"b\":2}");
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"{\"a\":1}", "{\"torn\":", "{\"b\":2}"}));
}

// Ten-byte lines in a 25-byte file: two lines a generation, three generations kept.
TEST(WriteLogFile, RotatesAtItsLimitAndDropsTheOldestGeneration) {
    TempDir dir;
    const WriteLogFile log(dir / "log", 25, 3);
    std::vector<std::string> written;
    for (int i = 0; i < 11; ++i) {
        written.push_back("line " + std::string(1, static_cast<char>('a' + i)) + "   ");
        log.Append(written.back());
    }
    EXPECT_EQ(ReadTextFile(dir / "log"), written[10] + "\n");
    EXPECT_EQ(ReadTextFile(dir / "log.1"), written[8] + "\n" + written[9] + "\n");
    EXPECT_EQ(ReadTextFile(dir / "log.3"), written[4] + "\n" + written[5] + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "log.4"));
    // Oldest first, across the generations, with where each line stands.
    const std::vector<std::string> kept(written.begin() + 4, written.end());
    EXPECT_EQ(Texts(log), kept);
    const std::vector<LogFileLine> lines = log.ReadLines();
    EXPECT_EQ(lines.front().File, dir / "log.3");
    EXPECT_EQ(lines.back().Number, 1u);
}

TEST(WriteLogFile, ALineLongerThanTheLimitStillGoesIntoAFreshFile) {
    TempDir dir;
    const WriteLogFile log(dir / "log", 8, 2);
    log.Append("short");
    log.Append("a line much longer than the limit");
    EXPECT_EQ(ReadTextFile(dir / "log"), "a line much longer than the limit\n");
    EXPECT_EQ(ReadTextFile(dir / "log.1"), "short\n");
}

TEST(WriteLogFile, AFileThatCannotBeWrittenIsNamedWithTheReason) {
    TempDir dir;
    std::filesystem::create_directories(dir / "write-log.jsonl");
    const WriteLogFile taken(dir / "write-log.jsonl");
    try {
        taken.Append("x");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write " + (dir / "write-log.jsonl").string() + ": Is a directory");
    }
    testing::WriteTextFile(dir / "file", "");
    const WriteLogFile underFile(dir / "file" / "write-log.jsonl");
    EXPECT_THROW(underFile.Append("x"), std::runtime_error);
}

}  // namespace
}  // namespace velto
