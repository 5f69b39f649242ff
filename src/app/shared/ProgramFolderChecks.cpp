#include "app/shared/ProgramFolderChecks.h"

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "app/shared/UdevRuleCheck.h"
#include "firmware/FirmwareChoice.h"
#include "firmware/FirmwareImage.h"
#include "link/ProgrammerError.h"
#include "store/IniFile.h"
#include "store/ProgramFiles.h"

namespace velto::shared {

namespace {

constexpr const char* kDeviceDatabaseFile = "DEVICES.INI";
constexpr const char* kSettingsFile = "progsetting.ini";

// The controllers that firmware exists for, hand-held first.
constexpr std::array<const char*, 2> kControllerSignatures{"1E9306", "1E9702"};

std::string FolderText(const std::filesystem::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    return text;
}

template <typename Item, typename Text>
std::string Joined(const std::vector<Item>& items, Text text) {
    std::string joined;
    for (const Item& item : items) {
        joined += (joined.empty() ? "" : ", ") + text(item);
    }
    return joined;
}

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

// The first line of a message written for a message box ("\r" between its lines).
std::string FirstLine(const std::string& message) {
    return message.substr(0, message.find('\r'));
}

// True when `path` lies inside `folder` (the folder itself included).
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    if (folder.empty()) {
        return false;
    }
    const std::filesystem::path relative =
        path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

// The user may create files in `folder`: write and search permission by its owner, group,
// mode and ACL, for the user the facts name.
bool MayWriteIn(const NodeAccess& folder, const UserIdentity& user) {
    return Grants(folder, user, AccessWrite | AccessSearch);
}

// Creates and removes a file in `folder`: only that tells about a read-only file system or a
// full disk, for the process's own user.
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

std::string GroupNameOf(gid_t gid) {
    if (const group* entry = ::getgrgid(gid)) {
        return entry->gr_name;
    }
    return std::to_string(gid);
}

// A file found for one controller's firmware, or where it belongs.
struct FirmwareLook {
    std::string key;             // the progsetting.ini key that names it
    std::filesystem::path file;  // as read (under the facts' root for the system folder)
    std::string shown;           // as the user finds it
    bool found = false;
    std::uint8_t expectedVersion = 0;
    std::uint32_t flashSize = 0;
};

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
    const std::string message =
        "in " + FolderText(programFolder) + ": " + Joined(problems, [](auto& p) { return p; });
    if (IsInstalledProgramFolder(programFolder)) {
        return {"program-files",
                CheckStatus::Problem,
                message,
                {"sudo apt install --reinstall velto"},
                "the package brings both files; VELTO_PROGRAM_DIR can name another folder that "
                "holds them"};
    }
    return {"program-files",
            CheckStatus::Problem,
            message,
            {},
            "put DEVICES.INI and progsetting.ini into " + FolderText(programFolder) +
                ", or set VELTO_PROGRAM_DIR to a folder that holds them"};
}

SetupCheck CheckFirmwareFiles(const SetupFacts& facts) {
    // The programs read progsetting.ini the same way: a file they cannot read leaves the
    // defaults, which CheckProgramFiles reports.
    IniFile progsetting(ResolveProgramFile(facts.programFolder, kSettingsFile));
    try {
        progsetting.Load();
    } catch (const std::exception&) {
    }
    const std::filesystem::path systemFolder = facts.UnderRoot(kSystemFirmwareBase);
    const std::vector<std::filesystem::path> folders =
        FirmwareSearchFolders(facts.programFolder, facts.userDataFolder, systemFolder);
    const auto shown = [&](const std::filesystem::path& path) {
        return Inside(path, systemFolder) ? (std::filesystem::path(kSystemFirmwareBase) /
                                             path.lexically_relative(systemFolder))
                                                .string()
                                          : path.string();
    };

    std::vector<FirmwareLook> looks;
    for (const char* signature : kControllerSignatures) {
        const firmware::FirmwareTarget* controller = firmware::FindFirmwareController(signature);
        const std::string name = progsetting.ReadString(std::string(firmware::kProgSettingsSection),
                                                        std::string(controller->fileNameKey),
                                                        std::string(controller->defaultFileName));
        const auto selection =
            firmware::SelectFirmware(signature, facts.programFolder, progsetting);
        FirmwareLook look{std::string(controller->fileNameKey),
                          ResolveProgramFile(folders.front(), name),
                          "",
                          false,
                          selection->expectedVersion,
                          selection->ispFlashSize};
        for (const std::filesystem::path& folder : folders) {
            const std::filesystem::path file = ResolveProgramFile(folder, name);
            std::error_code error;
            if (std::filesystem::exists(file, error)) {
                look.file = file;
                look.found = true;
                break;
            }
        }
        look.shown = shown(look.file);
        looks.push_back(look);
    }

    std::vector<std::string> missing;
    std::vector<std::string> unreadable;
    std::vector<std::string> unreadableFiles;
    std::vector<std::string> unusable;
    std::vector<std::string> good;
    for (const FirmwareLook& look : looks) {
        if (!look.found) {
            missing.push_back(look.shown + " (" + look.key + ")");
            continue;
        }
        if (const auto problem = FileReadProblem(look.file)) {
            unreadable.push_back(look.shown + ": " + *problem);
            if (*problem == ErrorText(EACCES)) {
                unreadableFiles.push_back(look.shown);
            }
            continue;
        }
        try {
            const firmware::DecryptedFirmware text =
                firmware::ReadFirmwareFile(look.file, look.expectedVersion);
            firmware::BuildFirmwareImage(text.hexLines, look.flashSize, look.file);
            good.push_back(look.shown + " (version " + text.version + ")");
        } catch (const ProgrammerError& e) {
            std::string reason = FirstLine(e.what());
            if (std::string_view(e.what()) == firmware::kFirmwareVersionIncorrectMessage) {
                reason += " (progsetting.ini expects " +
                          firmware::FirmwareVersionText(look.expectedVersion) + ")";
            }
            unusable.push_back(look.shown + ": " + reason);
        }
    }
    const auto list = [](const std::vector<std::string>& items) {
        return Joined(items, [](const std::string& item) { return item; });
    };
    if (!unreadable.empty()) {
        std::vector<std::string> fix;
        for (const std::string& file : unreadableFiles) {
            fix.push_back("sudo chmod a+r " + file);
        }
        return {"firmware-files", CheckStatus::Problem, "cannot read " + list(unreadable), fix,
                fix.empty() ? "something else stands where the firmware file belongs: move it "
                              "away, then copy the firmware file there"
                            : "lets every user read the firmware files"};
    }
    if (!missing.empty()) {
        const std::filesystem::path folder = looks.front().file.parent_path();
        return {"firmware-files",
                CheckStatus::Warning,
                "missing: " + list(missing) +
                    "; needed only when a programmer asks for a firmware update",
                {"mkdir -p " + shown(folder)},
                "then copy the .upd files from Velto support into " + FolderText(shown(folder)) +
                    "; in " + FolderText(std::string(kSystemFirmwareBase) + "FirmWare") +
                    " (sudo) they serve every user of this computer"};
    }
    if (!unusable.empty()) {
        return {"firmware-files",
                CheckStatus::Warning,
                list(unusable) + "; needed only when a programmer asks for a firmware update",
                {},
                "replace it with the firmware file from Velto support of the version "
                "progsetting.ini expects"};
    }
    return {"firmware-files", CheckStatus::Ok, list(good)};
}

SetupCheck CheckSettingsFolder(const SetupFacts& facts) {
    const std::string shown = FolderText(facts.settingsFolder);
    const std::string user = UserNameOf(facts.user.uid);
    std::error_code error;
    // The folder itself, or, not there yet, the nearest folder above it the programs would
    // create it in.
    std::filesystem::path target = facts.settingsFolder.lexically_normal();
    if (!target.has_filename()) {
        target = target.parent_path();
    }
    std::filesystem::path existing = target;
    while (!std::filesystem::exists(existing, error) && existing.has_relative_path()) {
        existing = existing.parent_path();
    }
    // No fix reaches above the user's home: what is not the user's is not the doctor's to
    // hand over.
    const bool ours = Inside(existing, facts.home) && existing != facts.home.lexically_normal();
    const std::string elsewhere =
        "set XDG_DATA_HOME to a folder of yours, or ask the computer's administrator";
    if (!std::filesystem::is_directory(existing, error)) {
        SetupCheck check{
            "settings-folder", CheckStatus::Problem,
            existing.string() + " is not a folder, so " + shown + " cannot be created"};
        if (ours) {
            check.fix = {"mv " + existing.string() + " " + existing.string() + ".old",
                         "mkdir -p " + target.string()};
            check.note = "keeps the file under another name and makes the folder";
        } else {
            check.note = elsewhere;
        }
        return check;
    }
    const std::optional<NodeAccess> access = ReadNodeAccess(existing);
    if (!access || !MayWriteIn(*access, facts.user)) {
        const std::string owner = access ? UserNameOf(access->owner) : std::string("?");
        std::string message = existing == target ? "cannot write in " + shown
                                                 : shown + " is missing and cannot be created in " +
                                                       FolderText(existing);
        if (access) {
            message += " (owner " + owner + ", group " + GroupNameOf(access->group) + ", mode " +
                       ModeText(access->mode) + ")";
        }
        SetupCheck check{"settings-folder", CheckStatus::Problem, message};
        if (!facts.home.empty() && !std::filesystem::exists(facts.home, error)) {
            check.message += "; the home folder " + facts.home.string() + " does not exist";
            check.note = elsewhere;
        } else if (!ours || !access) {
            check.note = elsewhere;
        } else if (access->owner == facts.user.uid) {
            check.fix = {"chmod u+rwx " + existing.string()};
            if (existing != target) {
                check.fix.push_back("mkdir -p " + target.string());
            }
        } else if (existing == target) {
            // Made by another user, as a loader run with sudo does: the folder and its files
            // go back to the user.
            check.fix = {"sudo chown -R " + user + ": " + target.string()};
            check.note = "gives the settings folder and its files back to " + user;
        } else {
            check.fix = {"sudo chown " + user + ": " + existing.string(),
                         "mkdir -p " + target.string()};
            check.note = "gives " + user +
                         " back a folder of their home, then makes the settings "
                         "folder";
        }
        return check;
    }
    if (facts.user.uid == ::geteuid()) {
        if (const auto problem = WriteProblem(existing)) {
            return {"settings-folder",
                    CheckStatus::Problem,
                    "cannot write in " + FolderText(existing) + ": " + *problem,
                    {},
                    elsewhere};
        }
    }
    if (existing != target) {
        return {"settings-folder", CheckStatus::Ok,
                shown + " can be created (the programs create it on first use)"};
    }
    return {"settings-folder", CheckStatus::Ok, shown + " writable"};
}

}  // namespace velto::shared
