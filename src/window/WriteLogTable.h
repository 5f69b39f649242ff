#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velto {

// Which records of the write log to show.
struct WriteLogFilter {
    // Seconds since the epoch; records before it are left out.
    std::optional<std::int64_t> Since;
    // A programmer's bridge serial; empty shows every programmer.
    std::string Serial;
};

// A time as `velto log --since` accepts it: YYYY-MM-DD (midnight UTC) or a full ISO 8601 time
// (YYYY-MM-DDTHH:MM[:SS[.fff]] with Z, +HH:MM or -HH:MM; without a zone it is UTC). Seconds since
// the epoch; none when the text is no such time.
std::optional<std::int64_t> ParseLogTime(const std::string& text);

// The write log as read for showing: the records the filter keeps, oldest first, as stored, and
// one warning per line that is no record.
struct WriteLogContents {
    bool Exists = false;
    std::vector<nlohmann::ordered_json> Records;
    std::vector<std::string> Warnings;
};

// Whether brackets and braces outside strings nest deeper than `limit` anywhere in `text`.
bool NestedDeeperThan(std::string_view text, int limit);
// The deepest nesting a log line may have to be read at all.
inline constexpr int kDeepestRecordNesting = 16;

// One line of the log as a record; nothing when it is damaged (not JSON, not a record, nested
// deeper than any record).
std::optional<nlohmann::ordered_json> ReadWriteLogLine(std::string_view text);

WriteLogContents ReadWriteLog(const std::filesystem::path& settingsFolder,
                              const WriteLogFilter& filter);

// The columns the write log is shown in, with the width a terminal table cuts each to.
struct WriteLogColumn {
    const char* Title;
    std::size_t Width;
};
const std::vector<WriteLogColumn>& WriteLogColumns();

// One record's cells, in the order of WriteLogColumns, uncut.
std::vector<std::string> WriteLogRow(const nlohmann::ordered_json& record);

// `text` cut to `width` characters, the last one "~" when anything was cut; line breaks become
// blanks.
std::string CutCell(const std::string& text, std::size_t width);

// What the window's write log dialog shows: the rows of every record, newest first.
struct WriteLogTableModel {
    std::vector<std::string> Titles;
    std::vector<std::vector<std::string>> Rows;
    std::vector<std::string> Warnings;
    // Shown when there are no rows.
    std::string EmptyText;
};
WriteLogTableModel WriteLogTable(const std::filesystem::path& settingsFolder);

// What an empty log says.
inline constexpr const char* kNothingLogged = "Nothing has been logged yet.";

}  // namespace velto
