#include "store/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace velto {

namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const char* what, int error) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a chain of '+'.
    std::string message = "Cannot write ";
    message += path.string();
    message += ": ";
    message += what;
    message += " (";
    message += std::strerror(error);
    message += ")";
    throw std::runtime_error(message);
}

void WriteAll(const std::filesystem::path& path, int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(path, "write failed", errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Standard output and error may hold text the program printed before: it goes first.
void FlushStandardStreams(int fd) {
    if (fd == STDOUT_FILENO || fd == STDERR_FILENO) {
        std::fflush(stdout);
        std::fflush(stderr);
    }
}

// An existing target that is neither a regular file nor a folder: a pipe, FIFO, terminal,
// socket or device. A folder keeps the rename's own failure ("Is a directory").
bool IsSpecialFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// Writes into a target that cannot be replaced, opening it as it is: no creation, no
// truncation (a device or a FIFO has nothing to cut), the writer blocking on a FIFO until it
// has a reader as any program writing to one does.
void WriteIntoSpecialFile(const std::filesystem::path& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        Fail(path, "cannot open it for writing", errno);
    }
    try {
        WriteAll(path, fd, content);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) {
        Fail(path, "close failed", errno);
    }
}

// The file a write to `path` must replace: a symbolic link is followed, so that the link (a
// settings file kept elsewhere, say) stays a link and its target gets the new contents.
std::filesystem::path ReplacedFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) {
        return path;
    }
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : target;
}

// Creates a new file beside `target` with the permissions the umask gives a new document;
// its name is stored in `temp`.
int CreateTemporary(const std::filesystem::path& target, std::string& temp) {
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::random_device seed;
    std::minstd_rand random(seed());
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".";
        name += target.filename().string();
        name += '.';
        for (int i = 0; i < 6; ++i) {
            name += kLetters[random() % (sizeof kLetters - 1)];
        }
        temp = (folder / name).string();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool NamesStandardStream(const std::filesystem::path& path) {
    return path.native() == "-";
}

std::optional<int> OpenDescriptorNamed(const std::filesystem::path& path) {
    const std::string& name = path.native();
    if (name == "-" || name == "/dev/stdout") {
        return STDOUT_FILENO;
    }
    if (name == "/dev/stderr") {
        return STDERR_FILENO;
    }
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (name.starts_with(folder) && name.size() > folder.size()) {
            int fd = -1;
            const char* first = name.data() + folder.size();
            const char* last = name.data() + name.size();
            const auto [end, error] = std::from_chars(first, last, fd);
            if (error == std::errc{} && end == last && fd >= 0) {
                return fd;
            }
        }
    }
    return std::nullopt;
}

void RequireWritable(const std::filesystem::path& path) {
    const std::filesystem::path target = ReplacedFile(path);
    const auto fail = [&path](int error) {
        std::string message = "Cannot write ";
        message += path.string();
        message += ": ";
        message += std::strerror(error);
        throw std::runtime_error(message);
    };
    if (const std::optional<int> fd = OpenDescriptorNamed(path)) {
        const int flags = ::fcntl(*fd, F_GETFL);
        if (flags < 0) {
            fail(errno);
        }
        if ((flags & O_ACCMODE) == O_RDONLY) {
            fail(EBADF);
        }
        return;
    }
    if (IsSpecialFile(path)) {
        if (::access(path.c_str(), W_OK) != 0) {
            fail(errno);
        }
        return;
    }
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        fail(EISDIR);
    }
    std::string temp;
    const int fd = CreateTemporary(target, temp);
    if (fd < 0) {
        fail(errno);
    }
    ::close(fd);
    ::unlink(temp.c_str());
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view content) {
    if (const std::optional<int> open = OpenDescriptorNamed(path)) {
        FlushStandardStreams(*open);
        WriteAll(path, *open, content);
        return;
    }
    if (IsSpecialFile(path)) {
        WriteIntoSpecialFile(path, content);
        return;
    }
    const std::filesystem::path target = ReplacedFile(path);
    std::string temp;
    const int fd = CreateTemporary(target, temp);
    if (fd < 0) {
        Fail(path, "cannot create a temporary file", errno);
    }
    auto abandon = [&](const char* what) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        Fail(path, what, error);
    };
    try {
        WriteAll(path, fd, content);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    // A file that is replaced keeps its permissions (a private file stays private).
    struct stat earlier {};
    if (::stat(target.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode) &&
        ::fchmod(fd, earlier.st_mode & 07777) != 0) {
        abandon("cannot keep the file's permissions");
    }
    if (::fsync(fd) != 0) {
        abandon("flush failed");
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        Fail(path, "close failed", error);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        Fail(path, "rename failed", error);
    }
}

}  // namespace velto
