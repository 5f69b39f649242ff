#include "store/IniFile.h"

// Only the narrow (char) form is used, so no wide-character converter is needed; Debian's
// header keeps the template bodies behind SI_IMPLEMENTATION.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <list>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "store/AtomicFile.h"

namespace velto {

namespace {

// What tells us the file on disk is no longer the one we parsed. Atomic replacement (ours or
// another writer's) changes the inode; an in-place edit changes the size or the time.
struct FileStamp {
    bool exists = false;
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t mtimeSeconds = 0;
    std::int64_t mtimeNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return {};
    }
    return {true,
            S_ISREG(info.st_mode),
            info.st_dev,
            info.st_ino,
            info.st_size,
            static_cast<std::int64_t>(info.st_mtim.tv_sec),
            static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

std::optional<std::int64_t> ParseInteger(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > kMax + 1) {
            return std::nullopt;
        }
        return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                                     : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > kMax) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
}

std::vector<std::string> NamesInFileOrder(CSimpleIniA::TNamesDepend names) {
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> result;
    result.reserve(names.size());
    for (const auto& entry : names) {
        result.emplace_back(entry.pItem);
    }
    return result;
}

}  // namespace

// The parsed file, kept until the file on disk changes: like the private-profile functions,
// every read sees what another writer has saved meanwhile, without parsing on every call.
struct IniFile::Impl {
    CSimpleIniA ini{false, false, false};
    FileStamp stamp;
    bool loaded = false;

    // Parses the file again when it changed. A file that exists but cannot be read throws when
    // `mustRead` (before a save, which would destroy its contents, and for Load); for reads it
    // is treated as empty.
    void Refresh(const std::filesystem::path& path, bool mustRead) {
        const FileStamp now = StampOf(path);
        if (loaded && now == stamp) {
            return;
        }
        ini.Reset();
        ini.SetSpaces(false);
        loaded = false;
        if (now.exists) {
            if (!now.regular) {
                if (mustRead) {
                    throw std::runtime_error("Cannot read " + path.string() + " (not a file)");
                }
                return;
            }
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            const bool opened = in.is_open();
            if (opened && in.peek() != std::ifstream::traits_type::eof()) {
                text << in.rdbuf();
            }
            if (!opened || in.bad()) {
                if (mustRead) {
                    throw std::runtime_error("Cannot read " + path.string() + " (" +
                                             std::strerror(errno) + ")");
                }
                return;
            }
            if (ini.LoadData(text.str()) < 0) {
                if (mustRead) {
                    throw std::runtime_error("Cannot read " + path.string());
                }
                ini.Reset();
                return;
            }
        }
        stamp = now;
        loaded = true;
    }
};

IniFile::IniFile(std::filesystem::path path)
    : path_(std::move(path)), impl_(std::make_unique<Impl>()) {}

IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

bool IniFile::Exists() const {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path_, ignored);
}

void IniFile::Load() const {
    impl_->Refresh(path_, true);
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    impl_->Refresh(path_, false);
    const char* value = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return value != nullptr ? std::string(value) : defaultValue;
}

std::int64_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                                  std::int64_t defaultValue) const {
    impl_->Refresh(path_, false);
    const char* value = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (value == nullptr) {
        return defaultValue;
    }
    return ParseInteger(value).value_or(defaultValue);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key,
                       bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::HasKey(const std::string& section, const std::string& key) const {
    impl_->Refresh(path_, false);
    return impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr) != nullptr;
}

std::vector<std::string> IniFile::Sections() const {
    impl_->Refresh(path_, false);
    CSimpleIniA::TNamesDepend names;
    impl_->ini.GetAllSections(names);
    return NamesInFileOrder(std::move(names));
}

std::vector<std::string> IniFile::Keys(const std::string& section) const {
    impl_->Refresh(path_, false);
    CSimpleIniA::TNamesDepend names;
    impl_->ini.GetAllKeys(section.c_str(), names);
    return NamesInFileOrder(std::move(names));
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    impl_->Refresh(path_, true);
    std::string text;
    try {
        if (impl_->ini.SetValue(section.c_str(), key.c_str(), value.c_str()) < 0 ||
            impl_->ini.Save(text) < 0) {
            throw std::runtime_error("Cannot write " + path_.string());
        }
        WriteFileAtomically(path_, text);
    } catch (...) {
        // The change was not saved: forget it so that reads show the file as it is.
        impl_->loaded = false;
        throw;
    }
    impl_->stamp = StampOf(path_);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, std::int64_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

}  // namespace velto
