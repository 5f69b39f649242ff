#include <algorithm>
#include <array>
#include <iomanip>
#include <ostream>
#include <string_view>

#include "app/cli/CliCommand.h"
#include "app/cli/ErrorHints.h"
#include "app/shared/ProgramVersion.h"
#include "store/ProgramFiles.h"

namespace velto::cli {

namespace {

constexpr std::array kCommands{
    Subcommand{"hex", RunHexCommand,
               "hex info|convert|check ... inspect, convert and check hex files"},
    Subcommand{"devices", RunDevicesCommand, "devices [--family F]      list the device database"},
    Subcommand{"identify", RunIdentifyCommand,
               "identify                  identify the connected programmer"},
    Subcommand{"list", RunListCommand,
               "list                      read the programmer and list its slots"},
    Subcommand{"copy-unit", RunCopyUnitCommand,
               "copy-unit FILE            save the whole DataFlash to a .prg file"},
    Subcommand{"load-unit", RunLoadUnitCommand,
               "load-unit FILE            restore the whole DataFlash from a .prg file"},
    Subcommand{"erase-unit", RunEraseUnitCommand,
               "erase-unit                erase the whole DataFlash"},
    Subcommand{"verify-unit", RunVerifyUnitCommand,
               "verify-unit FILE          compare the DataFlash with a .prg file"},
    Subcommand{"slot", RunSlotCommand,
               "slot build|show ...       build a slot offline, print a slot header"},
    Subcommand{"new", RunNewCommand, "new HEXFILE --device NAME --description TEXT   add a slot"},
    Subcommand{"replace", RunReplaceCommand,
               "replace SLOT HEXFILE --device NAME --description TEXT   overwrite a slot"},
    Subcommand{"delete", RunDeleteCommand, "delete SLOT               empty a slot"},
    Subcommand{"find", RunFindCommand,
               "find TEXT                 list the slots whose file name or description hold TEXT"},
    Subcommand{"details", RunDetailsCommand,
               "details SLOT              the settings a slot was built with"},
    Subcommand{"check", RunCheckCommand,
               "check SLOT HEXFILE        does the slot hold exactly what HEXFILE builds?"},
    Subcommand{"profile", RunProfileCommand, "profile show FILE.prj     print a profile"},
    Subcommand{"firmware", RunFirmwareCommand,
               "firmware pack|check|update ...  programmer firmware files and update"},
    Subcommand{"programmers", RunProgrammersCommand,
               "programmers [--json]      list the programmers connected to this PC"},
    Subcommand{"log", RunLogCommand,
               "log [--since DATE] [--programmer SERIAL] [--json]   the write log"},
    Subcommand{"journal", RunJournalCommand,
               "journal show|apply|discard   the journals of interrupted writes"},
    Subcommand{"sim", RunSimCommand, "sim init|show ...         the simulated programmer"},
    Subcommand{"doctor", RunDoctorCommand,
               "doctor                    check this computer's set-up for a real programmer"},
};

void PrintHelp(std::ostream& out) {
    out << "Usage: velto COMMAND [ARGS...]\n"
           "\n"
           "The command-line loader of the Velto PIC production programmer.\n"
           "\n"
           "Commands:\n";
    for (const Subcommand& c : kCommands) {
        out << "  " << c.synopsis << "\n";
    }
    out << "\n"
           "Run 'velto COMMAND --help' for the options of a command, 'velto --version' for the\n"
           "version and the programmer firmware it expects.\n"
           "\n"
           "Global options:\n"
           "  --programmer SERIAL     the programmer to use when several are connected: its\n"
           "                          serial number, or its USB location (velto programmers)\n"
           "  -y, --yes               answer Yes to every question (every command takes it;\n"
           "                          it changes nothing where nothing is asked)\n"
           "  -q, --quiet             no progress: only the errors and the results\n"
           "  -v, --verbose           also every call to the USB bridge, without its bytes, on\n"
           "                          stderr (VELTO_TRACE=FILE keeps the bytes too)\n"
           "\n"
           "Environment:\n"
           "  VELTO_LINK=ftdi|sim     the real programmer (default) or the simulated one\n"
           "  VELTO_SIM_DIR=DIR       the simulator's state folder\n"
           "  VELTO_SIM_REALTIME=1    make the simulator's protocol waits real\n"
           "  VELTO_TRACE=FILE        append every bridge call with its bytes to FILE\n"
           "  VELTO_PROGRAMMER=SERIAL the programmer to use, as --programmer (which outranks it)\n"
           "  VELTO_PROGRAM_DIR=DIR   the program folder: DEVICES.INI, progsetting.ini and the\n"
           "                          firmware files (default: beside the executable, or\n"
           "                          ../share/velto-loader when installed)\n"
           "  XDG_DATA_HOME=DIR       the settings (setting.ini, the write log, the journals)\n"
           "                          are kept in DIR/velto/GANTRY, firmware files may be put\n"
           "                          in DIR/velto/FirmWare (DIR defaults to ~/.local/share)\n"
           "\n"
           "Exit status: 0 success, 1 failure, 2 bad usage.\n"
           "A file named on the command line that is missing or cannot be read is a failure\n"
           "(1, with the system's reason); a missing or unknown argument or option is bad\n"
           "usage (2).\n";
}

// "velto --yes COMMAND ...": the command takes --yes itself, after its own words.
void MoveLeadingYes(Args& words) {
    bool yes = false;
    while (!words.empty() && (words.front() == "--yes" || words.front() == "-y")) {
        words.erase(words.begin());
        yes = true;
    }
    if (yes && !words.empty()) {
        const auto end = std::find(words.begin(), words.end(), "--");
        words.insert(end, "--yes");
    }
}

// Puts ErrorHints between the error stream and its buffer while a run lasts.
class HintedErrors {
  public:
    explicit HintedErrors(std::ostream& err)
        : err_(err), hints_(err.rdbuf()), original_(err.rdbuf(&hints_)) {}
    ~HintedErrors() { err_.rdbuf(original_); }
    HintedErrors(const HintedErrors&) = delete;
    HintedErrors& operator=(const HintedErrors&) = delete;

  private:
    std::ostream& err_;
    ErrorHints hints_;
    std::streambuf* original_;
};

}  // namespace

int RunVelto(CliContext& ctx, const Args& args) {
    const HintedErrors hinted(ctx.err);
    Args words = args;
    if (!TakeProgrammerOption(ctx, words)) {
        return kExitUsage;
    }
    if (!TakeOutputOptions(ctx, words)) {
        return kExitUsage;
    }
    MoveLeadingYes(words);
    if (words.size() == 1 && words[0] == "--version") {
        ctx.out << shared::VersionText("velto", ProgramFolderFor(ctx.executable));
        return kExitOk;
    }
    return RunSubcommand(ctx, words, kCommands, PrintHelp, "velto", "command");
}

}  // namespace velto::cli
