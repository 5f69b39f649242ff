#include "store/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

TEST(AtomicFile, RequireWritableTouchesNothing) {
    TempDir dir;
    WriteTextFile(dir / "out.prg", "earlier");
    RequireWritable(dir / "out.prg");
    RequireWritable(dir / "new.prg");
    EXPECT_EQ(ReadTextFile(dir / "out.prg"), "earlier");
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "no temporary file is left, no new file made";
}

TEST(AtomicFile, ReplacedFileKeepsItsPermissionsAndNewFileFollowsTheUmask) {
    namespace fs = std::filesystem;
    TempDir dir;
    WriteTextFile(dir / "private.ini", "old");
    fs::permissions(dir / "private.ini", fs::perms::owner_read | fs::perms::owner_write);
    WriteFileAtomically(dir / "private.ini", "new");
    EXPECT_EQ(fs::status(dir / "private.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    const mode_t earlierMask = ::umask(022);
    WriteFileAtomically(dir / "new.hex", "x");
    ::umask(earlierMask);
    using enum fs::perms;
    EXPECT_EQ(fs::status(dir / "new.hex").permissions(),
              owner_read | owner_write | group_read | others_read);
}

TEST(AtomicFile, SymbolicLinkStaysALinkAndItsTargetIsReplaced) {
    TempDir dir;
    std::filesystem::create_directory(dir / "elsewhere");
    WriteTextFile(dir / "elsewhere" / "setting.ini", "old");
    std::filesystem::create_symlink(dir / "elsewhere" / "setting.ini", dir / "setting.ini");
    WriteFileAtomically(dir / "setting.ini", "new");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "setting.ini"));
    EXPECT_EQ(ReadTextFile(dir / "elsewhere" / "setting.ini"), "new");
}

}  // namespace
}  // namespace velto
