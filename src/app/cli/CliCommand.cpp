#include "app/cli/CliCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>

namespace velto::cli {

bool InputReadable(CliContext& ctx, std::string_view command, const std::string& path) {
    int error = 0;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = EISDIR;
    } else if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
    } else {
        error = errno;
    }
    if (error == 0) {
        return true;
    }
    ctx.err << command << ": Cannot open " << path << ": " << std::strerror(error) << "\n";
    return false;
}

int RunSubcommand(CliContext& ctx, const Args& args, std::span<const Subcommand> table,
                  void (*printHelp)(std::ostream&), std::string_view group, std::string_view noun) {
    if (args.empty()) {
        printHelp(ctx.err);
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printHelp(ctx.out);
        return kExitOk;
    }
    for (const Subcommand& sub : table) {
        if (args[0] == sub.name) {
            return sub.run(ctx, Args(args.begin() + 1, args.end()));
        }
    }
    ctx.err << group << ": unknown " << noun << " '" << args[0] << "'. Run '" << group
            << " --help'.\n";
    return kExitUsage;
}

}  // namespace velto::cli
