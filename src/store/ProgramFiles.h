#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velto {

// Names equal but for letter case, as the program's file names are compared.
bool SameIgnoringCase(const std::string& a, const std::string& b);

// Resolves a file name written in the program's Windows form ("FirmWare\zrmpicusb.upd") inside
// `folder`: '\' separates folders and letter case is ignored for every component. When no
// existing entry matches a component, the name is kept as written from there on.
std::filesystem::path ResolveProgramFile(const std::filesystem::path& folder,
                                         const std::string& windowsName);

// The per-user data folder: $XDG_DATA_HOME (else ~/.local/share) followed by "velto/". Not
// created here.
std::filesystem::path UserDataFolder();

// The per-user folder for settings and working files: the data folder's "GANTRY/". Not
// created here.
std::filesystem::path UserSettingsFolder();

// The folder that holds firmware files for every user of the computer, put there by its
// administrator: a folder no package owns, so that an upgrade or a purge of the package never
// touches the files.
inline constexpr const char* kSystemFirmwareBase = "/var/lib/velto/";

// True for a program folder a package manages (an installed ".../share/velto-loader/"):
// firmware files do not belong there.
bool IsInstalledProgramFolder(const std::filesystem::path& programFolder);

// The folders a firmware file that progsetting.ini names ("FirmWare\zrmpicusb.upd") is
// looked for in, in order: the program folder of a build tree or of VELTO_PROGRAM_DIR, then
// the user's data folder, then the system-wide one; an installed program folder comes last,
// read only for files an older installation left there.
std::vector<std::filesystem::path> FirmwareSearchFolders(
    const std::filesystem::path& programFolder, const std::filesystem::path& userDataFolder,
    const std::filesystem::path& systemFolder);

// The firmware file `windowsName` in the first search folder that holds it (with the user's
// data folder and kSystemFirmwareBase); when none does, the path it would have in the first
// folder, which is where it belongs.
std::filesystem::path ResolveFirmwareFile(const std::filesystem::path& programFolder,
                                          const std::string& windowsName);

// The folder holding DEVICES.INI, progsetting.ini and FirmWare/: beside the executable in a
// build tree, ../share/velto-loader/ when installed. `VELTO_PROGRAM_DIR` overrides both.
std::filesystem::path ProgramFolderFor(const std::filesystem::path& executable);

}  // namespace velto
