#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace velto {

// The lock that keeps one programmer to one velto process: a file named by the programmer's
// serial number and USB location in the settings folder, locked (flock) for as long as the
// process talks to the programmer and holding the process id for whoever finds it locked.
// The system drops the lock with the process, however it ends.
class ProgrammerLock {
  public:
    ~ProgrammerLock();
    ProgrammerLock(const ProgrammerLock&) = delete;
    ProgrammerLock& operator=(const ProgrammerLock&) = delete;

    // Takes the lock of the programmer `serial` at `location`. Raises ProgrammerError
    // "Programmer ZRMA at 1-1 is in use by another velto (pid N)" when another process holds
    // it. Nothing (and no error) when this process holds it already through another link, or
    // when the lock file cannot be made at all: the lock then protects nothing it could.
    static std::unique_ptr<ProgrammerLock> Take(const std::filesystem::path& folder,
                                                const std::string& serial,
                                                const std::string& location);

    // The lock file of a programmer.
    static std::filesystem::path PathFor(const std::filesystem::path& folder,
                                         const std::string& serial, const std::string& location);

  private:
    explicit ProgrammerLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace velto
