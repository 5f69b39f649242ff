#include "window/SlotListView.h"

namespace velto {

void ForgetSlotList(SlotListView& window, LoaderState& state) {
    state.Entries.Clear();
    state.ListUnknown = true;
    window.ShowUnknownList();
}

void RefillSlotGrid(SlotListView& window, std::uint8_t programmerType,
                    const SlotDirectory& entries) {
    if (programmerType >= 2) {
        window.ShowSlotList(entries);
    } else {
        window.ShowSingleSlot(entries);
    }
}

}  // namespace velto
