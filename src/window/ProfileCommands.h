#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ports/Prompter.h"
#include "slot/SlotBuildRecord.h"
#include "window/LoaderState.h"
#include "window/MainWindowModel.h"

namespace velto {

inline constexpr const char* kProfileFilter = "PRJ|*.prj|All Files|*.*";
inline constexpr const char* kProfileExtension = "prj";
inline constexpr const char* kProfileSection = "Progprofile";

// A profile name chosen without an extension gets ".prj", so that the open dialog's filter
// finds it again.
std::filesystem::path WithProfileExtension(const std::filesystem::path& path);

// A profile's values as "Key = value" lines, every key in the order of the file (the
// hand-set "KonOld" last), with the profile's defaults for keys the file lacks. Booleans show
// as 1 or 0.
// Throws std::runtime_error naming the file when it holds no profile section.
std::vector<std::string> ProfileTextLines(const std::filesystem::path& path);

// Throws std::runtime_error naming the file when it cannot be read or holds no profile
// section: random bytes or another INI file would otherwise apply every default silently.
void CheckIsProfile(const std::filesystem::path& path);

// "Load Profile" and "Save Profile": the HEX file, family, device, options and description of
// one slot, kept in a file of their own. Loading sets the controls, so their handlers run as
// for a user's change; saving reads them back. The constructor attaches the two buttons.
class ProfileCommands {
  public:
    ProfileCommands(ui::MainWindowModel& window, LoaderState& state, SlotBuildRecord& data,
                    Prompter& prompts);
    // The buttons' handlers refer to this object.
    ProfileCommands(const ProfileCommands&) = delete;
    ProfileCommands& operator=(const ProfileCommands&) = delete;

    // Asks for a file and saves to it; false when the user cancelled. Errors while writing
    // (std::runtime_error, std::invalid_argument with the reason) reach the caller.
    bool AskAndSaveProfile();
    // Asks for a profile and applies it; false when the user cancelled.
    bool AskAndLoadProfile();

    // Switches disabled options off (so that none is stored as on) and writes every key into
    // `path`, keeping other keys of an existing file. Throws as AskAndSaveProfile.
    void SaveProfileTo(const std::filesystem::path& path);
    // Applies `path` to the window; a missing file or key gives the profile's defaults.
    void LoadProfileFrom(const std::filesystem::path& path);

  private:
    ui::MainWindowModel& w_;
    LoaderState& state_;
    SlotBuildRecord& data_;
    Prompter& prompts_;
};

}  // namespace velto
