#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/shared/SetupCheck.h"
#include "app/shared/SetupFacts.h"

namespace velto::shared {

// Why the file at `path` cannot be read ("missing", "Permission denied", "Is a directory"), no
// value when it can.
std::optional<std::string> FileReadProblem(const std::filesystem::path& path);

// DEVICES.INI and progsetting.ini are in the program folder and readable.
SetupCheck CheckProgramFiles(const std::filesystem::path& programFolder);

// The firmware files progsetting.ini names (FirmwareZRM, FirmwareZRMSuper, else their
// defaults) are found where the programs look for them (the user's data folder, the
// system-wide firmware folder, a program folder that is not a package's), readable, intact and
// of the version progsetting.ini expects. A missing or unusable one is a warning: it is read
// only when a programmer asks for a firmware update.
SetupCheck CheckFirmwareFiles(const SetupFacts& facts);

// The settings folder can be written: it is a folder the user may create files in, or, not
// there yet, the programs can create it. A fix never reaches above the user's home folder.
SetupCheck CheckSettingsFolder(const SetupFacts& facts);

}  // namespace velto::shared
