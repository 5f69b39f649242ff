#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dataflash/EmptySlot.h"
#include "dataflash/SlotEntry.h"
#include "hex/MemoryImage.h"
#include "link/ProgrammerLink.h"
#include "ports/Clipboard.h"
#include "ports/ProgressView.h"
#include "ports/Prompter.h"
#include "slot/SlotBuildRecord.h"
#include "window/LoaderState.h"
#include "window/MainWindowModel.h"

namespace velto {

// The grid's title row.
inline constexpr std::array<const char*, 3> kSlotGridTitles{"Description", "Filename", "Device"};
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
SlotDetails DecodeSlotDetails(const SlotEntry& entry);
// A readable summary, one "Name: value" line each.
std::vector<std::string> SlotDetailsLines(const SlotDetails& details);

// Find Name's test of one entry: the file name, then the description, contains the text (or,
// as a whole word, equals the field without its padding).
bool EntryMatchesFind(const SlotEntry& entry, const std::string& text, bool matchCase,
                      bool wholeWord);

struct SlotListPorts {
    ui::MainWindowModel& Window;
    LoaderState& State;
    SlotBuildRecord& Data;
    ProgrammerLink& Link;
    Prompter& Prompts;
    ProgressViewFactory& ProgressWindows;
    Clipboard& Clip;
};

// The slot grid and the slot commands beside it: the list refills, Delete, Find Name, row
// clicks, Show Slot Details and the grid's copy commands. The constructor attaches the
// handlers of the grid, its pop-up menu and the Delete, Find Name and Show Slot Details
// buttons.
class SlotListPanel {
  public:
    explicit SlotListPanel(SlotListPorts ports);
    SlotListPanel(const SlotListPanel&) = delete;
    SlotListPanel& operator=(const SlotListPanel&) = delete;

    // The refills show `entries`, which is the window's list (LoaderState::Entries) that the row
    // clicks and commands below work on.
    // Refill for programmer types 0 and 1 (one program).
    void ShowSingleSlot(const SlotDirectory& entries);
    // Refill for programmer types 2 and 3 (many slots), with the "Programmer is full" test.
    void ShowSlotList(const SlotDirectory& entries);
    // The grid back to its title row alone (demo mode, Erase Unit).
    void ClearSlotRows();
    void ShowTitleRowOnly();
    void ShowDemoMode();

    // Overwrites the selected slot with an empty one of the same pages; true when it was
    // deleted. A failed write leaves the list as it was.
    bool DeleteSelectedSlot();

    // Find Name: starts the search at the first slot and opens the find dialog.
    void StartFindName();
    void OnFindDialogShown();
    // Searches file names, then descriptions, from where the last hit left off. Selects the
    // row found and returns its entry index; -1 (and " Not Found" shown) when none matches.
    std::int32_t FindNext(const std::string& text, bool matchCase, bool wholeWord);

    void OnSlotRowClicked();
    // Turns Show Slot Details on or off.
    void ToggleSlotDetails();
    // Sets family, device and options from the header of the slot in grid row `row`; false
    // when nothing was applied (no such slot, an empty slot, a family the window lacks).
    bool ApplySlotDetails(std::int32_t row);

    void CopyCell();
    void CopyAllRows();

    bool DetailsMode() const { return detailsMode_; }
    std::int32_t FindStart() const { return findStart_; }

    // Opens the front end's find dialog (searching down, no direction buttons), which calls
    // OnFindDialogShown when it appears and FindNext for each search. May be empty.
    std::function<void()> ShowFindDialog;

  private:
    void ShowRowLabels(const SlotDirectory& entries, std::int32_t row);
    void FillRows(const SlotDirectory& entries);
    // False (and the user told) for a family the window does not offer.
    bool CanShowFamily(std::int32_t family);
    void SetIfEnabled(ui::CheckBox& box, bool checked);

    SlotListPorts p_;
    bool detailsMode_ = false;
    std::int32_t findStart_ = 0;
};

}  // namespace velto
