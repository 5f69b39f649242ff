#include "app/cli/CliCommand.h"

#include <ostream>

namespace velto::cli {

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
