#pragma once

#include <vector>

#include "app/shared/SetupCheck.h"
#include "app/shared/SetupFacts.h"

namespace velto::shared {

// Every check of the computer's set-up for a real programmer, in the order a user puts things
// right: the bridge and its udev rule, the kernel driver, access to its USB node, the program
// and firmware files, the settings folder and the window's Qt platform.
std::vector<SetupCheck> RunSetupChecks(const SetupFacts& facts);

}  // namespace velto::shared
