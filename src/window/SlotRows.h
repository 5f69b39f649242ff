#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dataflash/SlotDirectory.h"
#include "dataflash/SlotEntry.h"

namespace velto {

// The grid's title row.
inline constexpr std::array<const char*, 3> kSlotGridTitles{"Description", "Filename", "Device"};

// A field without the spaces around it.
std::string TrimSpaces(const std::string& text);

// The grid cells of entry `index`: the 32-character description (an empty slot's followed by
// a blank and its slot number, since its description carries none), then the file name and
// the device without their trailing blanks.
std::vector<std::string> SlotRowCells(const SlotEntry& entry, std::int32_t index);

// What the labels show for a selected slot: its three-digit number and its description
// without the number. An empty slot shows the number of its row and "Empty".
struct SlotRowLabels {
    std::string Number;
    std::string Caption;
};
SlotRowLabels LabelsForSlot(const SlotEntry& entry, std::int32_t index);

// Rows as clipboard text: cells separated by a tab, rows by CR LF, nothing after the last.
std::string ClipboardText(const std::vector<std::vector<std::string>>& rows);
// "Copy All To Clipboard" of a grid showing `entries`: the title row, then one row per slot.
std::string SlotRowsAsTsv(const SlotDirectory& entries);

// Find Name's test of one entry: the file name, then the description, contains the text (or,
// as a whole word, equals the field without its padding).
bool EntryMatchesFind(const SlotEntry& entry, const std::string& text, bool matchCase,
                      bool wholeWord);

}  // namespace velto
