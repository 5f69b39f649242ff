#include <iomanip>
#include <optional>
#include <ostream>
#include <string>

#include "app/cli/CliCommand.h"
#include "app/cli/CommandLine.h"
#include "window/LoaderState.h"
#include "window/WriteLog.h"
#include "window/WriteLogTable.h"

namespace velto::cli {

namespace {

void PrintLogHelp(std::ostream& out) {
    out << "Usage: velto log [--since DATE] [--programmer SERIAL] [--json]\n"
           "\n"
           "Prints the write log: one line for every command that changed a programmer (New,\n"
           "Replace, Delete, Load Lots, Load Unit, Erase Unit, a firmware update, the repair of\n"
           "an interrupted write), in the window or by velto, oldest first.\n"
           "\n"
           "  --since DATE          only what was logged from DATE on: YYYY-MM-DD (UTC) or an\n"
           "                        ISO 8601 time such as 2026-12-13T10:00:00Z\n"
           "  --programmer SERIAL   only the programmer with this bridge serial\n"
           "  --json                the stored records, one JSON object per line\n"
           "  -h, --help            show this help\n"
           "\n"
           "Damaged lines are skipped with a warning on stderr.\n"
           "Exit status: 0 printed (also when nothing is logged yet); 2 bad usage.\n";
}

void PrintTable(std::ostream& out, const std::vector<nlohmann::ordered_json>& records) {
    const std::vector<WriteLogColumn>& columns = WriteLogColumns();
    const auto printRow = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string cell = CutCell(cells[i], columns[i].Width);
            line += cell;
            if (i + 1 < columns.size()) {
                line += std::string(columns[i].Width - cell.size() + 2, ' ');
            }
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out << line << "\n";
    };
    std::vector<std::string> titles;
    for (const WriteLogColumn& column : columns) {
        titles.emplace_back(column.Title);
    }
    printRow(titles);
    for (const auto& record : records) {
        printRow(WriteLogRow(record));
    }
}

}  // namespace

int RunLogCommand(CliContext& ctx, const Args& args) {
    std::optional<std::string> since;
    WriteLogFilter filter;
    bool json = false;
    CommandLine line("velto log", PrintLogHelp);
    line.App().add_option("--since", since, "only records from DATE on");
    line.App().add_option("--programmer", filter.Serial, "only this programmer");
    line.App().add_flag("--json", json, "JSON Lines");
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    // The tool takes --programmer for every command before the command sees it; for the log
    // it names whose records to show.
    if (filter.Serial.empty()) {
        filter.Serial = ctx.programmer;
    }
    if (since) {
        filter.Since = ParseLogTime(*since);
        if (!filter.Since) {
            ctx.err << "velto log: --since: '" << *since
                    << "' is no date (YYYY-MM-DD) or ISO 8601 time\n";
            return kExitUsage;
        }
    }

    const std::filesystem::path folder = FoldersForExecutable(ctx.executable)().SettingsFolder;
    const WriteLogContents contents = ReadWriteLog(folder, filter);
    for (const std::string& warning : contents.Warnings) {
        ctx.err << "velto log: " << warning << "\n";
    }
    if (!contents.Exists) {
        // JSON Lines output stays parseable: the note goes beside it.
        (json ? ctx.err : ctx.out)
            << kNothingLogged << " (" << WriteLogPath(folder).string() << ")\n";
        return kExitOk;
    }
    if (json) {
        for (const auto& record : contents.Records) {
            ctx.out << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                    << "\n";
        }
        return kExitOk;
    }
    PrintTable(ctx.out, contents.Records);
    return kExitOk;
}

}  // namespace velto::cli
