#include "store/WriteLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace velto {

namespace {

std::runtime_error CannotWrite(const std::filesystem::path& path, int error) {
    return std::runtime_error("Cannot write " + path.string() + ": " + std::strerror(error));
}

std::runtime_error CannotWrite(const std::filesystem::path& path, const std::error_code& error) {
    return CannotWrite(path, error.value());
}

// Closes a descriptor however the append ends.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // The close's own result: a write may report its failure only there (NFS, full disk).
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

// A rename or a new file becomes durable only with its folder.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        static_cast<void>(::fsync(fd));
        ::close(fd);
    }
}

}  // namespace

WriteLogFile::WriteLogFile(std::filesystem::path path, std::uintmax_t limit, int generations)
    : path_(std::move(path)), limit_(limit), generations_(generations) {}

std::filesystem::path WriteLogFile::Generation(int n) const {
    if (n == 0) {
        return path_;
    }
    return std::filesystem::path(path_.string() + "." + std::to_string(n));
}

bool WriteLogFile::Exists() const {
    std::error_code ignored;
    for (int n = 0; n <= generations_; ++n) {
        if (std::filesystem::exists(Generation(n), ignored)) {
            return true;
        }
    }
    return false;
}

void WriteLogFile::RotateFor(std::uintmax_t incoming) const {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path_, error);
    if (error || size == 0 || size + incoming <= limit_) {
        return;
    }
    fs::remove(Generation(generations_), error);
    for (int n = generations_ - 1; n >= 0; --n) {
        if (fs::exists(Generation(n), error)) {
            fs::rename(Generation(n), Generation(n + 1), error);
            if (error) {
                throw CannotWrite(Generation(n + 1), error);
            }
        }
    }
    SyncFolder(path_.parent_path());
}

void WriteLogFile::Append(std::string_view line) const {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!path_.parent_path().empty()) {
        fs::create_directories(path_.parent_path(), error);
        if (error) {
            throw CannotWrite(path_, error);
        }
    }
    std::string text(line);
    text += '\n';
    RotateFor(text.size());
    const bool fresh = !fs::exists(path_, error);
    Descriptor file(::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (file.Get() < 0) {
        throw CannotWrite(path_, errno);
    }
    // A line torn by a full disk or a kill would swallow this record: it starts a line of its
    // own, and only the torn one is lost.
    struct stat status {};
    char last = '\n';
    if (::fstat(file.Get(), &status) == 0 && status.st_size > 0 &&
        ::pread(file.Get(), &last, 1, status.st_size - 1) == 1 && last != '\n') {
        text.insert(text.begin(), '\n');
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(file.Get(), text.data() + done, text.size() - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw CannotWrite(path_, errno);
        }
        done += static_cast<std::size_t>(put);
    }
    if (::fsync(file.Get()) != 0 || file.Close() != 0) {
        throw CannotWrite(path_, errno);
    }
    if (fresh) {
        SyncFolder(path_.parent_path());
    }
}

std::vector<LogFileLine> WriteLogFile::ReadLines() const {
    std::vector<LogFileLine> lines;
    for (int n = generations_; n >= 0; --n) {
        std::ifstream in(Generation(n), std::ios::binary);
        std::string line;
        std::size_t number = 0;
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!line.empty()) {
                lines.push_back({Generation(n), number, std::move(line)});
            }
        }
    }
    return lines;
}

}  // namespace velto
