#include "app/shared/ProgramFolderChecks.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "store/IniFile.h"
#include "store/ProgramFiles.h"

namespace velto::shared {

namespace {

constexpr const char* kDeviceDatabaseFile = "DEVICES.INI";
constexpr const char* kSettingsFile = "progsetting.ini";
constexpr const char* kSettingsSection = "AppSetting";

// The firmware file keys of progsetting.ini and the names used when a key is absent.
struct FirmwareKey {
    const char* key;
    const char* defaultName;
};
constexpr std::array<FirmwareKey, 2> kFirmwareKeys{{
    {"FirmwareZRM", "FirmWare\\zrmpicusb.upd"},
    {"FirmwareZRMSuper", "FirmWare\\brennick.upd"},
}};

std::string FolderText(const std::filesystem::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    return text;
}

// A path inside the program folder as the user finds it there ("FirmWare/brennick.upd").
std::string InsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path) {
    return path.lexically_relative(folder).string();
}

std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : ", ") + item;
    }
    return text;
}

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

// Creates and removes a file in `folder`: only that tells whether this user may write there.
std::optional<std::string> WriteProblem(const std::filesystem::path& folder) {
    std::string pattern = (folder / ".velto-doctor-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return ErrorText(errno);
    }
    ::close(fd);
    ::unlink(pattern.c_str());
    return std::nullopt;
}

}  // namespace

std::optional<std::string> FileReadProblem(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return std::string("missing");
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return ErrorText(errno);
    }
    char byte = 0;
    const ssize_t read = ::read(fd, &byte, 1);
    const int readError = errno;
    ::close(fd);
    if (read < 0) {
        return ErrorText(readError);
    }
    return std::nullopt;
}

SetupCheck CheckProgramFiles(const std::filesystem::path& programFolder) {
    std::vector<std::string> problems;
    for (const char* name : {kDeviceDatabaseFile, kSettingsFile}) {
        if (const auto problem = FileReadProblem(ResolveProgramFile(programFolder, name))) {
            problems.push_back(std::string(name) + " " +
                               (*problem == "missing" ? *problem : "unreadable: " + *problem));
        }
    }
    if (problems.empty()) {
        return {"program-files", CheckStatus::Ok,
                std::string(kDeviceDatabaseFile) + " and " + kSettingsFile + " readable in " +
                    FolderText(programFolder)};
    }
    return {"program-files", CheckStatus::Problem,
            "in " + FolderText(programFolder) + ": " + Listed(problems),
            "reinstall velto (sudo apt install --reinstall velto), or set VELTO_PROGRAM_DIR to a "
            "folder that holds DEVICES.INI, progsetting.ini and FirmWare/"};
}

SetupCheck CheckFirmwareFiles(const std::filesystem::path& programFolder) {
    // The programs read progsetting.ini the same way: a file they cannot read leaves the
    // defaults, which CheckProgramFiles reports.
    IniFile settings(ResolveProgramFile(programFolder, kSettingsFile));
    try {
        settings.Load();
    } catch (const std::exception&) {
    }
    std::vector<std::string> missing;
    std::vector<std::string> unreadable;
    std::vector<std::string> readable;
    for (const FirmwareKey& entry : kFirmwareKeys) {
        const std::filesystem::path file = ResolveProgramFile(
            programFolder, settings.ReadString(kSettingsSection, entry.key, entry.defaultName));
        const std::string shown = InsideFolder(programFolder, file);
        if (const auto problem = FileReadProblem(file)) {
            if (*problem == "missing") {
                missing.push_back(shown + " (" + entry.key + ")");
            } else {
                unreadable.push_back(shown + ": " + *problem);
            }
        } else {
            readable.push_back(shown);
        }
    }
    if (!unreadable.empty()) {
        return {"firmware-files", CheckStatus::Problem,
                "cannot read " + Listed(unreadable) + " in " + FolderText(programFolder),
                "sudo chmod a+r the files named"};
    }
    if (!missing.empty()) {
        return {"firmware-files", CheckStatus::Warning,
                "missing in " + FolderText(programFolder) + ": " + Listed(missing) +
                    "; needed only when a programmer asks for a firmware update",
                "copy the .upd files from Velto support into " +
                    FolderText(programFolder / "FirmWare")};
    }
    return {"firmware-files", CheckStatus::Ok,
            Listed(readable) + " readable in " + FolderText(programFolder)};
}

SetupCheck CheckSettingsFolder(const std::filesystem::path& settingsFolder) {
    const std::string shown = FolderText(settingsFolder);
    std::error_code error;
    // The folder itself, or, not there yet, the nearest folder above it the programs would
    // create it in.
    std::filesystem::path target = settingsFolder.lexically_normal();
    if (!target.has_filename()) {
        target = target.parent_path();
    }
    std::filesystem::path existing = target;
    while (!std::filesystem::exists(existing, error) && existing.has_relative_path()) {
        existing = existing.parent_path();
    }
    if (!std::filesystem::is_directory(existing, error)) {
        return {"settings-folder", CheckStatus::Problem,
                existing.string() + " is not a folder, so " + shown + " cannot be created",
                "mv " + existing.string() + " " + existing.string() + ".old"};
    }
    if (const auto problem = WriteProblem(existing)) {
        return {"settings-folder", CheckStatus::Problem,
                "cannot write in " + FolderText(existing) + ": " + *problem,
                "sudo chown -R \"$USER\": " + existing.string()};
    }
    if (existing != target) {
        return {"settings-folder", CheckStatus::Ok,
                shown + " can be created (the programs create it on first use)"};
    }
    return {"settings-folder", CheckStatus::Ok, shown + " writable"};
}

}  // namespace velto::shared
