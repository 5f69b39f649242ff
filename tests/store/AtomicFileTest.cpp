#include "store/AtomicFile.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace velto {
namespace {

using testing::ReadTextFile;
using testing::TempDir;
using testing::WriteTextFile;

TEST(AtomicFile, ReplacesAnEarlierFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    WriteTextFile(dir / "out.hex", "old");
    WriteFileAtomically(dir / "out.hex", "new contents");
    EXPECT_EQ(ReadTextFile(dir / "out.hex"), "new contents");
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, FailureNamesTheFileAndKeepsTheOldOne) {
    TempDir dir;
    // A folder of that name cannot be replaced by a file.
    std::filesystem::create_directory(dir / "taken");
    WriteTextFile(dir / "taken" / "keep.txt", "keep");
    try {
        WriteFileAtomically(dir / "taken", "x");
        FAIL() << "expected a failure";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("taken"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadTextFile(dir / "taken" / "keep.txt"), "keep");
    EXPECT_THROW(WriteFileAtomically(dir / "missing-folder" / "f.txt", "x"), std::runtime_error);
}

}  // namespace
}  // namespace velto
