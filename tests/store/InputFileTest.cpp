#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "store/InputFile.h"
#include "support/TempDir.h"

namespace velto {
namespace {

using testing::TempDir;
using testing::WriteTextFile;

TEST(InputFile, AFileOfExactlyTheLimitIsReadWhole) {
    TempDir dir;
    WriteTextFile(dir / "a.hex", "0123456789");
    EXPECT_EQ(ReadInputFile(dir / "a.hex", 10, "a test file"), "0123456789");
}

// Each input that never ends or does not fit is refused with the file's name and the limit,
// after reading no more than one byte past the limit.
TEST(InputFile, InputsBeyondTheLimitAreRefusedNamingFileAndLimit) {
    TempDir dir;
    WriteTextFile(dir / "big.hex", std::string(11, 'x'));
    for (const std::filesystem::path& file :
         {dir / "big.hex", std::filesystem::path("/dev/zero")}) {
        try {
            ReadInputFile(file, 10, "a test file");
            ADD_FAILURE() << file << " was read";
        } catch (const InputFileTooLarge& e) {
            EXPECT_EQ(std::string(e.what()),
                      file.string() + " is larger than 10 bytes, the most a test file can hold");
            EXPECT_EQ(e.Limit(), 10u);
        }
    }
}

// Opening a FIFO for reading used to wait for a writer forever.
TEST(InputFile, AFifoWithoutAWriterReadsAsEmptyAtOnce) {
    TempDir dir;
    const std::filesystem::path fifo = dir / "fifo.hex";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadInputFile(fifo, 10, "a test file"), "");
    EXPECT_EQ(InputOpenError(fifo), 0);
}

TEST(InputFile, AFolderOrAMissingFileIsRefusedNamingIt) {
    TempDir dir;
    EXPECT_EQ(InputOpenError(dir.Path()), EISDIR);
    EXPECT_EQ(InputOpenError(dir / "missing"), ENOENT);
    EXPECT_THROW(
        {
            try {
                ReadInputFile(dir.Path(), 10, "a test file");
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()),
                          "Cannot read " + dir.Path().string() + ": Is a directory");
                throw;
            }
        },
        std::runtime_error);
}

}  // namespace
}  // namespace velto
