#include "window/WriteLogTable.h"

#include <cctype>
#include <ctime>

#include "store/WriteLogFile.h"
#include "window/WriteLog.h"

namespace velto {

namespace {

// Reads `count` digits at `at`; none when they are not all digits.
std::optional<int> Digits(const std::string& text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Seconds east of UTC for a zone suffix ("Z", "+02:00", "-0530", ""); none when malformed.
std::optional<std::int64_t> ZoneOffset(const std::string& zone) {
    if (zone.empty() || zone == "Z" || zone == "z") {
        return 0;
    }
    if (zone[0] != '+' && zone[0] != '-') {
        return std::nullopt;
    }
    const std::string digits =
        zone.size() == 6 && zone[3] == ':' ? zone.substr(1, 2) + zone.substr(4) : zone.substr(1);
    const auto hours = Digits(digits, 0, 2);
    const auto minutes = Digits(digits, 2, 2);
    if (digits.size() != 4 || !hours || !minutes || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    const std::int64_t offset = (*hours * 60 + *minutes) * 60;
    return zone[0] == '-' ? -offset : offset;
}

std::string Text(const nlohmann::ordered_json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end() || it->is_null()) {
        return "";
    }
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string FileName(const std::string& path) {
    return path.empty() ? path : std::filesystem::path(path).filename().string();
}

std::string Pages(const nlohmann::ordered_json& record) {
    const std::string first = Text(record, "firstPage");
    const std::string count = Text(record, "pageCount");
    if (first.empty()) {
        return "";
    }
    return count.empty() ? first : first + "+" + count;
}

// The fields a line must have to be a record of this log.
bool IsRecord(const nlohmann::ordered_json& json) {
    return json.is_object() && json.contains("time") && json["time"].is_string() &&
           json.contains("command") && json["command"].is_string() && json.contains("outcome") &&
           json["outcome"].is_string() && ParseLogTime(json["time"].get<std::string>());
}

}  // namespace

std::optional<std::int64_t> ParseLogTime(const std::string& text) {
    const auto year = Digits(text, 0, 4);
    const auto month = Digits(text, 5, 2);
    const auto day = Digits(text, 8, 2);
    if (!year || !month || !day || text[4] != '-' || text[7] != '-' || *month < 1 || *month > 12 ||
        *day < 1 || *day > 31) {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = *year - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    std::int64_t offset = 0;
    if (text.size() > 10) {
        if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') {
            return std::nullopt;
        }
        const auto hour = Digits(text, 11, 2);
        const auto minute = Digits(text, 14, 2);
        if (!hour || !minute || text.size() < 16 || text[13] != ':' || *hour > 23 || *minute > 59) {
            return std::nullopt;
        }
        tm.tm_hour = *hour;
        tm.tm_min = *minute;
        std::size_t at = 16;
        if (at < text.size() && text[at] == ':') {
            const auto second = Digits(text, at + 1, 2);
            if (!second || *second > 60) {
                return std::nullopt;
            }
            tm.tm_sec = *second;
            at += 3;
            if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
                ++at;
                const std::size_t start = at;
                while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
                    ++at;
                }
                if (at == start) {
                    return std::nullopt;
                }
            }
        }
        const auto zone = ZoneOffset(text.substr(at));
        if (!zone) {
            return std::nullopt;
        }
        offset = *zone;
    }
    // timegm normalises impossible days (Feb 30) into the next month: refuse them instead.
    const std::int64_t seconds = timegm(&tm);
    if (tm.tm_mday != *day || tm.tm_mon != *month - 1) {
        return std::nullopt;
    }
    return seconds - offset;
}

bool NestedDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::optional<nlohmann::ordered_json> ReadWriteLogLine(std::string_view text) {
    // A record nests two levels at most; a line nested deeper is damaged, and copying or
    // freeing its value would recurse once per level.
    if (NestedDeeperThan(text, kDeepestRecordNesting)) {
        return std::nullopt;
    }
    auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded() || !IsRecord(json)) {
        return std::nullopt;
    }
    return json;
}

WriteLogContents ReadWriteLog(const std::filesystem::path& settingsFolder,
                              const WriteLogFilter& filter) {
    const WriteLogFile file(WriteLogPath(settingsFolder));
    WriteLogContents contents;
    contents.Exists = file.Exists();
    for (const LogFileLine& line : file.ReadLines()) {
        auto read = ReadWriteLogLine(line.Text);
        if (!read) {
            contents.Warnings.push_back("skipped damaged line " + std::to_string(line.Number) +
                                        " of " + line.File.string());
            continue;
        }
        const nlohmann::ordered_json& json = *read;
        if (filter.Since && *ParseLogTime(json["time"].get<std::string>()) < *filter.Since) {
            continue;
        }
        if (!filter.Serial.empty() && Text(json, "serial") != filter.Serial) {
            continue;
        }
        contents.Records.push_back(std::move(*read));
    }
    return contents;
}

const std::vector<WriteLogColumn>& WriteLogColumns() {
    static const std::vector<WriteLogColumn> kColumns{
        {"Time", 20},  {"Serial", 10}, {"Command", 15},     {"Slot", 4},
        {"Pages", 9},  {"Device", 12}, {"Description", 24}, {"File", 24},
        {"Verify", 7}, {"Outcome", 8}, {"Message", 40}};
    return kColumns;
}

std::vector<std::string> WriteLogRow(const nlohmann::ordered_json& record) {
    return {Text(record, "time"),
            Text(record, "serial"),
            Text(record, "command"),
            Text(record, "slot"),
            Pages(record),
            Text(record, "device"),
            Text(record, "description"),
            FileName(Text(record, "file")),
            Text(record, "verify"),
            Text(record, "outcome"),
            Text(record, "message")};
}

std::string CutCell(const std::string& text, std::size_t width) {
    std::string cell = text;
    for (char& c : cell) {
        if (c == '\n' || c == '\r' || c == '\t') {
            c = ' ';
        }
    }
    if (cell.size() > width && width > 0) {
        cell.resize(width - 1);
        cell += '~';
    }
    return cell;
}

WriteLogTableModel WriteLogTable(const std::filesystem::path& settingsFolder) {
    WriteLogTableModel model;
    for (const WriteLogColumn& column : WriteLogColumns()) {
        model.Titles.emplace_back(column.Title);
    }
    WriteLogContents contents = ReadWriteLog(settingsFolder, {});
    for (auto it = contents.Records.rbegin(); it != contents.Records.rend(); ++it) {
        model.Rows.push_back(WriteLogRow(*it));
    }
    model.Warnings = std::move(contents.Warnings);
    if (model.Rows.empty()) {
        model.EmptyText = kNothingLogged;
    }
    return model;
}

}  // namespace velto
