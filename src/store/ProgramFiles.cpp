#include "store/ProgramFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace velto {

namespace {

std::filesystem::path FindEntry(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    if (std::filesystem::exists(folder / name, ec)) {
        return folder / name;
    }
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (SameIgnoringCase(it->path().filename().string(), name)) {
            return it->path();
        }
    }
    return folder / name;
}

}  // namespace

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::filesystem::path ResolveProgramFile(const std::filesystem::path& folder,
                                         const std::string& windowsName) {
    std::string name = windowsName;
    std::replace(name.begin(), name.end(), '\\', '/');
    std::filesystem::path result = folder;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (!part.empty() && part != ".") {
            result = FindEntry(result, part);
        }
        start = end + 1;
    }
    return result;
}

std::filesystem::path UserDataFolder() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return base / "velto" / "";
}

std::filesystem::path UserSettingsFolder() {
    return UserDataFolder() / "GANTRY" / "";
}

bool IsInstalledProgramFolder(const std::filesystem::path& programFolder) {
    const std::filesystem::path folder = programFolder.lexically_normal();
    const std::filesystem::path last =
        folder.has_filename() ? folder.filename() : folder.parent_path().filename();
    const std::filesystem::path above =
        (folder.has_filename() ? folder : folder.parent_path()).parent_path().filename();
    return last == "velto-loader" && above == "share";
}

std::vector<std::filesystem::path> FirmwareSearchFolders(
    const std::filesystem::path& programFolder, const std::filesystem::path& userDataFolder,
    const std::filesystem::path& systemFolder) {
    if (IsInstalledProgramFolder(programFolder)) {
        return {userDataFolder, systemFolder, programFolder};
    }
    return {programFolder, userDataFolder, systemFolder};
}

std::filesystem::path ResolveFirmwareFile(const std::filesystem::path& programFolder,
                                          const std::string& windowsName) {
    const std::vector<std::filesystem::path> folders =
        FirmwareSearchFolders(programFolder, UserDataFolder(), kSystemFirmwareBase);
    std::error_code ec;
    for (const std::filesystem::path& folder : folders) {
        const std::filesystem::path file = ResolveProgramFile(folder, windowsName);
        if (std::filesystem::exists(file, ec)) {
            return file;
        }
    }
    return ResolveProgramFile(folders.front(), windowsName);
}

std::filesystem::path ProgramFolderFor(const std::filesystem::path& executable) {
    if (const char* dir = std::getenv("VELTO_PROGRAM_DIR"); dir != nullptr && *dir != '\0') {
        return std::filesystem::path(dir) / "";
    }
    std::error_code ec;
    const std::filesystem::path exeDir = std::filesystem::canonical(executable, ec).parent_path();
    const std::filesystem::path installed = exeDir / ".." / "share" / "velto-loader";
    if (!std::filesystem::exists(exeDir / "progsetting.ini", ec) &&
        std::filesystem::exists(installed / "progsetting.ini", ec)) {
        return std::filesystem::weakly_canonical(installed, ec) / "";
    }
    return exeDir / "";
}

}  // namespace velto
