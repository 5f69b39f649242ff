#include "store/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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

// Everything that arrives at the read end of a pipe until its write ends are closed.
std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// A pipe standing in for one of the process's descriptors (standard output, say) while it
// lives; Take() puts the descriptor back and returns what was written to it.
class CapturedDescriptor {
  public:
    explicit CapturedDescriptor(int fd) : fd_(fd), saved_(::dup(fd)) {
        EXPECT_EQ(::pipe(pipe_), 0);
        ::dup2(pipe_[1], fd_);
        ::close(pipe_[1]);
    }
    ~CapturedDescriptor() { Restore(); }
    std::string Take() {
        Restore();
        return Drain(pipe_[0]);
    }

  private:
    void Restore() {
        if (saved_ >= 0) {
            ::dup2(saved_, fd_);
            ::close(saved_);
            saved_ = -1;
        }
    }
    int fd_;
    int saved_;
    int pipe_[2] = {-1, -1};
};

int Entries(const std::filesystem::path& folder) {
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder)) {
        ++entries;
    }
    return entries;
}

// "-" and /dev/stdout are standard output itself, not a file to put in its place: the bytes
// reach whatever it is connected to (here a pipe, as in `velto hex convert a.hex - | less`).
TEST(AtomicFile, StandardOutputNamesGetTheBytesThemselves) {
    for (const char* name : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(name);
        CapturedDescriptor out(STDOUT_FILENO);
        WriteFileAtomically(name, ":00000001FF\r\n");
        EXPECT_EQ(out.Take(), ":00000001FF\r\n");
        RequireWritable(name);
    }
    std::error_code ec;
    if (std::filesystem::exists("/dev/stdout", ec)) {
        EXPECT_TRUE(std::filesystem::is_symlink("/dev/stdout")) << "/dev/stdout was replaced";
    }
}

// A pipe named through /dev/fd or /proc/self/fd, as a shell's process substitution hands it.
TEST(AtomicFile, WritesIntoAPipeNamedByItsDescriptor) {
    for (const std::string folder : {"/dev/fd/", "/proc/self/fd/"}) {
        SCOPED_TRACE(folder);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        WriteFileAtomically(folder + std::to_string(ends[1]), "through the pipe");
        ::close(ends[1]);
        EXPECT_EQ(Drain(ends[0]), "through the pipe");
        ::close(ends[0]);
    }
}

// A descriptor the shell opened for appending (`>> log`) keeps what it held: it is written
// through, never opened anew at offset 0 nor replaced by a fresh file.
TEST(AtomicFile, DescriptorNameKeepsAnAppendingFilesEarlierContents) {
    TempDir dir;
    WriteTextFile(dir / "log.hex", "earlier\n");
    const int fd = ::open((dir / "log.hex").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    WriteFileAtomically("/dev/fd/" + std::to_string(fd), "later\n");
    ::close(fd);
    EXPECT_EQ(ReadTextFile(dir / "log.hex"), "earlier\nlater\n");
}

// A FIFO stays a FIFO and its reader gets the bytes; before a reader is there, checking that
// it can be written does not wait for one.
TEST(AtomicFile, WritesIntoAFifoAndLeavesItAFifo) {
    TempDir dir;
    const std::filesystem::path fifo = dir / "unit.prg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    RequireWritable(fifo);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    WriteFileAtomically(fifo, "to the reader");
    EXPECT_EQ(Drain(reader), "to the reader");
    ::close(reader);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(Entries(dir.Path()), 1) << "no temporary file is left";
}

// A character device is written to, never replaced by a regular file (as root, a rename over
// /dev/null would do that).
TEST(AtomicFile, CharacterDeviceStaysADevice) {
    WriteFileAtomically("/dev/null", "discarded");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    RequireWritable("/dev/null");
}

TEST(AtomicFile, DescriptorsThatCannotBeWrittenAreRefused) {
    TempDir dir;
    WriteTextFile(dir / "in.hex", "x");
    const int readOnly = ::open((dir / "in.hex").c_str(), O_RDONLY);
    ASSERT_GE(readOnly, 0);
    const std::string name = "/dev/fd/" + std::to_string(readOnly);
    EXPECT_THROW(RequireWritable(name), std::runtime_error);
    EXPECT_THROW(WriteFileAtomically(name, "y"), std::runtime_error);
    ::close(readOnly);
    EXPECT_EQ(ReadTextFile(dir / "in.hex"), "x");
    EXPECT_EQ(OpenDescriptorNamed("/dev/fd/x"), std::nullopt);
    EXPECT_EQ(OpenDescriptorNamed("/dev/fd/3/4"), std::nullopt);
    EXPECT_EQ(OpenDescriptorNamed("./-"), std::nullopt);
    EXPECT_EQ(OpenDescriptorNamed("/dev/stderr"), STDERR_FILENO);
}

}  // namespace
}  // namespace velto
