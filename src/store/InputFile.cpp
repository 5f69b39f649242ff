#include "store/InputFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "store/AtomicFile.h"

namespace velto {

namespace {

[[noreturn]] void Fail(const char* what, const std::filesystem::path& file, int error) {
    std::string message(what);
    message += ' ';
    message += file.string();
    message += ": ";
    message += std::strerror(error);
    throw std::runtime_error(message);
}

class Descriptor {
  public:
    explicit Descriptor(int fd, bool owned) : fd_(fd), owned_(owned) {}
    ~Descriptor() {
        if (owned_ && fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
    bool owned_;
};

std::string TooLargeText(const std::filesystem::path& file, std::uint64_t limit,
                         std::string_view kind) {
    std::string text = file.string();
    text += " is larger than ";
    text += std::to_string(limit);
    text += " bytes, the most ";
    text += kind;
    text += " can hold";
    return text;
}

// Waits until the descriptor has something to read (or its writer is gone).
void AwaitInput(int fd, const std::filesystem::path& file, int timeoutMilliseconds) {
    pollfd wanted{fd, POLLIN, 0};
    const int ready = ::poll(&wanted, 1, timeoutMilliseconds);
    if (ready > 0) {
        return;
    }
    if (ready == 0) {
        std::string message = "Nothing came from ";
        message += file.string();
        message += " for ";
        message += std::to_string(timeoutMilliseconds / 1000);
        message += " s; giving up";
        throw std::runtime_error(message);
    }
    if (errno == EINTR) {
        // A stop signal: poll is never resumed after one, so the command can end.
        std::string message = "Reading ";
        message += file.string();
        message += " was interrupted";
        throw std::runtime_error(message);
    }
    Fail("Cannot read", file, errno);
}

}  // namespace

InputFileTooLarge::InputFileTooLarge(const std::filesystem::path& file, std::uint64_t limit,
                                     std::string_view kind)
    : std::runtime_error(TooLargeText(file, limit, kind)), limit_(limit) {}

std::string ReadInputFile(const std::filesystem::path& file, std::uint64_t limit,
                          std::string_view kind) {
    const bool standardInput = NamesStandardStream(file);
    const int fd =
        standardInput ? STDIN_FILENO : ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail("Cannot open", file, errno);
    }
    const Descriptor opened(fd, !standardInput);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        Fail("Cannot read", file, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        Fail("Cannot read", file, EISDIR);
    }
    const bool regular = S_ISREG(info.st_mode);
    if (regular && static_cast<std::uint64_t>(info.st_size) > limit) {
        throw InputFileTooLarge(file, limit, kind);
    }
    // Standard input was opened by the shell and blocks; a named input was opened without
    // waiting. Either way a silent pipe is waited on through poll, which a signal interrupts.
    const int idle = standardInput ? -1 : kInputIdleMilliseconds;
    const bool awaitFirst = standardInput && !regular;
    std::string text;
    if (regular) {
        text.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::array<char, 1 << 16> buffer;
    for (;;) {
        if (awaitFirst) {
            AwaitInput(fd, file, idle);
        }
        // One byte beyond the limit tells a file that is too large from one that fits exactly.
        const std::uint64_t room = limit + 1 - text.size();
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), room));
        const ssize_t n = ::read(fd, buffer.data(), want);
        if (n > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(n));
            if (text.size() > limit) {
                throw InputFileTooLarge(file, limit, kind);
            }
        } else if (n == 0) {
            return text;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            AwaitInput(fd, file, idle);
        } else if (errno != EINTR) {
            Fail("Cannot read", file, errno);
        }
    }
}

int InputOpenError(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    struct stat info {};
    const int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    ::close(fd);
    return error;
}

}  // namespace velto
