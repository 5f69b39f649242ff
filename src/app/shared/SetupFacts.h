#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/shared/DeviceNodeAccess.h"
#include "app/shared/LinkSelection.h"

namespace velto::shared {

// Connects to the display `platform` ("xcb", "wayland") would draw on, named by the value of
// its variable (DISPLAY, WAYLAND_DISPLAY), and closes the connection: why it failed, or no
// value when the display answered.
using DisplayConnector = std::function<std::optional<std::string>(
    const std::string& platform, const std::string& display, const EnvironmentLookup& environment)>;

// What the set-up checks look at. The system's own paths (sysfs, /dev, the udev rule folders,
// the system-wide firmware folder) are read under `root`, so a test can stand a made-up system
// in for the real one; the program, data and settings folders, the Qt plugin folders and the
// paths the environment names are taken as they are.
struct SetupFacts {
    std::filesystem::path root = "/";
    std::filesystem::path programFolder;
    std::filesystem::path settingsFolder;
    // The user's data folder ($XDG_DATA_HOME/velto/), where the user's firmware files go.
    std::filesystem::path userDataFolder;
    // The user's home folder; empty when not known.
    std::filesystem::path home;
    UserIdentity user;
    // Where the Qt the window was built with keeps its platform plugins ("…/plugins/platforms");
    // empty when not known.
    std::filesystem::path builtInPlatformPlugins;
    // velto-loader is installed beside velto: without it there is no window to check.
    bool windowInstalled = true;
    EnvironmentLookup environment = ProcessEnvironment;
    DisplayConnector connectDisplay;

    // `systemPath` ("/dev/bus/usb") under `root`.
    std::filesystem::path UnderRoot(const std::filesystem::path& systemPath) const {
        return root / systemPath.relative_path();
    }
};

}  // namespace velto::shared
