#include <ostream>
#include <string>

#include "app/cli/CliCommand.h"
#include "app/cli/CommandLine.h"
#include "dataflash/WriteJournal.h"
#include "window/LoaderState.h"

namespace velto::cli {

namespace {

void PrintJournalHelp(std::ostream& out) {
    out << "Usage: velto journal show\n"
           "       velto --programmer SERIAL-OR-LOCATION journal apply FILE\n"
           "       velto journal discard FILE\n"
           "\n"
           "A write cut short (a pulled cable, a killed velto) leaves a journal in the settings\n"
           "folder, one per programmer, which the next Read of that programmer repairs. When\n"
           "the loader cannot tell whether the programmer read is the journal's (two with the\n"
           "same serial number at different USB locations), it writes nothing and leaves the\n"
           "journal to you:\n"
           "\n"
           "  show      list the journals waiting, the programmer and the write each is for\n"
           "  apply     read the programmer chosen with --programmer as the journal's own and\n"
           "            repair the write there (its commit page must still hold a state the\n"
           "            journal knows); then list its slots\n"
           "  discard   drop the journal: it is kept renamed FILE.set-aside, never acted on\n"
           "  -h, --help  show this help\n"
           "\n"
           "Exit status: 0 done; 1 failure; 2 bad usage.\n";
}

int Show(CliContext& ctx, const std::filesystem::path& folder) {
    const auto journals = FindJournals(folder);
    if (journals.empty()) {
        ctx.out << "No interrupted write waits (" << folder.string() << ")\n";
        return kExitOk;
    }
    for (const JournalFile& file : journals) {
        ctx.out << file.Path.string() << "\n";
        if (!file.Reading.Write) {
            ctx.out << "  damaged: " << file.Reading.Problem << "\n";
            continue;
        }
        const UnfinishedWrite& write = *file.Reading.Write;
        ctx.out << "  programmer " << write.Programmer.Text() << ", type "
                << write.Programmer.ProgrammerType << "\n"
                << "  " << OperationName(write.Operation) << " of " << write.Subject << ", begun "
                << write.Time << ", page " << write.Commit.Page << "\n";
    }
    return kExitOk;
}

}  // namespace

int RunJournalCommand(CliContext& ctx, const Args& args) {
    std::string action;
    std::string file;
    CommandLine line("velto journal", PrintJournalHelp);
    line.App().add_option("ACTION", action, "show, apply or discard")->required();
    line.App().add_option("FILE", file, "the journal");
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    const std::filesystem::path folder = FoldersForExecutable(ctx.executable)().SettingsFolder;
    if (action == "show") {
        return Show(ctx, folder);
    }
    if (action != "apply" && action != "discard") {
        ctx.err << "velto journal: ACTION is show, apply or discard, not '" << action << "'\n";
        return kExitUsage;
    }
    if (file.empty()) {
        ctx.err << "velto journal " << action << ": FILE is required (velto journal show)\n";
        return kExitUsage;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        ctx.err << "velto journal " << action << ": no journal " << file << "\n";
        return kExitFailure;
    }
    if (action == "discard") {
        const auto aside = SetJournalAside(file);
        if (aside == std::filesystem::path(file)) {
            ctx.err << "velto journal discard: " << file << " could not be renamed\n";
            return kExitFailure;
        }
        ctx.out << "The journal is no longer acted on; it is kept as " << aside.string() << "\n";
        return kExitOk;
    }
    return RunListCommand(ctx, {"--apply-journal", file, "--yes"});
}

}  // namespace velto::cli
