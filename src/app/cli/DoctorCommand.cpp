#include <pwd.h>

#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <system_error>

#include "app/cli/CliCommand.h"
#include "app/cli/CommandLine.h"
#include "app/shared/SetupDoctor.h"
#include "store/ProgramFiles.h"

namespace velto::cli {

namespace {

// Where the Qt the window was built with keeps its platform plugins, known to the build.
#ifdef VELTO_QT_PLATFORM_PLUGINS
constexpr const char* kBuiltInPlatformPlugins = VELTO_QT_PLATFORM_PLUGINS;
#else
constexpr const char* kBuiltInPlatformPlugins = "";
#endif

void PrintDoctorHelp(std::ostream& out) {
    out << "Usage: velto doctor [--json] [--root DIR]\n"
           "\n"
           "Checks this computer's set-up for a real programmer and prints one line per check:\n"
           "its status (OK, WARNING, PROBLEM or NOT CHECKED) and what it found; for anything\n"
           "but OK, the lines below it are the commands that put it right, each to be pasted as\n"
           "it is, and a line starting with '#' that says what they do. It changes nothing.\n"
           "\n"
           "  bridge           an FT2232 bridge (0403:6010) is plugged in\n"
           "  udev-rule        a udev rule gives access to it\n"
           "  kernel-driver    no kernel driver (ftdi_sio) holds its interfaces\n"
           "  usb-access       you may read and write its /dev/bus/usb node\n"
           "  program-files    DEVICES.INI and progsetting.ini are readable\n"
           "  firmware-files   the firmware files progsetting.ini names are found, intact and\n"
           "                   of the version it expects (in ~/.local/share/velto/FirmWare/\n"
           "                   or, for every user, /var/lib/velto/FirmWare/)\n"
           "  settings-folder  the settings folder can be written\n"
           "  window-platform  the window's Qt platform plugin is there and its display answers\n"
           "\n"
           "Without a bridge plugged in, the checks of the bridge say they could not look.\n"
           "\n"
           "Options:\n"
           "  --json       print the checks as one JSON object\n"
           "  --root DIR   read /sys, /dev, the udev rule folders and /var/lib/velto under\n"
           "               DIR (default: VELTO_DOCTOR_ROOT, else /)\n"
           "\n"
           "Exit status: 0 when no check found a problem, 1 otherwise, 2 for bad usage.\n";
}

const char* StatusLabel(shared::CheckStatus status) {
    switch (status) {
        case shared::CheckStatus::Ok:
            return "OK";
        case shared::CheckStatus::Warning:
            return "WARNING";
        case shared::CheckStatus::Problem:
            return "PROBLEM";
        case shared::CheckStatus::NotChecked:
            return "NOT CHECKED";
    }
    return "PROBLEM";
}

void PrintText(std::ostream& out, const std::vector<shared::SetupCheck>& checks) {
    std::string problems;
    for (const shared::SetupCheck& check : checks) {
        out << std::left << std::setw(12) << StatusLabel(check.status) << " " << std::setw(16)
            << check.name << " " << check.message << "\n";
        // The fix under its check, one bare command a line, ready to be pasted; the note as a
        // shell comment, so that pasting it too does no harm.
        const std::string indent(13, ' ');
        for (const std::string& command : check.fix) {
            out << indent << command << "\n";
        }
        if (!check.note.empty()) {
            out << indent << "# " << check.note << "\n";
        }
        if (check.status == shared::CheckStatus::Problem) {
            problems += (problems.empty() ? "" : ", ") + check.name;
        }
    }
    out << (problems.empty() ? std::string("No problems found.")
                             : "Problems found: " + problems + ".")
        << "\n";
}

void PrintJson(std::ostream& out, const std::vector<shared::SetupCheck>& checks) {
    nlohmann::json list = nlohmann::json::array();
    for (const shared::SetupCheck& check : checks) {
        nlohmann::json entry{{"name", check.name},
                             {"status", shared::StatusWord(check.status)},
                             {"message", check.message}};
        if (!check.fix.empty()) {
            entry["fix"] = check.fix;
        }
        if (!check.note.empty()) {
            entry["note"] = check.note;
        }
        list.push_back(entry);
    }
    out << nlohmann::json{{"passed", shared::SetupPasses(checks)}, {"checks", list}}.dump(2)
        << "\n";
}

}  // namespace

int RunDoctorCommand(CliContext& ctx, const Args& args) {
    CommandLine line("velto doctor", PrintDoctorHelp);
    bool json = false;
    std::string root = shared::ProcessEnvironment("VELTO_DOCTOR_ROOT").value_or("/");
    line.App().add_flag("--json", json, "print JSON");
    line.App().add_option("--root", root, "system root folder");
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }

    shared::SetupFacts facts;
    facts.root = root.empty() ? std::filesystem::path("/") : std::filesystem::path(root);
    facts.programFolder = ProgramFolderFor(ctx.executable);
    facts.settingsFolder = UserSettingsFolder();
    facts.userDataFolder = UserDataFolder();
    facts.user = shared::CurrentUser();
    if (const auto home = shared::ProcessEnvironment("HOME"); home && !home->empty()) {
        facts.home = *home;
    } else if (const passwd* entry = ::getpwuid(facts.user.uid)) {
        facts.home = entry->pw_dir;
    }
    // The window comes in a package of its own, installed beside velto.
    std::error_code error;
    facts.windowInstalled = std::filesystem::exists(
        std::filesystem::weakly_canonical(ctx.executable, error).parent_path() / "velto-loader",
        error);
    facts.builtInPlatformPlugins = kBuiltInPlatformPlugins;
    const std::vector<shared::SetupCheck> checks = shared::RunSetupChecks(facts);
    if (json) {
        PrintJson(ctx.out, checks);
    } else {
        PrintText(ctx.out, checks);
    }
    return shared::SetupPasses(checks) ? kExitOk : kExitFailure;
}

}  // namespace velto::cli
