#include "window/ProfileCommands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "store/Blanks.h"
#include "store/IniFile.h"
#include "store/ProgramFiles.h"
#include "window/SettingsFile.h"

namespace velto {

using settings_detail::StoredItemIndex;
using settings_detail::ToInt32;

namespace {

struct Model {
    ui::MainWindowModel& w;
    LoaderState& state;
};

enum class KeyType { Int, Bool, Text };

// One key of a profile. `Get` is empty for the key that is only read ("KonOld"); `Set` is empty
// for the keys applied in their own steps (family, device, HEX file).
struct ProfileKey {
    const char* Key;
    KeyType Type;
    const char* Default;
    std::string (*Get)(const Model&);
    void (*Set)(Model&, const std::string& text, std::int64_t number);
};

std::string Bool(bool value) {
    return value ? "1" : "0";
}

std::string Int(std::int64_t value) {
    return std::to_string(value);
}

void SetRadio(ui::RadioGroup& group, std::int64_t stored, std::int32_t negative) {
    group.SetItemIndex(StoredItemIndex(stored, group.Count(), negative));
}

// In the order of writing; "KonOld" is never written.
const std::array<ProfileKey, 20> kProfileKeys{{
    {"PICFamily", KeyType::Int, "0",
     [](const Model& m) { return Int(m.w.FamilyGroup.ItemIndex()); }, nullptr},
    {"Device", KeyType::Int, "0", [](const Model& m) { return Int(m.w.DeviceCombo.ItemIndex()); },
     nullptr},
    {"FlashFile", KeyType::Text, "", nullptr, nullptr},  // from SlotBuildRecord, see Values()
    {"LimitPrograms", KeyType::Bool, "0",
     [](const Model& m) { return Bool(m.w.LimitProgramsCheck.Checked()); },
     [](Model& m, const std::string&, std::int64_t v) {
         m.w.LimitProgramsCheck.SetChecked(v != 0);
     }},
    {"MatchDeviceID", KeyType::Bool, "0",
     [](const Model& m) { return Bool(m.w.MatchDeviceIdCheck.Checked()); },
     [](Model& m, const std::string&, std::int64_t v) {
         m.w.MatchDeviceIdCheck.SetChecked(v != 0);
     }},
    {"VerifyConfig", KeyType::Bool, "0",
     [](const Model& m) { return Bool(m.w.VerifyConfigCheck.Checked()); },
     [](Model& m, const std::string&, std::int64_t v) {
         m.w.VerifyConfigCheck.SetChecked(v != 0);
     }},
    {"progUserId", KeyType::Bool, "0",
     [](const Model& m) { return Bool(m.w.ProgramUserIdCheck.Checked()); },
     [](Model& m, const std::string&, std::int64_t v) {
         m.w.ProgramUserIdCheck.SetChecked(v != 0);
     }},
    {"ProgCount", KeyType::Int, "10",
     [](const Model& m) { return Int(m.w.ProgramCountSpin.Value()); },
     [](Model& m, const std::string&, std::int64_t v) {
         m.w.ProgramCountSpin.SetValue(ToInt32(v));
     }},
    // The speed selection only moves; the link's speed changes on a user's choice alone.
    {"SPE", KeyType::Int, "1", [](const Model& m) { return Int(m.w.LinkSpeedCombo.ItemIndex()); },
     [](Model& m, const std::string&, std::int64_t v) {
         m.w.LinkSpeedCombo.SetItemIndex(ToInt32(v));
     }},
    {"DEL", KeyType::Int, "40", [](const Model& m) { return Int(m.w.PageDelaySpin.Value()); },
     [](Model& m, const std::string&, std::int64_t v) { m.w.PageDelaySpin.SetValue(ToInt32(v)); }},
    {"DEL2", KeyType::Int, "15", [](const Model& m) { return Int(m.w.HalfDelaySpin.Value()); },
     [](Model& m, const std::string&, std::int64_t v) { m.w.HalfDelaySpin.SetValue(ToInt32(v)); }},
    {"REPEAT", KeyType::Int, "5", [](const Model& m) { return Int(m.w.LedRepeatSpin.Value()); },
     [](Model& m, const std::string&, std::int64_t v) { m.w.LedRepeatSpin.SetValue(ToInt32(v)); }},
    {"DataSave", KeyType::Bool, "0",
     [](const Model& m) { return Bool(m.w.PreserveDataCheck.Checked()); },
     [](Model& m, const std::string&, std::int64_t v) {
         m.w.PreserveDataCheck.SetChecked(v != 0);
     }},
    {"BootSave", KeyType::Bool, "0",
     [](const Model& m) { return Bool(m.w.PreserveBootCheck.Checked()); },
     [](Model& m, const std::string&, std::int64_t v) {
         m.w.PreserveBootCheck.SetChecked(v != 0);
     }},
    {"Description", KeyType::Text, "", [](const Model& m) { return m.w.DescriptionEdit.Text(); },
     [](Model& m, const std::string& text, std::int64_t) { m.w.DescriptionEdit.SetText(text); }},
    {"VDDVoltage", KeyType::Bool, "0",
     [](const Model& m) { return Bool(m.w.Vdd3V3Check.Checked()); },
     [](Model& m, const std::string&, std::int64_t v) { m.w.Vdd3V3Check.SetChecked(v != 0); }},
    {"UnusedFuses", KeyType::Bool, "0",
     [](const Model& m) { return Bool(m.w.MaskUnusedFusesCheck.Checked()); },
     [](Model& m, const std::string&, std::int64_t v) {
         m.w.MaskUnusedFusesCheck.SetChecked(v != 0);
     }},
    {"ProgramOps", KeyType::Int, "0",
     [](const Model& m) { return Int(m.w.ProgramOpsGroup.ItemIndex()); },
     [](Model& m, const std::string&, std::int64_t v) {
         SetRadio(m.w.ProgramOpsGroup, v, ui::kProgramAll);
     }},
    {"ProgramMode", KeyType::Int, "1",
     [](const Model& m) { return Int(m.w.ProgModeGroup.ItemIndex()); },
     [](Model& m, const std::string&, std::int64_t v) {
         SetRadio(m.w.ProgModeGroup, v, ui::kHighVoltage);
     }},
    {"KonOld", KeyType::Bool, "0", nullptr,
     [](Model& m, const std::string&, std::int64_t v) { m.state.OfferPic18KOnType1 = v != 0; }},
}};

// The options are applied in this order: their handlers enable and disable one another.
constexpr std::array<std::string_view, 17> kReadOrder{
    "LimitPrograms", "MatchDeviceID", "VerifyConfig", "progUserId", "ProgCount",  "SPE",
    "DEL",           "DEL2",          "REPEAT",       "BootSave",   "KonOld",     "Description",
    "DataSave",      "ProgramOps",    "ProgramMode",  "VDDVoltage", "UnusedFuses"};

const ProfileKey& KeyNamed(std::string_view name) {
    return *std::find_if(kProfileKeys.begin(), kProfileKeys.end(),
                         [name](const ProfileKey& key) { return key.Key == name; });
}

struct ReadValue {
    std::string Text;
    std::int64_t Number = 0;
};

ReadValue Read(const IniFile& ini, const ProfileKey& key) {
    if (key.Type == KeyType::Text) {
        return {ini.ReadString(kProfileSection, key.Key, key.Default), 0};
    }
    const std::int64_t number = ini.ReadInteger(kProfileSection, key.Key, std::stoll(key.Default));
    return {key.Type == KeyType::Bool ? Bool(number != 0) : Int(number), number};
}

}  // namespace

std::filesystem::path WithProfileExtension(const std::filesystem::path& path) {
    if (!path.has_extension()) {
        std::filesystem::path withExtension = path;
        withExtension += std::string(".") + kProfileExtension;
        return withExtension;
    }
    return path;
}

void CheckIsProfile(const std::filesystem::path& path) {
    const IniFile ini(path);
    ini.Load();
    const std::vector<std::string> sections = ini.Sections();
    const bool found = std::any_of(sections.begin(), sections.end(), [](const std::string& s) {
        return SameIgnoringCase(s, kProfileSection);
    });
    if (!found) {
        std::string message = path.string();
        message += " is not a profile: it has no [";
        message += kProfileSection;
        message += "] section";
        throw std::runtime_error(message);
    }
}

std::vector<std::string> ProfileTextLines(const std::filesystem::path& path) {
    CheckIsProfile(path);
    const IniFile ini(path);
    std::vector<std::string> lines;
    for (const ProfileKey& key : kProfileKeys) {
        lines.push_back(std::string(key.Key) + " = " + Read(ini, key).Text);
    }
    return lines;
}

ProfileCommands::ProfileCommands(ui::MainWindowModel& window, LoaderState& state,
                                 SlotBuildRecord& data, Prompter& prompts)
    : w_(window), state_(state), data_(data), prompts_(prompts) {
    w_.SaveProfileButton.OnClick = [this] { AskAndSaveProfile(); };
    w_.LoadProfileButton.OnClick = [this] { AskAndLoadProfile(); };
}

bool ProfileCommands::AskAndSaveProfile() {
    const auto chosen =
        prompts_.SaveFile("", kProfileFilter, kProfileExtension, state_.HexFolder.string());
    if (!chosen) {
        return false;
    }
    const std::filesystem::path path = WithProfileExtension(*chosen);
    state_.HexFolder = path.parent_path() / "";
    SaveProfileTo(path);
    return true;
}

bool ProfileCommands::AskAndLoadProfile() {
    const auto chosen = prompts_.OpenFile("", kProfileFilter, state_.HexFolder.string());
    if (!chosen) {
        return false;
    }
    try {
        CheckIsProfile(*chosen);
    } catch (const std::runtime_error& e) {
        prompts_.ShowError(e.what());
        return false;
    }
    LoadProfileFrom(*chosen);
    return true;
}

void ProfileCommands::SaveProfileTo(const std::filesystem::path& path) {
    // A disabled option means nothing for the device; it is never stored as on.
    for (ui::CheckBox* option :
         {&w_.PreserveDataCheck, &w_.VerifyConfigCheck, &w_.ProgramUserIdCheck}) {
        if (!option->Enabled()) {
            option->SetChecked(false);
        }
    }
    const Model model{w_, state_};
    std::vector<IniFile::Entry> entries;
    for (const ProfileKey& key : kProfileKeys) {
        if (std::string_view(key.Key) == "FlashFile") {
            entries.push_back({kProfileSection, key.Key, TrimBlanks(data_.HexFileName)});
        } else if (key.Get != nullptr) {
            entries.push_back({kProfileSection, key.Key, TrimBlanks(key.Get(model))});
        }
    }
    IniFile(path).WriteStrings(entries);
}

void ProfileCommands::LoadProfileFrom(const std::filesystem::path& path) {
    const IniFile ini(path);
    const std::filesystem::path profileFolder = path.parent_path() / "";
    state_.HexFolder = profileFolder;

    const std::int64_t device = ini.ReadInteger(kProfileSection, "Device", 0);
    // Beyond the list selects the last family; no family (a negative number) the first.
    w_.FamilyGroup.SetItemIndex(StoredItemIndex(ini.ReadInteger(kProfileSection, "PICFamily", 0),
                                                w_.FamilyGroup.Count(), 0));
    const std::int32_t family = w_.FamilyGroup.ItemIndex();
    if (family >= 0 && family < static_cast<std::int32_t>(state_.RememberedDevice.size())) {
        state_.RememberedDevice[static_cast<std::size_t>(family)] = ToInt32(device);
    }
    // The family handling picks the remembered device (the first for a bad position).
    if (w_.FamilyGroup.OnClick) {
        w_.FamilyGroup.OnClick();
    }
    if (w_.DeviceCombo.OnChange) {
        w_.DeviceCombo.OnChange();
    }

    settings_detail::ApplyHexFile(w_, state_, data_,
                                  ini.ReadString(kProfileSection, "FlashFile", ""), profileFolder);

    Model model{w_, state_};
    for (const std::string_view name : kReadOrder) {
        const ProfileKey& key = KeyNamed(name);
        const ReadValue value = Read(ini, key);
        key.Set(model, value.Text, value.Number);
    }
    if (w_.Vdd3V3Check.OnClick) {
        w_.Vdd3V3Check.OnClick();
    }
}

}  // namespace velto
