#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "contents/ProgramEntries.h"

namespace velto {

// The settings folder and the program folder, chosen afresh at the start of every Read.
struct LoaderFolders {
    std::filesystem::path SettingsFolder;
    std::filesystem::path ProgramFolder;
};
using FolderRule = std::function<LoaderFolders()>;

// The Linux rule: the per-user settings folder, and the program folder found from the
// executable's location.
FolderRule FoldersForExecutable(std::filesystem::path executable);

// The main window's state that Read and the whole-unit commands read and write.
struct MainState {
    std::filesystem::path SettingsFolder;
    std::filesystem::path ProgramFolder;
    std::filesystem::path HexFolder;
    std::int32_t UploadMode = 0;
    bool QuitRequested = false;
    bool DemoMode = false;
    bool UnattendedLoad = false;
    bool BatchNew = false;
    // The program's command-line parameters: any parameter makes Read load the unit unattended;
    // the second one is the whole-unit file.
    std::vector<std::string> Parameters;
    TProgramEntryList Entries;
};

}  // namespace velto
