#pragma once

#include <cstdint>

#include "dataflash/SlotDirectory.h"
#include "dataflash/SlotEntry.h"
#include "window/LoaderState.h"

namespace velto {

// What the slot commands answer while the list is unknown (`ShowUnknownList`).
inline constexpr const char* kUnknownListText =
    "The programmer's slots are not known since the last write failed. Read Programmer First";

// The main window as Read and the whole-unit commands drive it: the slot grid, the layout for
// a programmer type, the demo-mode labels and the cursor. The desktop window draws them; the
// command-line tool and tests implement what they need.
class SlotListView {
  public:
    virtual ~SlotListView() = default;

    // Hourglass while true, the normal cursor otherwise.
    virtual void SetBusyCursor(bool busy) = 0;
    // Grid refill for programmer types 2 and 3 (many slots).
    virtual void ShowSlotList(const SlotDirectory& entries) = 0;
    // Grid refill for programmer types 0 and 1 (one program).
    virtual void ShowSingleSlot(const SlotDirectory& entries) = 0;
    // Adapts family list, captions and visibility to the type. Raises
    // ProgrammerError when the device database cannot be opened.
    virtual void ConfigureForProgrammerType(std::uint8_t programmerType) = 0;
    // "Demo Mode - No Programmer" in the status label, the program captions emptied.
    virtual void ShowDemoMode() = 0;
    // Empties every row of the grid.
    virtual void ClearSlotRows() = 0;
    // The grid back to its title row alone.
    virtual void ShowTitleRowOnly() = 0;
    // A write was cut short and could not be set right: what the programmer lists is not
    // known until the next Read. The list is emptied and the slot commands wait for that Read.
    virtual void ShowUnknownList() { ClearSlotRows(); }
    // The family handler, run after demo mode has chosen a type.
    virtual void OnFamilyChanged() = 0;
    // Closes the main window (the program ends when it was quitting).
    virtual void CloseMainWindow() = 0;
};

// After a write that left the programmer's list unknown: the window's list is emptied and marked
// unknown, and the window shows it so.
void ForgetSlotList(SlotListView& window, LoaderState& state);

// Refills the grid the way the programmer type needs.
void RefillSlotGrid(SlotListView& window, std::uint8_t programmerType,
                    const SlotDirectory& entries);

}  // namespace velto
