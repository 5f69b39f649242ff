#include <array>
#include <iomanip>
#include <ostream>
#include <string_view>

#include "app/cli/CliCommand.h"

namespace velto::cli {

namespace {

struct Command {
    std::string_view name;
    std::string_view synopsis;
    int (*run)(CliContext&, const Args&);
};

constexpr std::array kCommands{
    Command{"hex", "hex info|convert ...      inspect and convert hex files", RunHexCommand},
    Command{"identify", "identify                  identify the connected programmer",
            RunIdentifyCommand},
    Command{"list", "list                      read the programmer and list its slots",
            RunListCommand},
    Command{"copy-unit", "copy-unit FILE            save the whole DataFlash to a .prg file",
            RunCopyUnitCommand},
    Command{"load-unit", "load-unit FILE            restore the whole DataFlash from a .prg file",
            RunLoadUnitCommand},
    Command{"erase-unit", "erase-unit                erase the whole DataFlash",
            RunEraseUnitCommand},
    Command{"firmware", "firmware pack|check|update ...  programmer firmware files and update",
            RunFirmwareCommand},
    Command{"sim", "sim init|show ...         the simulated programmer", RunSimCommand},
};

void PrintHelp(std::ostream& out) {
    out << "Usage: velto COMMAND [ARGS...]\n"
           "\n"
           "The command-line loader of the Velto PIC production programmer.\n"
           "\n"
           "Commands:\n";
    for (const Command& c : kCommands) {
        out << "  " << c.synopsis << "\n";
    }
    out << "\n"
           "Run 'velto COMMAND --help' for the options of a command.\n"
           "\n"
           "Environment:\n"
           "  VELTO_LINK=ftdi|sim     the real programmer (default) or the simulated one\n"
           "  VELTO_SIM_DIR=DIR       the simulator's state folder\n"
           "  VELTO_SIM_REALTIME=1    make the simulator's protocol waits real\n"
           "  VELTO_TRACE=FILE        append every bridge call with its bytes to FILE\n"
           "\n"
           "Exit status: 0 success, 1 failure, 2 bad usage.\n";
}

}  // namespace

int RunVelto(CliContext& ctx, const Args& args) {
    if (args.empty()) {
        PrintHelp(ctx.err);
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(ctx.out);
        return kExitOk;
    }
    for (const Command& c : kCommands) {
        if (args[0] == c.name) {
            return c.run(ctx, Args(args.begin() + 1, args.end()));
        }
    }
    ctx.err << "velto: unknown command '" << args[0] << "'. Run 'velto --help'.\n";
    return kExitUsage;
}

}  // namespace velto::cli
