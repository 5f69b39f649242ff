#include "store/IniFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "store/AtomicFile.h"
#include "store/Blanks.h"
#include "store/InputFile.h"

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

// Settings, profiles and the device database are a few kilobytes; a file far beyond that is
// not one of them, and reading it whole could exhaust memory.
constexpr std::uint64_t kIniFileLimit = 16u << 20;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Names match without regard to case; only ASCII letters fold, so the result never depends on
// the locale.
std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

}  // namespace

std::optional<std::int64_t> ParseIniInteger(std::string_view text) {
    text = StripBlanks(text);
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
    // One sign at most: the magnitude is unsigned, and from_chars takes no sign for those.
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

namespace {

// The file's text as it stands, with an index of its sections and keys. A write is a splice
// into that text, so every byte outside the one changed or added line stays as it was: blank
// lines, comments, lines that are neither section nor entry, later duplicates and the file's
// own line ends.
//
// Lines end in CR LF, LF or CR. A line whose first non-blank character is ';' or '#' is a
// comment; "[name]" starts a section; "key=value" is an entry (key and value without the blanks
// around them). Like the private-profile functions, the first occurrence wins: the first line
// of a key within its section, and the first occurrence of a section that appears twice (the
// later one is kept in the file but neither read nor written). Entries before the first
// section belong to none and are never read.
//
// Only what a read or a write needs is indexed (the first line of each key, and per section
// the line after which a new key goes), as positions in the text: a file of blank lines or
// comments costs no more than its text.
class IniText {
  public:
    IniText() = default;
    explicit IniText(std::string text) : text_(std::move(text)) { Index(); }

    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const {
        const Entry* entry = FindKey(section, key);
        if (entry == nullptr) {
            return std::nullopt;
        }
        return StripBlanks(Content(entry->line).substr(entry->valueOffset));
    }

    const std::string& Text() const { return text_; }

    std::vector<std::string> Sections() const {
        std::vector<std::string> names;
        names.reserve(sections_.size());
        for (const Section& section : sections_) {
            names.emplace_back(section.name);
        }
        return names;
    }

    std::vector<std::string> Keys(std::string_view sectionName) const {
        std::vector<std::string> names;
        if (const Section* section = FindSection(sectionName)) {
            names.reserve(section->entries.size());
            for (const Entry& entry : section->entries) {
                names.emplace_back(Name(entry));
            }
        }
        return names;
    }

    // The text with `key` of `section` set to `value`: the value of the key's line replaced
    // (the key keeps its spelling and the blanks around '='), else a line added after the last
    // entry or other content of the section (blank and comment lines at its end usually lead
    // into the next section), else the section added at the end of the file.
    std::string WithValue(std::string_view sectionName, std::string_view key,
                          std::string_view value) const {
        std::string entry;
        entry.reserve(key.size() + 1 + value.size());
        entry.append(key).append("=").append(value);
        const Section* section = FindSection(sectionName);
        if (section == nullptr) {
            std::string added;
            if (!text_.empty() && !endsWithLineEnd_) {
                added.append(lineEnd_);
            }
            added.append("[").append(sectionName).append("]").append(lineEnd_);
            added.append(entry).append(lineEnd_);
            return Spliced(text_.size(), text_.size(), added);
        }
        if (const Entry* found = FindKey(*section, key)) {
            std::string_view content = Content(found->line);
            std::size_t valueBegin = found->valueOffset;
            const std::size_t blanks = content.find_first_not_of(kBlanks, valueBegin);
            valueBegin = blanks == std::string_view::npos ? content.size() : blanks;
            return Spliced(found->line.begin + valueBegin, found->line.begin + content.size(),
                           value);
        }
        const LineSpan& anchor = section->lastContent;
        if (anchor.endLength == 0) {
            // The last line of a file without a final line end: the new line takes that place.
            const std::size_t end = anchor.begin + anchor.length;
            return Spliced(end, end, lineEnd_ + entry);
        }
        const std::size_t next = anchor.begin + anchor.length + anchor.endLength;
        return Spliced(next, next, entry.append(lineEnd_));
    }

  private:
    enum class Kind { kBlankOrComment, kSection, kEntry, kOther };

    struct LineSpan {
        std::size_t begin = 0;
        std::size_t length = 0;     // without the line end
        std::size_t endLength = 0;  // 0 for a last line without a line end
    };

    struct Entry {
        LineSpan line;
        std::size_t nameBegin = 0;  // offsets within the line, without blanks
        std::size_t nameLength = 0;
        std::size_t valueOffset = 0;  // just after '='
    };

    struct Section {
        std::string name;
        LineSpan lastContent;  // the header or the section's last entry or other line
        std::vector<Entry> entries;
        std::unordered_map<std::string, std::size_t> entryByName;
    };

    std::string_view Content(const LineSpan& line) const {
        return std::string_view(text_).substr(line.begin, line.length);
    }

    std::string_view Name(const Entry& entry) const {
        return Content(entry.line).substr(entry.nameBegin, entry.nameLength);
    }

    std::string Spliced(std::size_t from, std::size_t to, std::string_view insert) const {
        std::string result;
        result.reserve(text_.size() + insert.size());
        result.append(text_, 0, from);
        result.append(insert);
        result.append(text_, to);
        return result;
    }

    const Section* FindSection(std::string_view name) const {
        const auto found = sectionByName_.find(Folded(name));
        return found == sectionByName_.end() ? nullptr : &sections_[found->second];
    }

    const Entry* FindKey(const Section& section, std::string_view key) const {
        const auto found = section.entryByName.find(Folded(key));
        return found == section.entryByName.end() ? nullptr : &section.entries[found->second];
    }

    const Entry* FindKey(std::string_view sectionName, std::string_view key) const {
        const Section* section = FindSection(sectionName);
        return section == nullptr ? nullptr : FindKey(*section, key);
    }

    // What the line is; for a section its name, for an entry where its name and value lie.
    static Kind Classify(std::string_view content, std::size_t skip, std::string_view& name,
                         Entry& entry) {
        const std::string_view text = StripBlanks(content.substr(skip));
        if (text.empty() || text.front() == ';' || text.front() == '#') {
            return Kind::kBlankOrComment;
        }
        if (const std::size_t close = text.find(']');
            text.front() == '[' && close != std::string_view::npos) {
            name = StripBlanks(text.substr(1, close - 1));
            return Kind::kSection;
        }
        const std::size_t equals = content.find('=', skip);
        if (equals == std::string_view::npos) {
            return Kind::kOther;
        }
        const std::string_view raw = content.substr(skip, equals - skip);
        const std::size_t first = raw.find_first_not_of(kBlanks);
        if (first == std::string_view::npos) {
            return Kind::kOther;
        }
        name = StripBlanks(raw);
        entry.nameBegin = skip + first;
        entry.nameLength = name.size();
        entry.valueOffset = equals + 1;
        return Kind::kEntry;
    }

    void Index() {
        // Index into sections_; kNoSection outside a section. (A sentinel rather than
        // std::optional: GCC 12 at -O2 flags the optional falsely as maybe-uninitialized.)
        constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);
        std::size_t current = kNoSection;
        std::size_t begin = 0;
        bool lineEndKnown = false;
        while (begin < text_.size()) {
            std::size_t end = text_.find_first_of("\r\n", begin);
            LineSpan line{begin, 0, 0};
            if (end == std::string::npos) {
                end = text_.size();
            } else {
                line.endLength = text_.compare(end, 2, "\r\n") == 0 ? 2 : 1;
                if (!lineEndKnown) {
                    lineEnd_ = text_.substr(end, line.endLength);
                    lineEndKnown = true;
                }
            }
            line.length = end - begin;
            endsWithLineEnd_ = line.endLength != 0;
            const std::string_view content = Content(line);
            const std::size_t skip =
                begin == 0 && content.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
            std::string_view name;
            Entry entry{line, 0, 0, 0};
            switch (Classify(content, skip, name, entry)) {
                case Kind::kSection: {
                    const auto [found, added] =
                        sectionByName_.emplace(Folded(name), sections_.size());
                    current = kNoSection;
                    if (added) {
                        sections_.push_back({std::string(name), line, {}, {}});
                        current = found->second;
                    }
                    break;
                }
                case Kind::kEntry:
                    if (current != kNoSection) {
                        Section& section = sections_[current];
                        section.lastContent = line;
                        if (section.entryByName.emplace(Folded(name), section.entries.size())
                                .second) {
                            section.entries.push_back(entry);
                        }
                    }
                    break;
                case Kind::kOther:
                    if (current != kNoSection) {
                        sections_[current].lastContent = line;
                    }
                    break;
                case Kind::kBlankOrComment:
                    break;
            }
            begin = end + line.endLength;
        }
    }

    std::string text_;
    std::string lineEnd_ = "\n";  // the file's first line end, used for added lines
    bool endsWithLineEnd_ = true;
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionByName_;
};

// A name or value that would not read back as written (or would break the lines around it)
// is refused rather than saved.
void CheckWritable(const std::filesystem::path& path, std::string_view section,
                   std::string_view key, std::string_view value) {
    const auto refuse = [&](const std::string& why) {
        throw std::invalid_argument("Cannot write [" + std::string(section) + "] " +
                                    std::string(key) + " to " + path.string() + ": " + why);
    };
    const auto hasLineEnd = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    if (hasLineEnd(section) || hasLineEnd(key) || hasLineEnd(value)) {
        refuse("a line end in the section, key or value");
    }
    if (StripBlanks(value) != value) {
        refuse("a value with leading or trailing blanks, which would read back without them");
    }
    if (section.find(']') != std::string_view::npos || StripBlanks(section) != section) {
        refuse("a section name with ']' or surrounding blanks");
    }
    if (key.empty() || StripBlanks(key) != key || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';' || key.front() == '#') {
        refuse("an empty key, or one with '=', surrounding blanks or a leading '[', ';' or '#'");
    }
}

}  // namespace

// The parsed file, kept until the file on disk changes: like the private-profile functions,
// every read sees what another writer has saved meanwhile, without parsing on every call.
struct IniFile::Impl {
    IniText text;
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
        text = IniText();
        loaded = false;
        if (now.exists) {
            if (!now.regular) {
                if (mustRead) {
                    throw std::runtime_error("Cannot read " + path.string() + " (not a file)");
                }
                return;
            }
            std::string contents;
            try {
                contents = ReadInputFile(path, kIniFileLimit, "a settings or profile file");
            } catch (const std::runtime_error&) {
                if (mustRead) {
                    throw;
                }
                return;
            }
            text = IniText(std::move(contents));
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
    const auto value = impl_->text.Value(section, key);
    return value ? std::string(*value) : defaultValue;
}

std::int64_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                                  std::int64_t defaultValue) const {
    impl_->Refresh(path_, false);
    const auto value = impl_->text.Value(section, key);
    if (!value) {
        return defaultValue;
    }
    return ParseIniInteger(*value).value_or(defaultValue);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key,
                       bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::HasKey(const std::string& section, const std::string& key) const {
    impl_->Refresh(path_, false);
    return impl_->text.Value(section, key).has_value();
}

std::vector<std::string> IniFile::Sections() const {
    impl_->Refresh(path_, false);
    return impl_->text.Sections();
}

std::vector<std::string> IniFile::Keys(const std::string& section) const {
    impl_->Refresh(path_, false);
    return impl_->text.Keys(section);
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    CheckWritable(path_, section, key, value);
    impl_->Refresh(path_, true);
    std::string updated = impl_->text.WithValue(section, key, value);
    WriteFileAtomically(path_, updated);
    impl_->text = IniText(std::move(updated));
    impl_->stamp = StampOf(path_);
    impl_->loaded = true;
}

void IniFile::WriteStrings(const std::vector<Entry>& entries) {
    for (const Entry& entry : entries) {
        CheckWritable(path_, entry.Section, entry.Key, entry.Value);
    }
    impl_->Refresh(path_, true);
    IniText text = impl_->text;
    for (const Entry& entry : entries) {
        text = IniText(text.WithValue(entry.Section, entry.Key, entry.Value));
    }
    std::string updated = text.Text();
    WriteFileAtomically(path_, updated);
    impl_->text = std::move(text);
    impl_->stamp = StampOf(path_);
    impl_->loaded = true;
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, std::int64_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

}  // namespace velto
