#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dataflash/EmptySlot.h"
#include "dataflash/SlotDirectory.h"
#include "dataflash/SlotEntry.h"
#include "link/ProgrammerLink.h"
#include "ports/Clipboard.h"
#include "ports/ProgressView.h"
#include "ports/Prompter.h"
#include "slot/SlotBuildRecord.h"
#include "window/LoaderState.h"
#include "window/MainWindowModel.h"
#include "window/SlotListView.h"

namespace velto {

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
    // The list after a write that left the programmer's slots unknown: emptied, the slot
    // commands disabled, and the user sent to Read.
    void ShowUnknownList();
    // True (and the user told to Read) while the list is unknown.
    bool RefuseUnknownList();

    // Overwrites the selected slot with an empty one of the same pages; true when it was
    // deleted. A failed write leaves the list as it was.
    bool DeleteSelectedSlot();

    // Find Name: starts the search at the first slot and opens the find dialog.
    void StartFindName();
    void OnFindDialogShown();
    // Searches file names, then descriptions, from where the last hit left off. Selects the
    // row found and returns its entry index; -1 (and " Not Found" shown) when none matches.
    std::int32_t FindNext(const std::string& text, bool matchCase, bool wholeWord);

    // Selects grid row `row` (slot `row`, 1-based) as a click on its first cell does: the
    // labels beside the grid name the slot, and in details mode its settings are applied.
    void SelectSlot(std::int32_t row);
    void OnSlotRowClicked();
    // Turns Show Slot Details on or off.
    void ToggleSlotDetails();
    // Sets family, device and options from the header of the slot in grid row `row`; false
    // when nothing was applied (no such slot, an empty slot, a family the window lacks).
    bool ApplySlotDetails(std::int32_t row);

    void CopyCell();
    void CopyAllRows();
    // Reads the selected slot's used pages and shows its fingerprint beside its labels; false
    // (and the user told why) when they cannot be read.
    bool ReadSelectedFingerprint();

    bool DetailsMode() const { return detailsMode_; }
    std::int32_t FindStart() const { return findStart_; }

    // Opens the front end's find dialog (searching down, no direction buttons), which calls
    // OnFindDialogShown when it appears and FindNext for each search. May be empty.
    std::function<void()> ShowFindDialog;

  private:
    void ShowRowLabels(const SlotDirectory& entries, std::int32_t row);
    void FillRows(const SlotDirectory& entries);
    void ShowUsage(const SlotDirectory& entries);
    // False (and the user told) for a family the window does not offer.
    bool CanShowFamily(std::int32_t family);
    void SetIfEnabled(ui::CheckBox& box, bool checked);
    // The commands that act on the listed slots; the refills set New, Replace and Delete
    // further by what the list holds.
    void EnableSlotCommands(bool enabled);

    SlotListPorts p_;
    bool detailsMode_ = false;
    std::int32_t findStart_ = 0;
};

}  // namespace velto
