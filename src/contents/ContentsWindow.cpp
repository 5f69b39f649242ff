#include "contents/ContentsWindow.h"

namespace velto {

void RefillSlotGrid(ContentsWindow& window, std::uint8_t programmerType,
                    const TProgramEntryList& entries) {
    if (programmerType >= 2) {
        window.ShowSlotList(entries);
    } else {
        window.ShowSingleSlot(entries);
    }
}

}  // namespace velto
