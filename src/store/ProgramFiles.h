#pragma once

#include <filesystem>
#include <string>

namespace velto {

// Names equal but for letter case, as the program's file names are compared.
bool SameIgnoringCase(const std::string& a, const std::string& b);

// Resolves a file name written in the program's Windows form ("FirmWare\zrmpicusb.upd") inside
// `folder`: '\' separates folders and letter case is ignored for every component. When no
// existing entry matches a component, the name is kept as written from there on.
std::filesystem::path ResolveProgramFile(const std::filesystem::path& folder,
                                         const std::string& windowsName);

// The per-user folder for settings and working files: $XDG_DATA_HOME (else ~/.local/share)
// followed by "velto/GANTRY/". Not created here.
std::filesystem::path UserSettingsFolder();

// The folder holding DEVICES.INI, progsetting.ini and FirmWare/: beside the executable in a
// build tree, ../share/velto-loader/ when installed. `VELTO_PROGRAM_DIR` overrides both.
std::filesystem::path ProgramFolderFor(const std::filesystem::path& executable);

}  // namespace velto
