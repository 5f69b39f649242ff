#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "build/TData.h"
#include "contents/MainState.h"
#include "contents/ProgramEntries.h"
#include "image/Hexlist2.h"
#include "link/ReadProgrammer.h"
#include "ui/Clipboard.h"
#include "ui/MainWindow.h"
#include "ui/ProgressView.h"
#include "ui/Prompter.h"

namespace velto {

// The grid's title row.
inline constexpr std::array<const char*, 3> kSlotGridTitles{"Description", "Filename", "Device"};
// The description of a deleted slot: "Empty" padded to 32 characters.
std::string EmptySlotDescription();

// The grid cells of entry `index`: the 32-character description (an empty slot's followed by
// a blank and its slot number, since its description carries none), then the file name and
// the device without their trailing blanks.
std::vector<std::string> SlotRowCells(const TProgramEntry& entry, std::int32_t index);

// What the labels show for a selected slot: its three-digit number and its description
// without the number. An empty slot shows the number of its row and "Empty".
struct SlotRowLabels {
    std::string Number;
    std::string Caption;
};
SlotRowLabels LabelsForSlot(const TProgramEntry& entry, std::int32_t index);

// Rows as clipboard text: cells separated by a tab, rows by CR LF, nothing after the last.
std::string ClipboardText(const std::vector<std::vector<std::string>>& rows);
// "Copy All To Clipboard" of a grid showing `entries`: the title row, then one row per slot.
std::string EntryListClipboardText(const TProgramEntryList& entries);

// The slot image that overwrites a slot when it is deleted: `slotBlockSize` bytes of 0xFF with
// a header naming the slot's own next page and page count and the empty description, so that
// the slots behind it keep their places.
THexList EmptySlotImage(const TProgramEntry& slot, std::int32_t slotBlockSize);
// The entry that stands for it in the list.
TProgramEntry EmptySlotEntry(const TProgramEntry& slot);

// The window settings a slot header was built from.
struct SlotDetails {
    std::int32_t Family = ui::kFamily18F;
    std::string Device;
    bool HighVoltage = false;
    bool MatchDeviceId = false;
    bool ProgramUserId = false;
    bool BulkErase = false;
    bool VerifyConfig = false;
    bool PreserveData = false;
    bool PreserveBoot = false;
    bool Vdd33 = false;
    // PIC16F-PIC12F only; none when the header leaves the choice as it is.
    std::optional<std::int32_t> ProgramOps;
    // PIC18 J only: the configuration bytes differ from the unmasked pattern.
    bool UnusedFusesMasked = false;
    // None when the slot has no count limit.
    std::optional<std::uint16_t> CountLimit;
    // The programmer's count of chips programmed from the slot.
    std::uint16_t CurrentCount = 0;
    std::uint8_t LedRepeat = 0;
    std::string Filename;
};
SlotDetails DecodeSlotDetails(const TProgramEntry& entry);
// A readable summary, one "Name: value" line each.
std::vector<std::string> SlotDetailsLines(const SlotDetails& details);

// Find Name's test of one entry: the file name, then the description, contains the text (or,
// as a whole word, equals the field without its padding).
bool EntryMatchesFind(const TProgramEntry& entry, const std::string& text, bool matchCase,
                      bool wholeWord);

struct SlotListPorts {
    ui::MainWindow& Window;
    MainState& State;
    TData& Data;
    TReadProg& Link;
    Prompter& Prompts;
    ProgressViewFactory& ProgressWindows;
    Clipboard& Clip;
};

// The slot grid and the slot commands beside it: the list refills, Delete, Find Name, row
// clicks, Show Slot Details and the grid's copy commands. The constructor attaches the
// handlers of the grid, its pop-up menu and the Delete, Find Name and Show Slot Details
// buttons.
class SlotList {
  public:
    explicit SlotList(SlotListPorts ports);
    SlotList(const SlotList&) = delete;
    SlotList& operator=(const SlotList&) = delete;

    // The refills show `entries`, which is the window's list (MainState::Entries) that the row
    // clicks and commands below work on.
    // Refill for programmer types 0 and 1 (one program).
    void ShowSingleSlot(const TProgramEntryList& entries);
    // Refill for programmer types 2 and 3 (many slots), with the "Programmer is full" test.
    void ShowSlotList(const TProgramEntryList& entries);
    // The grid back to its title row alone (demo mode, Erase Unit).
    void ClearSlotRows();
    void ShowTitleRowOnly();
    void ShowDemoMode();

    // Overwrites the selected slot with an empty one of the same pages; true when it was
    // deleted. A failed write leaves the list as it was.
    bool DeleteProgramButtonClick();

    // Find Name: starts the search at the first slot and opens the find dialog.
    void FindButtonClick();
    void FindDialog1Show();
    // Searches file names, then descriptions, from where the last hit left off. Selects the
    // row found and returns its entry index; -1 (and " Not Found" shown) when none matches.
    std::int32_t FindDialog1Find(const std::string& text, bool matchCase, bool wholeWord);

    void StringGrid1Click();
    // Turns Show Slot Details on or off.
    void ShowDetails1Click();
    // Sets family, device and options from the header of the slot in grid row `row`; false
    // when nothing was applied (no such slot, an empty slot, a family the window lacks).
    bool ApplySlotDetails(std::int32_t row);

    void CopyCell1Click();
    void CopyToClipboard1Click();

    bool DetailsMode() const { return detailsMode_; }
    std::int32_t FindStart() const { return findStart_; }

    // Opens the front end's find dialog (searching down, no direction buttons), which calls
    // FindDialog1Show when it appears and FindDialog1Find for each search. May be empty.
    std::function<void()> ShowFindDialog;

  private:
    void ShowRowLabels(const TProgramEntryList& entries, std::int32_t row);
    void FillRows(const TProgramEntryList& entries);
    // False (and the user told) for a family the window does not offer.
    bool CanShowFamily(std::int32_t family);
    void SetIfEnabled(ui::CheckBox& box, bool checked);

    SlotListPorts p_;
    bool detailsMode_ = false;
    std::int32_t findStart_ = 0;
};

}  // namespace velto
