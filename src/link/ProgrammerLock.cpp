#include "link/ProgrammerLock.h"

#include "link/ProgrammerFileName.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "link/ProgrammerError.h"

namespace velto {

namespace {

// The process id the holder wrote; 0 when there is none to read.
long HolderOf(int fd) {
    char text[24] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) {
        return 0;
    }
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text ? pid : 0;
}

}  // namespace

ProgrammerLock::~ProgrammerLock() {
    ::close(fd_);
}

std::filesystem::path ProgrammerLock::PathFor(const std::filesystem::path& folder,
                                              const std::string& serial,
                                              const std::string& location) {
    std::string name = "programmer-";
    name += ProgrammerFileName(serial, location);
    name += ".lock";
    return folder / name;
}

std::unique_ptr<ProgrammerLock> ProgrammerLock::Take(const std::filesystem::path& folder,
                                                     const std::string& serial,
                                                     const std::string& location) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::filesystem::path path = PathFor(folder, serial, location);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        const long holder = HolderOf(fd);
        ::close(fd);
        if (error != EWOULDBLOCK || holder == static_cast<long>(::getpid())) {
            return nullptr;
        }
        std::string text = "Programmer ";
        text += serial;
        if (!location.empty()) {
            text += " at ";
            text += location;
        }
        text += " is in use by another velto (pid ";
        text += std::to_string(holder);
        text += ")";
        throw ProgrammerError(text);
    }
    const std::string pid = std::to_string(::getpid());
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The lock holds all the same; only the pid in the message would be missing.
    }
    return std::unique_ptr<ProgrammerLock>(new ProgrammerLock(fd));
}

}  // namespace velto
