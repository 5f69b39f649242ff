#include <algorithm>
#include <iomanip>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/cli/CliCommand.h"
#include "app/cli/CliJson.h"
#include "app/cli/CliPorts.h"
#include "app/cli/CommandLine.h"
#include "app/cli/ProgrammerSession.h"
#include "app/cli/SlotSetup.h"
#include "app/cli/TerminalProgress.h"
#include "app/cli/TerminalPrompter.h"
#include "app/shared/IspFirmwareUpdater.h"
#include "dataflash/SlotFingerprint.h"
#include "window/ProgrammerUsage.h"
#include "window/SlotContents.h"
#include "window/SlotDetails.h"
#include "window/SlotRows.h"
#include "window/UnitCommands.h"

namespace velto::cli {

namespace {

// The whole-unit commands and what each one needs on its command line.
enum class UnitCommand { List, CopyUnit, LoadUnit, EraseUnit, VerifyUnit };

struct UnitCommandInfo {
    UnitCommand command;
    std::string_view name;
    bool takesFile;
    std::string_view summary;
};

constexpr UnitCommandInfo kUnitCommands[] = {
    {UnitCommand::List, "list", false,
     "Read the programmer and list its slots: description, file name, device, start page,\n"
     "page count, and for a slot with a limit the chips programmed so far / the limit;\n"
     "then how full the programmer is: slots used of its maximum, pages used and free.\n"},
    {UnitCommand::CopyUnit, "copy-unit", true,
     "Read the programmer and save its used slots to FILE (a .prg file in Intel HEX). This\n"
     "reads every page of every used slot and takes minutes (about 8 for a full unit). FILE\n"
     "is replaced only once complete: a copy that fails leaves no file and an earlier FILE\n"
     "untouched. FILE '-' writes standard output; a pipe or FIFO is written into.\n"},
    {UnitCommand::LoadUnit, "load-unit", true,
     "Write a .prg file (any hex format) into the programmer, replacing ALL its programs.\n"
     "The file must come from a programmer of the same type.\n"},
    {UnitCommand::EraseUnit, "erase-unit", false, "Erase the programmer's whole DataFlash.\n"},
    {UnitCommand::VerifyUnit, "verify-unit", true,
     "Read the programmer and compare its DataFlash with FILE (a .prg file in any hex\n"
     "format): every page a load-unit of FILE would write. Names the first slot and page\n"
     "that differ.\n"},
};

void PrintHelp(std::ostream& out, const UnitCommandInfo& info) {
    const bool verifies = info.command == UnitCommand::LoadUnit;
    const bool lists = info.command == UnitCommand::List;
    const bool json = lists || info.command == UnitCommand::VerifyUnit;
    out << "Usage: velto " << info.name << (info.takesFile ? " FILE" : "")
        << (verifies ? " [--no-verify]" : "")
        << (lists ? " [--tsv | --json] [--fingerprints]" : (json ? " [--json]" : ""))
        << " [--yes] [--update-firmware]\n\n"
        << info.summary
        << "\nQuestions are asked on the terminal. Options:\n"
           "  --yes       answer Yes (and OK) to every question, for scripts; a programmer\n"
           "              that does not answer is retried twice, then the command fails\n"
        << (verifies ? kNoVerifyHelp : "")
        << (lists ? "  --tsv       the grid as \"Copy All To Clipboard\" gives it: the title row\n"
                    "              and a row per slot, cells separated by tabs\n"
                    "  --fingerprints  also read each slot's used pages and show its fingerprint\n"
                    "              (CRC-32 of what the slot burns; as 'slot build' prints it)\n"
                  : "")
        << (json ? "  --json      print one JSON document instead of the text (see README)\n" : "")
        << "  --update-firmware  take the firmware update the programmer asks for (--yes\n"
           "              does not); without it the command stops there\n"
        << "  -h, --help  show this help\n"
           "Without a terminal and without --yes every question counts as No.\n\n"
           "Exit status: 0 success; 1 failure, or a question answered No; 2 bad usage.\n";
}

// The command-line tool has no main window: the grid and the layout are what `list` prints.
class CliWindow final : public SlotListView {
  public:
    explicit CliWindow(std::ostream& err) : err_(err) {}
    void SetBusyCursor(bool) override {}
    void ShowSlotList(const SlotDirectory&) override {}
    void ShowSingleSlot(const SlotDirectory&) override {}
    void ConfigureForProgrammerType(std::uint8_t) override {}
    void ShowDemoMode() override { err_ << "Demo Mode - No Programmer\n"; }
    void ClearSlotRows() override {}
    void ShowTitleRowOnly() override {}
    void OnFamilyChanged() override {}
    void CloseMainWindow() override {}

  private:
    std::ostream& err_;
};

// With `fingerprints` (one per slot) a column shows them before the count.
void PrintSlots(std::ostream& out, const SlotDirectory& entries,
                const std::optional<std::vector<std::uint32_t>>& fingerprints) {
    if (entries.EntryCount() == 0) {
        out << "The programmer holds no programs.\n";
        return;
    }
    out << std::left << std::setw(33) << "Description" << std::setw(21) << "Filename"
        << std::setw(13) << "Device" << std::right << std::setw(6) << "Start" << std::setw(7)
        << "Pages" << (fingerprints ? "  Fingerprint" : "") << "  Count"
        << "\n";
    for (std::int32_t i = 0; i < entries.EntryCount(); ++i) {
        const SlotEntry& e = entries.Get(i);
        out << std::left << std::setw(33) << TrimPadding(e.Description()) << std::setw(21)
            << TrimPadding(e.Filename()) << std::setw(13) << TrimPadding(e.Device()) << std::right
            << std::setw(6) << e.StartPage() << std::setw(7) << e.PageCount();
        // Chips programmed so far against the slot's limit, when it has one.
        const SlotDetails details = DecodeSlotDetails(e);
        if (fingerprints) {
            out << "  " << FingerprintText((*fingerprints)[static_cast<std::size_t>(i)])
                << (details.CountLimit ? "   " : "");
        }
        if (details.CountLimit) {
            out << "  " << details.CurrentCount << "/" << *details.CountLimit;
        }
        out << "\n";
    }
}

nlohmann::json ListJson(const SlotDirectory& entries, const ProgrammerGeometry& geometry,
                        const std::optional<std::vector<std::uint32_t>>& fingerprints) {
    nlohmann::json slots = nlohmann::json::array();
    for (std::int32_t i = 0; i < entries.EntryCount(); ++i) {
        nlohmann::json slot = SlotJson(entries.Get(i), i);
        slot["fingerprint"] = FingerprintJson(
            fingerprints ? std::optional((*fingerprints)[static_cast<std::size_t>(i)])
                         : std::nullopt);
        slots.push_back(std::move(slot));
    }
    return {{"programmerType", geometry.ProgrammerType},
            {"slots", std::move(slots)},
            {"usage", UsageJson(UsageOf(entries, geometry))}};
}

nlohmann::json VerifyUnitJson(const std::string& file, const ProgrammerGeometry& geometry,
                              const std::optional<std::int32_t>& differs) {
    nlohmann::json page = nullptr;
    nlohmann::json slot = nullptr;
    if (differs) {
        page = *differs;
        // The slot positions of the slot-list programmers; the one-program ones have one.
        const std::int32_t pagesPerSlot =
            geometry.ProgrammerType >= 2 && geometry.PageSize > 0
                ? std::max(geometry.SlotBlockSize / geometry.PageSize, 1)
                : 0;
        slot = pagesPerSlot > 0 ? *differs / pagesPerSlot + 1 : 1;
    }
    return {{"file", file}, {"matches", !differs}, {"firstDifferentPage", page}, {"slot", slot}};
}

int RunUnit(CliContext& ctx, const Args& args, const UnitCommandInfo& info) {
    bool yes = false;
    std::optional<std::string> file;
    CommandLine line("velto " + std::string(info.name),
                     [&info](std::ostream& out) { PrintHelp(out, info); });
    AddYesFlag(line.App(), yes);
    bool updateFirmware = false;
    AddUpdateFirmwareFlag(line.App(), updateFirmware);
    bool verify = true;
    bool tsv = false;
    bool json = false;
    bool withFingerprints = false;
    std::optional<std::string> applyJournal;
    if (info.command == UnitCommand::List) {
        line.App().add_option("--apply-journal", applyJournal,
                              "the journal of an interrupted write to repair here");
        line.App().add_flag("--tsv", tsv, "the grid's clipboard text");
        line.App().add_flag("--fingerprints", withFingerprints, "read each slot's fingerprint");
    }
    if (info.command == UnitCommand::List || info.command == UnitCommand::VerifyUnit) {
        line.App().add_flag("--json", json, "a JSON document");
    }
    if (info.command == UnitCommand::LoadUnit) {
        AddVerifyFlags(line.App(), verify);
    }
    if (info.takesFile) {
        line.App().add_option("FILE", file, "the whole-unit file")->required();
    }
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    // The file a command reads is checked before the programmer is read and anything asked.
    const bool readsFile =
        info.command == UnitCommand::LoadUnit || info.command == UnitCommand::VerifyUnit;
    if (readsFile && !InputReadable(ctx, "velto " + std::string(info.name), *file)) {
        return kExitFailure;
    }

    int refused = kExitFailure;
    const std::unique_ptr<shared::LinkSelection> selection = OpenLinkSelection(
        ctx, refused,
        info.command == UnitCommand::EraseUnit ? ProgrammerPresence::BeforeQuestions
                                               : ProgrammerPresence::TheCommandTells);
    if (!selection) {
        return refused;
    }
    TerminalPrompter terminal(ctx.in, ctx.err, ctx.interactive, yes);
    terminal.SetFirmwareUpdateAllowed(updateFirmware);
    CommandPrompter prompter(terminal, file, yes);
    ProgrammerLink link(selection->GetBridge(), selection->GetClock(), prompter);
    link.StopRequested = ctx.stopRequested;
    link.ChosenProgrammer = selection->Programmer();
    LoaderState state;
    CliWindow window(ctx.err);
    TerminalProgressFactory progress(ctx.err, selection->GetClock(), ctx.errIsTerminal, ctx.quiet);
    TerminalTypeDialog typeDialog(ctx.in, ctx.err, ctx.interactive);
    shared::IspFirmwareUpdater updater(selection->GetBridge(), selection->GetClock(), prompter);
    const FolderRule folders = FoldersForExecutable(ctx.executable);
    UnitCommands commands(
        ContentsPorts{link, state, prompter, window, progress, typeDialog, updater, folders});
    state.VerifyWrites = verify;
    // A programmer that cannot be told apart from a journal's is never guessed at: the journal
    // stays, and the message names the command that applies it.
    state.AskAboutIdenticalProgrammers = false;
    state.ConfirmedJournal = applyJournal;

    int status = kExitFailure;
    try {
        switch (info.command) {
            case UnitCommand::List: {
                const ReadOutcome read = commands.Read();
                if (read.State != ReadState::Normal) {
                    break;
                }
                std::optional<std::vector<std::uint32_t>> fingerprints;
                if (withFingerprints) {
                    std::vector<std::int32_t> starts;
                    for (std::int32_t i = 0; i < state.Entries.EntryCount(); ++i) {
                        starts.push_back(state.Entries.Get(i).StartPage());
                    }
                    fingerprints = ReadSlotFingerprints({link, progress, prompter}, starts);
                    if (!fingerprints) {
                        break;
                    }
                }
                if (json) {
                    PrintJson(ctx.out, ListJson(state.Entries, link.Geometry, fingerprints));
                } else if (tsv) {
                    ctx.out << SlotRowsAsTsv(state.Entries) << "\n";
                } else {
                    PrintSlots(ctx.out, state.Entries, fingerprints);
                    ctx.out << UsageSummaryText(UsageOf(state.Entries, link.Geometry)) << "\n";
                }
                status = kExitOk;
                break;
            }
            case UnitCommand::CopyUnit:
                if (commands.Read().State != ReadState::Quit) {
                    status = ExitFor(commands.CopyUnit());
                }
                break;
            case UnitCommand::LoadUnit: {
                const ReadOutcome read = commands.ReadAndLoadUnit(*file);
                if (read.State == ReadState::Unattended) {
                    status = ExitFor(read.Load);
                }
                break;
            }
            case UnitCommand::VerifyUnit:
                if (commands.Read().State == ReadState::Normal) {
                    std::optional<std::int32_t> differs;
                    const CommandOutcome outcome = commands.VerifyUnit(*file, &differs);
                    status = ExitFor(outcome);
                    if (json && (outcome == CommandOutcome::Done || differs)) {
                        PrintJson(ctx.out, VerifyUnitJson(*file, link.Geometry, differs));
                    }
                }
                break;
            case UnitCommand::EraseUnit: {
                const LoaderFolders chosen = folders();
                link.ProgramFolder = chosen.ProgramFolder;
                link.SettingsFolder = chosen.SettingsFolder;
                status = ExitFor(commands.EraseUnit());
                break;
            }
        }
    } catch (const std::exception& e) {
        ctx.err << TerminalText(std::string("Application access Error -") + e.what()) << "\n";
        status = kExitFailure;
    }
    // No link stays open when the tool ends.
    if (link.Connected) {
        link.DisconnectUsb();
    }
    return status;
}

int RunNamed(CliContext& ctx, const Args& args, UnitCommand command) {
    const auto* info =
        std::find_if(std::begin(kUnitCommands), std::end(kUnitCommands),
                     [command](const UnitCommandInfo& i) { return i.command == command; });
    return RunUnit(ctx, args, *info);
}

}  // namespace

int RunListCommand(CliContext& ctx, const Args& args) {
    return RunNamed(ctx, args, UnitCommand::List);
}

int RunCopyUnitCommand(CliContext& ctx, const Args& args) {
    return RunNamed(ctx, args, UnitCommand::CopyUnit);
}

int RunLoadUnitCommand(CliContext& ctx, const Args& args) {
    return RunNamed(ctx, args, UnitCommand::LoadUnit);
}

int RunEraseUnitCommand(CliContext& ctx, const Args& args) {
    return RunNamed(ctx, args, UnitCommand::EraseUnit);
}

int RunVerifyUnitCommand(CliContext& ctx, const Args& args) {
    return RunNamed(ctx, args, UnitCommand::VerifyUnit);
}

}  // namespace velto::cli
