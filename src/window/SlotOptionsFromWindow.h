#pragma once

#include <cstdint>

#include "slot/PicFamily.h"
#include "slot/SlotOptions.h"
#include "window/LoaderState.h"
#include "window/MainWindowModel.h"

namespace velto {

// What the window's radio items stand for in a slot build, and back. The items' numbers are
// what the settings and profile files store; the slot knows only its own choices.
PicFamily FamilyOfItem(std::int32_t familyItem);
std::int32_t FamilyItem(PicFamily family);
ProgramOperation OperationOfItem(std::int32_t programOpsItem);
ProgrammingMode ModeOfItem(std::int32_t progModeItem);

// The slot options as the window's option controls and the settings flags give them now.
SlotOptions ReadSlotOptions(const ui::MainWindowModel& window, const LoaderState& state,
                            std::uint8_t programmerType);

}  // namespace velto
