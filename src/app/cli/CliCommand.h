#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace velto::cli {

// Exit statuses of the velto tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// What a command needs from the process, passed in so commands run inside tests.
struct CliContext {
    std::filesystem::path executable;  // argv[0], to find the program folder
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool interactive = false;  // standard input is a terminal
};

using Args = std::vector<std::string>;

// Command groups; each takes the words after its own name and handles its own --help.
int RunHexCommand(CliContext& ctx, const Args& args);
int RunSimCommand(CliContext& ctx, const Args& args);
int RunIdentifyCommand(CliContext& ctx, const Args& args);
int RunListCommand(CliContext& ctx, const Args& args);
int RunCopyUnitCommand(CliContext& ctx, const Args& args);
int RunLoadUnitCommand(CliContext& ctx, const Args& args);
int RunEraseUnitCommand(CliContext& ctx, const Args& args);
int RunFirmwareCommand(CliContext& ctx, const Args& args);

// Runs the whole tool: argv without the program name.
int RunVelto(CliContext& ctx, const Args& args);

}  // namespace velto::cli
