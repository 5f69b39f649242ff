// One velto process per programmer: a second process is refused with the holder's pid, and two
// programmers are used by two processes at once.

#include "link/ProgrammerLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "link/ProgrammerError.h"
#include "sim/SimBridge.h"
#include "support/TempDir.h"

namespace velto {
namespace {

// A child process that takes the lock of `serial` at 1-1 and holds it until told to end.
class LockingChild {
  public:
    LockingChild(const std::filesystem::path& folder, const std::string& serial) {
        int ready[2];
        int finish[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(finish), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(finish[1]);
            auto lock = ProgrammerLock::Take(folder, serial, "1-1");
            const char taken = lock ? 'y' : 'n';
            (void)!::write(ready[1], &taken, 1);
            char end = 0;
            (void)!::read(finish[0], &end, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(finish[0]);
        finish_ = finish[1];
        char taken = 0;
        EXPECT_EQ(::read(ready[0], &taken, 1), 1);
        EXPECT_EQ(taken, 'y');
        ::close(ready[0]);
    }
    ~LockingChild() {
        ::close(finish_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = 0;
    int finish_ = -1;
};

TEST(ProgrammerLock, ASecondProcessIsToldWhoHasTheProgrammer) {
    testing::TempDir dir;
    const LockingChild child(dir.Path(), "ZRMA");
    try {
        ProgrammerLock::Take(dir.Path(), "ZRMA", "1-1");
        FAIL() << "the lock was taken twice";
    } catch (const ProgrammerError& e) {
        EXPECT_EQ(std::string(e.what()), "Programmer ZRMA at 1-1 is in use by another velto (pid " +
                                             std::to_string(child.Pid()) + ")");
    }
}

TEST(ProgrammerLock, TwoProgrammersAreUsedByTwoProcessesAtOnce) {
    testing::TempDir dir;
    const LockingChild child(dir.Path(), "ZRMA");
    EXPECT_NE(ProgrammerLock::Take(dir.Path(), "P2A", "1-1"), nullptr);
    EXPECT_NE(ProgrammerLock::Take(dir.Path(), "ZRMA", "1-2"), nullptr)
        << "the same serial at another location is another programmer";
}

TEST(ProgrammerLock, IsFreeAgainOnceTheProcessHasEnded) {
    testing::TempDir dir;
    { const LockingChild child(dir.Path(), "ZRMA"); }
    EXPECT_NE(ProgrammerLock::Take(dir.Path(), "ZRMA", "1-1"), nullptr);
}

// The bridge's driver lets one handle at a time open a device; the simulator does the same
// across processes.
TEST(SimOpenLock, ASecondOpenOfTheSameProgrammerIsRefused) {
    testing::TempDir dir;
    sim::SimBridge first(sim::MakeState(3, 0x82));
    sim::SimBridge second(sim::MakeState(3, 0x82));
    first.SetOpenLockFile(dir.Path() / "open.lock");
    second.SetOpenLockFile(dir.Path() / "open.lock");
    ASSERT_EQ(first.OpenBySerialNumber("ZRMA"), FT_OK);
    EXPECT_EQ(second.OpenBySerialNumber("ZRMA"), FT_DEVICE_NOT_OPENED);
    ASSERT_EQ(first.Close(), FT_OK);
    EXPECT_EQ(second.OpenBySerialNumber("ZRMA"), FT_OK);
}

}  // namespace
}  // namespace velto
