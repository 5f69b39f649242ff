#include "app/cli/CliCommand.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "store/AtomicFile.h"
#include "store/InputFile.h"

namespace velto::cli {

bool InputReadable(CliContext& ctx, std::string_view command, const std::string& path,
                   StandardInput standardInput) {
    if (NamesStandardStream(path)) {
        if (standardInput == StandardInput::Accepted) {
            return true;
        }
        ctx.err << command
                << ": '-' (standard input) cannot be read here: name the file (./- for a file "
                   "called -)\n";
        return false;
    }
    // Opened without waiting: a FIFO that nobody writes into must not hang the command here.
    const int error = InputOpenError(path);
    if (error == 0) {
        return true;
    }
    ctx.err << command << ": Cannot open " << path << ": " << std::strerror(error) << "\n";
    return false;
}

std::ostream& ReportStream(CliContext& ctx, const std::filesystem::path& output) {
    return OpenDescriptorNamed(output) == STDOUT_FILENO ? ctx.err : ctx.out;
}

bool TakeProgrammerOption(CliContext& ctx, Args& args) {
    static const std::string kOption = "--programmer";
    Args rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        std::string value;
        if (word == kOption) {
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].starts_with("-")) {
                ctx.err << "velto: --programmer needs a serial number or USB location. Run "
                           "'velto --help'.\n";
                return false;
            }
            value = args[++i];
        } else if (word.starts_with(kOption + "=")) {
            value = word.substr(kOption.size() + 1);
            if (value.empty()) {
                ctx.err << "velto: --programmer needs a serial number or USB location. Run "
                           "'velto --help'.\n";
                return false;
            }
        } else {
            rest.push_back(word);
            continue;
        }
        ctx.programmer = value;
    }
    args = std::move(rest);
    return true;
}

bool TakeOutputOptions(CliContext& ctx, Args& args) {
    const auto end = std::find(args.begin(), args.end(), "--");
    ctx.quiet = ctx.quiet ||
                std::count(args.begin(), end, "-q") + std::count(args.begin(), end, "--quiet") > 0;
    ctx.verbose =
        ctx.verbose ||
        std::count(args.begin(), end, "-v") + std::count(args.begin(), end, "--verbose") > 0;
    args.erase(std::remove_if(args.begin(), end,
                              [](const std::string& word) {
                                  return word == "-q" || word == "--quiet" || word == "-v" ||
                                         word == "--verbose";
                              }),
               end);
    if (ctx.quiet && ctx.verbose) {
        ctx.err << "velto: --quiet and --verbose exclude each other. Run 'velto --help'.\n";
        return false;
    }
    return true;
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
