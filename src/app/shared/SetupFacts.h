#pragma once

#include <filesystem>
#include <string>

#include "app/shared/DeviceNodeAccess.h"
#include "app/shared/LinkSelection.h"

namespace velto::shared {

// What the set-up checks look at. The system's own paths (sysfs, /dev, the udev rule folders,
// the Qt plugin folder known at build time) are read under `root`, so a test can stand a
// made-up system in for the real one; the program and settings folders and the paths the
// environment names are taken as they are.
struct SetupFacts {
    std::filesystem::path root = "/";
    std::filesystem::path programFolder;
    std::filesystem::path settingsFolder;
    UserIdentity user;
    // Where the Qt the window was built with keeps its platform plugins ("…/plugins/platforms");
    // empty when not known.
    std::filesystem::path builtInPlatformPlugins;
    EnvironmentLookup environment = ProcessEnvironment;

    // `systemPath` ("/dev/bus/usb") under `root`.
    std::filesystem::path UnderRoot(const std::filesystem::path& systemPath) const {
        return root / systemPath.relative_path();
    }
};

}  // namespace velto::shared
