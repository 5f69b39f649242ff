#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "link/ProgrammerLink.h"
#include "ports/Prompter.h"
#include "slot/SlotBuildRecord.h"
#include "window/LoaderState.h"
#include "window/MainWindowModel.h"

namespace velto {

// The per-user settings file, in SettingsFolder.
inline constexpr const char* kSettingsFileName = "setting.ini";
// Its section; "progUserId" is kept under the other spelling, which names the same section.
inline constexpr const char* kSettingsSection = "ProgSettings";
inline constexpr const char* kUserIdSettingsSection = "Progsettings";

// The platform families an operating system reports itself as.
enum class OsPlatform { Win32s, Windows9x, WindowsNT, Other };

// The class of an operating-system version (0 for one the table does not know). The service
// text only matters for the 9x family at minor version 10.
std::int32_t OsVersionClass(OsPlatform platform, std::uint32_t major, std::uint32_t minor,
                            std::string_view serviceText);
// Whether systems of this class keep settings in the per-user folder rather than beside the
// executable.
bool UsesPerUserSettingsFolder(std::int32_t osClass);
// The settings folder for a class: `perUserFolder` (already ending in velto/GANTRY/) or the
// program's own folder.
std::filesystem::path SettingsFolderFor(std::int32_t osClass,
                                        const std::filesystem::path& perUserFolder,
                                        const std::filesystem::path& programFolder);

// The "KonOld" flag as the settings file holds it (false without a file).
bool ReadKonOld(const std::filesystem::path& settingsFolder);

// The window's choices and the flags without controls, kept between runs in "setting.ini".
// Loading sets the controls, so their handlers run as for a user's change; saving reads them
// back.
class SettingsFile {
  public:
    SettingsFile(ui::MainWindowModel& window, LoaderState& state, SlotBuildRecord& data,
                 ProgrammerLink& link, Prompter& prompts);

    std::filesystem::path Path() const;

    // Reads "setting.ini" from SettingsFolder into the controls and flags; without the file
    // every control and flag takes its first-run value.
    void LoadSettings();
    // Writes every key in one save. On failure the user is told ("Error creating Settings
    // File" and the path) and false is returned; nothing else changes.
    bool SaveSettings();

  private:
    void SelectStoredFamily(std::int64_t stored);
    void SelectRememberedDevice();
    void ApplyFlashFile(const std::string& fileName);

    ui::MainWindowModel& w_;
    LoaderState& state_;
    SlotBuildRecord& data_;
    ProgrammerLink& link_;
    Prompter& prompts_;
};

// Helpers shared with the profiles.
namespace settings_detail {
// A radio group's selection from a stored number: beyond the list selects the last item, a
// negative number selects `negative`.
std::int32_t StoredItemIndex(std::int64_t stored, std::int32_t count, std::int32_t negative);
// Selects `index` and runs the group's handler even when the selection stays the same.
void SelectAndRun(ui::RadioGroup& group, std::int32_t index);
// Sets HexFileName from a full path, with its folder as HexFolder and its bare name in HexFileEdit.
// An empty name keeps `fallbackFolder` as HexFolder.
void ApplyHexFile(ui::MainWindowModel& window, LoaderState& state, SlotBuildRecord& data,
                  const std::string& fileName, const std::filesystem::path& fallbackFolder);
std::int32_t ToInt32(std::int64_t value);
}  // namespace settings_detail

}  // namespace velto
