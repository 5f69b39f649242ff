#pragma once

#include <string>
#include <vector>

#include "app/shared/SetupCheck.h"
#include "app/shared/SetupFacts.h"

namespace velto::shared {

// The Qt platforms the window would try, in order: QT_QPA_PLATFORM's list ("wayland;xcb",
// options after ':' dropped), else wayland then xcb in a Wayland session, else xcb.
std::vector<std::string> PlatformCandidates(const EnvironmentLookup& environment);

// The window can start: a Qt platform plugin it would try is installed (looked for where Qt
// looks: QT_QPA_PLATFORM_PLUGIN_PATH, QT_PLUGIN_PATH's platforms/ folders, the folder of the
// Qt it was built with) and the display that platform needs is set. No display is a warning,
// since velto itself needs none.
SetupCheck CheckWindowPlatform(const SetupFacts& facts);

}  // namespace velto::shared
