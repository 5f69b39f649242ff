#include "app/cli/SimFolderChoice.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "sim/SimProgrammerFolders.h"

namespace velto::cli {

namespace {

std::string ChoiceOf(const CliContext& ctx) {
    if (!ctx.programmer.empty()) {
        return ctx.programmer;
    }
    const char* chosen = std::getenv("VELTO_PROGRAMMER");
    return chosen != nullptr ? chosen : "";
}

}  // namespace

std::optional<std::filesystem::path> ChooseSimFolder(CliContext& ctx, const std::string& command,
                                                     const std::filesystem::path& base,
                                                     const std::optional<std::string>& serial,
                                                     int& failure) {
    failure = kExitUsage;
    const std::vector<sim::SimProgrammerFolder> found = sim::FindSimProgrammers(base);
    const std::string choice = serial && !serial->empty() ? *serial : ChoiceOf(ctx);
    if (choice.empty()) {
        if (serial) {  // init, without --serial: the folder itself, as always
            return base;
        }
        if (found.size() > 1 && found.front().folder != base) {
            ctx.err << command << ": several simulated programmers in " << base.string()
                    << " - choose one with --programmer SERIAL:";
            for (const sim::SimProgrammerFolder& programmer : found) {
                ctx.err << " " << programmer.serial;
            }
            ctx.err << "\n";
            return std::nullopt;
        }
        return found.size() == 1 ? found.front().folder : base;
    }
    const auto match = std::find_if(found.begin(), found.end(), [&](const auto& programmer) {
        return programmer.serial == choice || programmer.location == choice;
    });
    if (match != found.end()) {
        return match->folder;
    }
    if (const std::string problem = sim::SimSerialProblem(choice); !problem.empty()) {
        ctx.err << command << ": " << problem << "\n";
        return std::nullopt;
    }
    return sim::SimFolderForSerial(base, choice);
}

}  // namespace velto::cli
