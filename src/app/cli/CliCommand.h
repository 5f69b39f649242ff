#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/Clock.h"

namespace velto::cli {

// Exit statuses of the velto tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// What a command needs from the process, passed in so commands run inside tests.
struct CliContext {
    std::filesystem::path executable;  // the running executable, to find the program folder
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool interactive = false;    // standard input is a terminal
    bool errIsTerminal = false;  // standard error is a terminal (a progress bar is drawn there)
    // True once the user asked the tool to stop (Ctrl-C): a DataFlash write or copy then ends
    // after the page in flight, repairing what it started. May be empty.
    std::function<bool()> stopRequested = {};
    // The programmer chosen with --programmer (serial number or USB location); empty: none,
    // VELTO_PROGRAMMER may choose.
    std::string programmer = {};
    // --quiet: no progress, only errors and results.
    bool quiet = false;
    // --verbose: every bridge call too, on `err`.
    bool verbose = false;
    // The link's clock; empty = the one VELTO_LINK selects. Tests run the real bridge's code on
    // a virtual clock with it.
    std::function<std::unique_ptr<Clock>()> linkClock = {};
};

// The exit status of a command that was stopped by the user, as shells report a SIGINT.
inline constexpr int kExitInterrupted = 130;

using Args = std::vector<std::string>;

// One word of a command group and what runs the words after it. The synopsis is the line a
// help built from the table lists the word with.
struct Subcommand {
    std::string_view name;
    int (*run)(CliContext&, const Args&);
    std::string_view synopsis = {};
};

// How a command group answers its first word: none prints the help to stderr (bad usage);
// "--help", "-h" or "help" prints it to stdout; a word of `table` runs its entry with the
// words after it; any other word is bad usage, named in "`group`: unknown `noun` 'WORD'. Run
// '`group` --help'.".
int RunSubcommand(CliContext& ctx, const Args& args, std::span<const Subcommand> table,
                  void (*printHelp)(std::ostream&), std::string_view group, std::string_view noun);

// Whether a command reads "-" as its standard input. Only those that read one hex file and
// ask nothing do: a command that asks questions reads the answers there.
enum class StandardInput { Refused, Accepted };

// The rule for the files a command reads: one that is named correctly but missing or
// unreadable is a failure (exit status 1), told with the system's reason, never bad usage.
// True when `path` can be opened for reading; otherwise false after "`command`: Cannot open
// PATH: REASON" on stderr. "-" is standard input where `standardInput` accepts it, and
// refused with a message otherwise ("./-" names a file called "-").
bool InputReadable(CliContext& ctx, std::string_view command, const std::string& path,
                   StandardInput standardInput = StandardInput::Refused);

// Where a command that writes `output` reports what it wrote: stdout, unless the output goes
// there itself ("-", /dev/stdout), when the report must not mix with the data: then stderr.
std::ostream& ReportStream(CliContext& ctx, const std::filesystem::path& output);

// Command groups; each takes the words after its own name and handles its own --help.
int RunHexCommand(CliContext& ctx, const Args& args);
// velto hex check HEXFILE --device NAME: the check of a HEX file against a device that every
// slot build makes first, with its summary.
int RunHexCheckCommand(CliContext& ctx, const Args& args);
// velto devices: the device database, as the window's family and device lists offer it.
int RunDevicesCommand(CliContext& ctx, const Args& args);
int RunSimCommand(CliContext& ctx, const Args& args);
int RunIdentifyCommand(CliContext& ctx, const Args& args);
int RunListCommand(CliContext& ctx, const Args& args);
int RunCopyUnitCommand(CliContext& ctx, const Args& args);
int RunLoadUnitCommand(CliContext& ctx, const Args& args);
int RunEraseUnitCommand(CliContext& ctx, const Args& args);
int RunVerifyUnitCommand(CliContext& ctx, const Args& args);
int RunSlotCommand(CliContext& ctx, const Args& args);
int RunNewCommand(CliContext& ctx, const Args& args);
int RunReplaceCommand(CliContext& ctx, const Args& args);
int RunDeleteCommand(CliContext& ctx, const Args& args);
int RunFindCommand(CliContext& ctx, const Args& args);
int RunDetailsCommand(CliContext& ctx, const Args& args);
int RunProfileCommand(CliContext& ctx, const Args& args);
int RunCheckCommand(CliContext& ctx, const Args& args);
int RunFirmwareCommand(CliContext& ctx, const Args& args);
int RunDoctorCommand(CliContext& ctx, const Args& args);
int RunProgrammersCommand(CliContext& ctx, const Args& args);

// Takes the global option "--programmer SERIAL" (or "--programmer=SERIAL") out of `args`,
// wherever it stands before a "--", into ctx.programmer. False after a usage error on stderr.
bool TakeProgrammerOption(CliContext& ctx, Args& args);
int RunLogCommand(CliContext& ctx, const Args& args);
// velto journal show|apply|discard: the journals of interrupted writes.
int RunJournalCommand(CliContext& ctx, const Args& args);

// Takes the global options "-q"/"--quiet" and "-v"/"--verbose" out of `args`, wherever they
// stand before a "--", into ctx.quiet and ctx.verbose. False after a usage error on stderr (both
// given).
bool TakeOutputOptions(CliContext& ctx, Args& args);

// Runs the whole tool: argv without the program name.
int RunVelto(CliContext& ctx, const Args& args);

}  // namespace velto::cli
