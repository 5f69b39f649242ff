#include "window/SettingsFile.h"

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "store/Blanks.h"
#include "store/IniFile.h"

namespace velto {

namespace settings_detail {

std::int32_t ToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t StoredItemIndex(std::int64_t stored, std::int32_t count, std::int32_t negative) {
    if (stored < 0) {
        return negative;
    }
    if (stored >= count) {
        return count - 1;
    }
    return static_cast<std::int32_t>(stored);
}

void SelectAndRun(ui::RadioGroup& group, std::int32_t index) {
    const bool same = group.ItemIndex() == index;
    group.SetItemIndex(index);
    if (same && group.OnClick) {
        group.OnClick();
    }
}

void ApplyHexFile(ui::MainWindowModel& window, LoaderState& state, SlotBuildRecord& data,
                  const std::string& fileName, const std::filesystem::path& fallbackFolder) {
    const std::filesystem::path path(fileName);
    state.HexFolder = fileName.empty() ? fallbackFolder : path.parent_path() / "";
    // HexFileEdit's own handler joins HexFolder and the name; the full path is set last so that it
    // stands whatever that handler made of it.
    window.HexFileEdit.SetText(path.filename().string());
    data.HexFileName = fileName;
}

}  // namespace settings_detail

using settings_detail::ToInt32;

namespace {

struct Model {
    ui::MainWindowModel& w;
    LoaderState& state;
};

// A key of the settings file read and written after family, devices and HEX file, in the order
// of the file. Booleans are 0/1.
struct OptionKey {
    const char* Section;
    const char* Key;
    std::int64_t Default;
    std::int64_t (*Get)(const Model&);
    void (*Set)(Model&, std::int64_t);
    // Written as 0 whatever the flag holds, so that a value set by hand lasts one run.
    bool WrittenAsZero = false;
};

const std::array<OptionKey, 22> kOptionKeys{{
    {kSettingsSection, "LimitPrograms", 0,
     [](const Model& m) -> std::int64_t { return m.w.LimitProgramsCheck.Checked(); },
     [](Model& m, std::int64_t v) { m.w.LimitProgramsCheck.SetChecked(v != 0); }},
    {kSettingsSection, "ProgCount", 5,
     [](const Model& m) -> std::int64_t { return m.w.ProgramCountSpin.Value(); },
     [](Model& m, std::int64_t v) { m.w.ProgramCountSpin.SetValue(ToInt32(v)); }},
    {kSettingsSection, "MatchDeviceID", 1,
     [](const Model& m) -> std::int64_t { return m.w.MatchDeviceIdCheck.Checked(); },
     [](Model& m, std::int64_t v) { m.w.MatchDeviceIdCheck.SetChecked(v != 0); }},
    {kSettingsSection, "VerifyConfig", 0,
     [](const Model& m) -> std::int64_t { return m.w.VerifyConfigCheck.Checked(); },
     [](Model& m, std::int64_t v) { m.w.VerifyConfigCheck.SetChecked(v != 0); }},
    // The speed selection only moves; the link's speed changes on a user's choice alone.
    {kSettingsSection, "SPE", 1,
     [](const Model& m) -> std::int64_t { return m.w.LinkSpeedCombo.ItemIndex(); },
     [](Model& m, std::int64_t v) { m.w.LinkSpeedCombo.SetItemIndex(ToInt32(v)); }},
    {kSettingsSection, "DEL", 40,
     [](const Model& m) -> std::int64_t { return m.w.PageDelaySpin.Value(); },
     [](Model& m, std::int64_t v) { m.w.PageDelaySpin.SetValue(ToInt32(v)); }},
    {kSettingsSection, "DEL2", 20,
     [](const Model& m) -> std::int64_t { return m.w.HalfDelaySpin.Value(); },
     [](Model& m, std::int64_t v) { m.w.HalfDelaySpin.SetValue(ToInt32(v)); }},
    {kSettingsSection, "REPEAT", 5,
     [](const Model& m) -> std::int64_t { return m.w.LedRepeatSpin.Value(); },
     [](Model& m, std::int64_t v) { m.w.LedRepeatSpin.SetValue(ToInt32(v)); }},
    {kUserIdSettingsSection, "progUserId", 0,
     [](const Model& m) -> std::int64_t { return m.w.ProgramUserIdCheck.Checked(); },
     [](Model& m, std::int64_t v) { m.w.ProgramUserIdCheck.SetChecked(v != 0); }},
    {kSettingsSection, "DataSave", 0,
     [](const Model& m) -> std::int64_t { return m.w.PreserveDataCheck.Checked(); },
     [](Model& m, std::int64_t v) { m.w.PreserveDataCheck.SetChecked(v != 0); }},
    {kSettingsSection, "BootSave", 0,
     [](const Model& m) -> std::int64_t { return m.w.PreserveBootCheck.Checked(); },
     [](Model& m, std::int64_t v) { m.w.PreserveBootCheck.SetChecked(v != 0); }},
    {kSettingsSection, "VDDVoltage", 0,
     [](const Model& m) -> std::int64_t { return m.w.Vdd3V3Check.Checked(); },
     [](Model& m, std::int64_t v) { m.w.Vdd3V3Check.SetChecked(v != 0); }},
    {kSettingsSection, "KonOld", 0,
     [](const Model& m) -> std::int64_t { return m.state.OfferPic18KOnType1; },
     [](Model& m, std::int64_t v) { m.state.OfferPic18KOnType1 = v != 0; }},
    {kSettingsSection, "ResetPulse", 0,
     [](const Model& m) -> std::int64_t { return m.state.ResetPulse; },
     [](Model& m, std::int64_t v) { m.state.ResetPulse = v != 0; }},
    {kSettingsSection, "EraseDeviceSize", 0,
     [](const Model& m) -> std::int64_t { return m.state.EraseDeviceSize; },
     [](Model& m, std::int64_t v) { m.state.EraseDeviceSize = v != 0; }, true},
    {kSettingsSection, "EraseWholeSlot", 0,
     [](const Model& m) -> std::int64_t { return m.state.EraseWholeSlot; },
     [](Model& m, std::int64_t v) { m.state.EraseWholeSlot = v != 0; }, true},
    {kSettingsSection, "VDD1st", 1, [](const Model& m) -> std::int64_t { return m.state.VddFirst; },
     [](Model& m, std::int64_t v) { m.state.VddFirst = v != 0; }},
    {kSettingsSection, "PP_Led_on", 0,
     [](const Model& m) -> std::int64_t { return m.state.LedOptionBit; },
     [](Model& m, std::int64_t v) { m.state.LedOptionBit = v != 0; }},
    {kSettingsSection, "e2_skipFF", 0,
     [](const Model& m) -> std::int64_t { return m.state.SkipBlankEeprom; },
     [](Model& m, std::int64_t v) { m.state.SkipBlankEeprom = v != 0; }},
    // Keys of our own after the ones every earlier version wrote. A choice the selected device
    // does not allow (Low Voltage on a device that needs High Voltage, options of a family that
    // has none) is left as the device set it.
    {kSettingsSection, "ProgMode", ui::kHighVoltage,
     [](const Model& m) -> std::int64_t { return m.w.ProgModeGroup.ItemIndex(); },
     [](Model& m, std::int64_t v) {
         if (v >= ui::kLowVoltage && v <= ui::kHighVoltage && m.w.ProgModeGroup.Enabled() &&
             m.w.ProgModeFrame.Enabled()) {
             m.w.ProgModeGroup.SetItemIndex(ToInt32(v));
         }
     }},
    {kSettingsSection, "ProgramOptions", ui::kProgramAll,
     [](const Model& m) -> std::int64_t { return m.w.ProgramOpsGroup.ItemIndex(); },
     [](Model& m, std::int64_t v) {
         if (v >= ui::kProgramAll && v <= ui::kProgramCodeOnly && m.w.ProgramOpsFrame.Visible() &&
             m.w.ProgramOpsFrame.Enabled() && m.w.ProgramOpsGroup.Enabled()) {
             m.w.ProgramOpsGroup.SetItemIndex(ToInt32(v));
         }
     }},
    {kSettingsSection, "MaskUnusedFuses", 0,
     [](const Model& m) -> std::int64_t { return m.w.MaskUnusedFusesCheck.Checked(); },
     [](Model& m, std::int64_t v) { m.w.MaskUnusedFusesCheck.SetChecked(v != 0); }},
}};

// The remembered device position of each family, by family index.
constexpr std::array<const char*, 5> kRememberedDeviceKeys{"18FDevice", "16FDevice", "JDevice",
                                                           "KDevice", "PSDDevice"};
// The order in which the file holds them.
constexpr std::array<std::size_t, 5> kRememberedDeviceWriteOrder{1, 0, 2, 3, 4};

}  // namespace

std::int32_t OsVersionClass(OsPlatform platform, std::uint32_t major, std::uint32_t minor,
                            std::string_view serviceText) {
    if (platform == OsPlatform::Windows9x) {
        switch (minor) {
            case 0:
                return 1;
            case 10: {
                const auto first = serviceText.find_first_not_of(' ');
                const auto last = serviceText.find_last_not_of(' ');
                const std::string_view trimmed = first == std::string_view::npos
                                                     ? std::string_view{}
                                                     : serviceText.substr(first, last - first + 1);
                return trimmed == "A" ? 3 : 2;
            }
            case 90:
                return 4;
            default:
                return 0;
        }
    }
    if (platform == OsPlatform::WindowsNT) {
        if (major == 4) {
            return 5;
        }
        if (major == 5 && minor <= 2) {
            return static_cast<std::int32_t>(6 + minor);
        }
        if (major == 6 && minor <= 4) {
            return static_cast<std::int32_t>(std::min<std::uint32_t>(9 + minor, 11));
        }
    }
    return 0;
}

bool UsesPerUserSettingsFolder(std::int32_t osClass) {
    return osClass == 6 || osClass == 7 || osClass == 9 || osClass == 10 || osClass == 11;
}

std::filesystem::path SettingsFolderFor(std::int32_t osClass,
                                        const std::filesystem::path& perUserFolder,
                                        const std::filesystem::path& programFolder) {
    return UsesPerUserSettingsFolder(osClass) ? perUserFolder : programFolder;
}

bool ReadKonOld(const std::filesystem::path& settingsFolder) {
    return IniFile(settingsFolder / kSettingsFileName).ReadBool(kSettingsSection, "KonOld", false);
}

SettingsFile::SettingsFile(ui::MainWindowModel& window, LoaderState& state, SlotBuildRecord& data,
                           ProgrammerLink& link, Prompter& prompts)
    : w_(window), state_(state), data_(data), link_(link), prompts_(prompts) {}

std::filesystem::path SettingsFile::Path() const {
    return state_.SettingsFolder / kSettingsFileName;
}

void SettingsFile::SelectStoredFamily(std::int64_t stored) {
    // A stored "no family" (-1) opens on the first family.
    w_.FamilyGroup.SetItemIndex(
        settings_detail::StoredItemIndex(stored, w_.FamilyGroup.Count(), 0));
}

void SettingsFile::SelectRememberedDevice() {
    const std::int32_t family = w_.FamilyGroup.ItemIndex();
    const std::int32_t remembered =
        family >= 0 && family < static_cast<std::int32_t>(state_.RememberedDevice.size())
            ? state_.RememberedDevice[static_cast<std::size_t>(family)]
            : 0;
    w_.DeviceCombo.SetItemIndex(remembered);
    if (w_.DeviceCombo.ItemIndex() < 0) {
        w_.DeviceCombo.SetItemIndex(0);
    }
    if (w_.DeviceCombo.OnChange) {
        w_.DeviceCombo.OnChange();
    }
}

void SettingsFile::ApplyFlashFile(const std::string& fileName) {
    settings_detail::ApplyHexFile(w_, state_, data_, fileName, state_.ProgramFolder);
}

void SettingsFile::LoadSettings() {
    const IniFile ini(Path());
    Model model{w_, state_};
    const bool exists = ini.Exists();
    w_.FamilyGroup.SetItemIndex(-1);
    if (exists) {
        for (std::size_t f = 0; f < kRememberedDeviceKeys.size(); ++f) {
            state_.RememberedDevice[f] =
                ToInt32(ini.ReadInteger(kSettingsSection, kRememberedDeviceKeys[f], 0));
        }
        SelectStoredFamily(ini.ReadInteger(kSettingsSection, "PICFamily", 0));
    } else {
        state_.RememberedDevice.fill(0);
        SelectStoredFamily(0);
    }
    SelectRememberedDevice();
    ApplyFlashFile(exists ? ini.ReadString(kSettingsSection, "FlashFile", "") : std::string{});
    // Without a file every key reads as missing: its default is the first-run value.
    for (const OptionKey& key : kOptionKeys) {
        key.Set(model, exists ? ini.ReadInteger(key.Section, key.Key, key.Default) : key.Default);
    }
    link_.EraseWholeSlot = state_.EraseWholeSlot;
}

bool SettingsFile::SaveSettings() {
    const std::filesystem::path path = Path();
    try {
        if (state_.SettingsFolder.empty()) {
            throw std::runtime_error("no settings folder");
        }
        std::filesystem::create_directories(state_.SettingsFolder);
        const Model model{w_, state_};
        std::vector<IniFile::Entry> entries;
        const auto add = [&entries](const char* section, const char* key, std::string value) {
            entries.push_back({section, key, std::move(value)});
        };
        add(kSettingsSection, "PICFamily", std::to_string(w_.FamilyGroup.ItemIndex()));
        add(kSettingsSection, "Device", std::to_string(w_.DeviceCombo.ItemIndex()));
        for (const std::size_t f : kRememberedDeviceWriteOrder) {
            add(kSettingsSection, kRememberedDeviceKeys[f],
                std::to_string(state_.RememberedDevice[f]));
        }
        add(kSettingsSection, "FlashFile", TrimBlanks(data_.HexFileName));
        for (const OptionKey& key : kOptionKeys) {
            add(key.Section, key.Key, std::to_string(key.WrittenAsZero ? 0 : key.Get(model)));
        }
        IniFile(path).WriteStrings(entries);
    } catch (const std::filesystem::filesystem_error& e) {
        prompts_.ShowError(std::string("Error creating Settings File") + "\r\r" + path.string() +
                           "\r" + e.code().message());
        return false;
    } catch (const std::exception& e) {
        prompts_.ShowError(std::string("Error creating Settings File") + "\r\r" + path.string() +
                           "\r" + e.what());
        return false;
    }
    return true;
}

}  // namespace velto
