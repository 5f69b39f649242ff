#include "window/SlotRows.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace velto {

namespace {

std::string ThreeDigits(std::int32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

bool IsEmptySlot(const SlotEntry& entry) {
    return entry.Description().find("Empty") != std::string::npos;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The find dialog's test of one field: contained, or (whole word) equal to the field without
// its padding.
bool FindMatches(std::string field, std::string text, bool matchCase, bool wholeWord) {
    if (!matchCase) {
        field = Upper(std::move(field));
        text = Upper(std::move(text));
    }
    return wholeWord ? TrimPadding(field) == text : field.find(text) != std::string::npos;
}

}  // namespace

std::string TrimSpaces(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string{} : TrimPadding(text.substr(first));
}

std::vector<std::string> SlotRowCells(const SlotEntry& entry, std::int32_t index) {
    std::string description = entry.Description();
    if (IsEmptySlot(entry)) {
        description.push_back(' ');
        description.append(ThreeDigits(index + 1));
    }
    return {description, TrimPadding(entry.Filename()), TrimPadding(entry.Device())};
}

SlotRowLabels LabelsForSlot(const SlotEntry& entry, std::int32_t index) {
    if (IsEmptySlot(entry)) {
        return {ThreeDigits(index + 1), TrimSpaces(entry.Description())};
    }
    const std::string& description = entry.Description();
    return {description.substr(0, 3), description.size() > 4 ? description.substr(4, 28) : ""};
}

std::string ClipboardText(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r != 0) {
            text += "\r\n";
        }
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c != 0) {
                text += '\t';
            }
            text += rows[r][c];
        }
    }
    return text;
}

std::string SlotRowsAsTsv(const SlotDirectory& entries) {
    std::vector<std::vector<std::string>> rows{{kSlotGridTitles.begin(), kSlotGridTitles.end()}};
    for (std::int32_t i = 0; i < entries.EntryCount(); ++i) {
        rows.push_back(SlotRowCells(entries.Get(i), i));
    }
    return ClipboardText(rows);
}

bool EntryMatchesFind(const SlotEntry& entry, const std::string& text, bool matchCase,
                      bool wholeWord) {
    return FindMatches(entry.Filename(), text, matchCase, wholeWord) ||
           FindMatches(entry.Description(), text, matchCase, wholeWord);
}

}  // namespace velto
