#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// One line of a log file and where it stands, for telling the user which line is damaged.
struct LogFileLine {
    std::filesystem::path File;
    std::size_t Number = 0;  // from 1
    std::string Text;
};

// An append-only file of text lines in a folder, rotated by size: when a line would take the
// file past its limit, the file becomes NAME.1 (NAME.1 becomes NAME.2 and so on; the oldest
// generation is dropped) and a new file is begun. Each line is on the disk (fsync) before
// Append returns, so a line that was reported written survives a power cut. Unlike the
// program's other files it is appended in place: a record that was written must never be
// lost to a failed rewrite of the whole file.
class WriteLogFile {
  public:
    static constexpr std::uintmax_t kDefaultLimit = 1024 * 1024;
    static constexpr int kDefaultGenerations = 3;

    explicit WriteLogFile(std::filesystem::path path, std::uintmax_t limit = kDefaultLimit,
                          int generations = kDefaultGenerations);

    // Appends `line` (a newline is added). Throws std::runtime_error "Cannot write PATH: " and
    // the system's reason when the line could not be put on the disk.
    void Append(std::string_view line) const;
    // Every line of every generation, oldest first. Nothing when no file exists yet.
    std::vector<LogFileLine> ReadLines() const;
    // Whether any generation exists.
    bool Exists() const;

    const std::filesystem::path& Path() const { return path_; }
    // NAME.n for generation n >= 1; NAME itself for 0.
    std::filesystem::path Generation(int n) const;

  private:
    void RotateFor(std::uintmax_t incoming) const;

    std::filesystem::path path_;
    std::uintmax_t limit_;
    int generations_;
};

}  // namespace velto
