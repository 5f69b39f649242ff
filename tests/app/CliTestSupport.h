#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/cli/CliCommand.h"

namespace velto::testing {

// What one run of the tool left behind.
struct CliResult {
    int status;
    std::string out;
    std::string err;
};

// Runs the tool as `executable` (whose folder is the program folder unless VELTO_PROGRAM_DIR
// says otherwise) with `input` on stdin.
// `linkClock`, when given, is the link's clock (see CliContext).
inline CliResult RunCli(const std::filesystem::path& executable, const cli::Args& args,
                        const std::string& input = "", bool interactive = false,
                        std::function<std::unique_ptr<Clock>()> linkClock = {}) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    cli::CliContext ctx{executable, in, out, err, interactive};
    ctx.linkClock = std::move(linkClock);
    const int status = cli::RunVelto(ctx, args);
    return {status, out.str(), err.str()};
}

// The shipped progsetting.ini copied into `programFolder`.
inline void CopyShippedProgSetting(const std::filesystem::path& programFolder) {
    std::filesystem::create_directories(programFolder);
    std::filesystem::copy_file(
        std::filesystem::path(VELTO_TEST_DATA) / ".." / ".." / "data" / "progsetting.ini",
        programFolder / "progsetting.ini");
}

// For a fixture's lifetime, the tool talks to the simulated programmer kept in `simFolder`,
// with virtual protocol waits, no trace and its settings folder under `dataHome`. The program
// folder is `programFolder` when given, else the executable's folder.
class SimulatedToolEnvironment {
  public:
    SimulatedToolEnvironment(const std::filesystem::path& simFolder,
                             const std::filesystem::path& dataHome,
                             const std::optional<std::filesystem::path>& programFolder = {}) {
        if (programFolder) {
            ::setenv("VELTO_PROGRAM_DIR", programFolder->c_str(), 1);
        } else {
            ::unsetenv("VELTO_PROGRAM_DIR");
        }
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        ::setenv("VELTO_LINK", "sim", 1);
        ::setenv("VELTO_SIM_DIR", simFolder.c_str(), 1);
        ::unsetenv("VELTO_SIM_REALTIME");
        ::unsetenv("VELTO_TRACE");
    }
    ~SimulatedToolEnvironment() {
        for (const char* name :
             {"VELTO_PROGRAM_DIR", "XDG_DATA_HOME", "VELTO_LINK", "VELTO_SIM_DIR", "VELTO_TRACE"}) {
            ::unsetenv(name);
        }
    }
    SimulatedToolEnvironment(const SimulatedToolEnvironment&) = delete;
    SimulatedToolEnvironment& operator=(const SimulatedToolEnvironment&) = delete;
};

}  // namespace velto::testing
