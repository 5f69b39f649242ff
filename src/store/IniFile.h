#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// An INI file with private-profile semantics: sections and keys match without regard to case
// (ASCII letters); where a key or a section appears twice, the first occurrence wins; integers
// are decimal or "$" hexadecimal and text that is no number gives the caller's default;
// booleans are read as integer != 0 and written "1"/"0". Every write is saved at once
// (atomically) and changes only the key's own line, or adds one line at the end of the key's
// section, or adds the section at the end of the file: every other byte, comments and line ends
// included, stays as it was. A missing file is created by the first write. Writes that cannot be
// saved throw std::runtime_error; a section, key or value that would not read back as written
// (a line end, an empty key, '=' in a key, ']' in a section, blanks around a value) throws
// std::invalid_argument. The one rule for every integer of an INI file: blanks around it are
// ignored, then at most one sign, then decimal digits or "$" and hexadecimal digits, within 64
// bits. Anything else
// ("--193", "$", "12x") is no number.
std::optional<std::int64_t> ParseIniInteger(std::string_view text);

class IniFile {
  public:
    explicit IniFile(std::filesystem::path path);
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    const std::filesystem::path& Path() const { return path_; }
    bool Exists() const;
    // Reads the file now. Throws std::runtime_error when something of that name exists but
    // cannot be read (a folder, no permission, a read error); a missing file reads as empty. The
    // reads below treat such a file as empty instead.
    void Load() const;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    std::int64_t ReadInteger(const std::string& section, const std::string& key,
                             std::int64_t defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    bool HasKey(const std::string& section, const std::string& key) const;
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(const std::string& section) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, std::int64_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

    // One key of a batch write.
    struct Entry {
        std::string Section;
        std::string Key;
        std::string Value;
    };
    // Writes the keys in order as WriteString would, with a single save: the file on disk
    // holds either all of them or none. Every entry is checked before anything is written.
    void WriteStrings(const std::vector<Entry>& entries);

  private:
    struct Impl;
    std::filesystem::path path_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velto
