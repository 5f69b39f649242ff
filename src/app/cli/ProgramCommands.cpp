#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/cli/CliCommand.h"
#include "app/cli/CliJson.h"
#include "app/cli/CliSession.h"
#include "app/cli/CommandLine.h"
#include "app/cli/ProgrammerSession.h"
#include "app/cli/SlotSetup.h"
#include "dataflash/SlotEntry.h"
#include "dataflash/SlotFingerprint.h"
#include "ports/CommandOutcome.h"
#include "window/ProfileCommands.h"
#include "window/SlotContents.h"
#include "window/SlotDetails.h"
#include "window/SlotRows.h"

namespace velto::cli {

namespace {

constexpr const char* kQuestionsHelp =
    "Questions are asked on the terminal; --yes answers Yes to every one. Without a terminal\n"
    "and without --yes every question counts as No, and a No writes nothing.\n";
constexpr const char* kExitHelp =
    "\nExit status: 0 success; 1 failure or a question answered No; 2 bad usage or an\n"
    "unknown device or family.\n";

void PrintNewHelp(std::ostream& out) {
    out << "Usage: velto new HEXFILE --device NAME --description TEXT [options]\n\n"
           "Build a slot from HEXFILE for the device and put it behind the programmer's last\n"
           "slot, as the window's New button does.\n\n";
    PrintSlotOptionsHelp(out);
    out << kNoVerifyHelp << kUpdateFirmwareHelp
        << "  -h, --help                  show this help\n\n"
        << kQuestionsHelp << kExitHelp;
}

void PrintReplaceHelp(std::ostream& out) {
    out << "Usage: velto replace SLOT HEXFILE --device NAME --description TEXT [options]\n\n"
           "Build a slot from HEXFILE and write it over slot SLOT (1-based, as listed), in its\n"
           "pages, as the window's Replace button does.\n\n";
    PrintSlotOptionsHelp(out);
    out << kNoVerifyHelp << kUpdateFirmwareHelp
        << "  -h, --help                  show this help\n\n"
        << kQuestionsHelp << kExitHelp;
}

void PrintDeleteHelp(std::ostream& out) {
    out << "Usage: velto delete SLOT [--yes] [--no-verify]\n\n"
           "Empty slot SLOT (1-based, as listed): it keeps its pages and number, so the slots\n"
           "after it keep theirs.\n\n"
        << kNoVerifyHelp << "  --yes                       answer Yes to the question\n"
        << kUpdateFirmwareHelp << "  -h, --help                  show this help\n\n"
        << kQuestionsHelp << "\nExit status: 0 success; 1 failure or No; 2 bad usage.\n";
}

void PrintFindHelp(std::ostream& out) {
    out << "Usage: velto find TEXT [--whole-word] [--match-case] [--json]\n\n"
           "Read the programmer and list each slot whose file name or description holds TEXT,\n"
           "in order: slot number, description and file name.\n\n"
           "  --whole-word   the field must be TEXT (trailing blanks aside)\n"
           "  --match-case   letter case counts\n"
           "  --json         print one JSON document instead of the text (see README)\n"
           "  --update-firmware  take the firmware update the programmer asks for\n"
           "  -h, --help     show this help\n\n"
           "Exit status: 0 found; 1 \"TEXT Not Found\" or a failure; 2 bad usage.\n";
}

void PrintDetailsHelp(std::ostream& out) {
    out << "Usage: velto details SLOT [--devices INIFILE] [--save-profile FILE.prj] [--json]\n\n"
           "Read the programmer and print the settings that Show Slot Details gives for slot\n"
           "SLOT: family, device, every option, count limit and current count, LED repeat and\n"
           "file name, then the slot's fingerprint (read from its used pages). With\n"
           "--save-profile they are also saved as a profile, from which 'velto new --profile'\n"
           "rebuilds the slot.\n\n"
           "  --devices INIFILE       use INIFILE instead of the program's DEVICES.INI\n"
           "  --save-profile FILE.prj save the slot's settings as a profile\n"
           "  --json                  print one JSON document instead of the text (see README)\n"
           "  --update-firmware       take the firmware update the programmer asks for\n"
           "  -h, --help              show this help\n\n"
           "Exit status: 0 success, 1 failure, 2 bad usage.\n";
}

void PrintProfileHelp(std::ostream& out) {
    out << "Usage: velto profile show FILE.prj\n\n"
           "Print a profile's values in the order they are saved, with the defaults a load\n"
           "uses for missing keys.\n\n"
           "Exit status: 0 success, 1 failure, 2 bad usage.\n";
}

// The programmer's list as the commands print it after a change.
void PrintEntry(std::ostream& out, const SlotEntry& entry) {
    out << TrimPadding(entry.Description()) << "  " << TrimPadding(entry.Filename()) << "  "
        << TrimPadding(entry.Device()) << "  (pages " << entry.StartPage() << ".."
        << entry.StartPage() + entry.PageCount() - 1 << ")\n";
}

// Reads the programmer as the window does (the settings file then in the controls) and runs
// `work` on the window core; the exit status, with any failure on stderr.
int OnProgrammer(CliContext& ctx, const std::string& command, bool yes, bool updateFirmware,
                 const std::optional<std::string>& devices,
                 const std::function<int(MainWindowController&)>& work) {
    int refused = kExitFailure;
    const std::unique_ptr<shared::LinkSelection> selection = OpenLinkSelection(ctx, refused);
    if (!selection) {
        return refused;
    }
    try {
        std::optional<std::filesystem::path> deviceFile;
        if (devices) {
            deviceFile = *devices;
        }
        CliSession session(ctx, selection.get(), yes, deviceFile);
        session.AllowFirmwareUpdate(updateFirmware);
        if (!session.Read()) {
            return kExitFailure;
        }
        session.Show();
        return work(session.Controller());
    } catch (const std::exception& e) {
        ctx.err << command << ": " << e.what() << "\n";
        return kExitFailure;
    }
}

enum class Upload { New, Replace };

int RunUpload(CliContext& ctx, const Args& args, Upload kind) {
    const bool replace = kind == Upload::Replace;
    const std::string command = replace ? "velto replace" : "velto new";
    SlotSource source;
    SlotOptionFlags flags;
    int slot = 0;
    bool yes = false;
    bool verify = true;
    std::optional<std::string> devices;
    CommandLine line(command, replace ? PrintReplaceHelp : PrintNewHelp);
    CLI::App& app = line.App();
    if (replace) {
        app.add_option("SLOT", slot, "slot number")->required()->transform(SlotNumberCheck());
    }
    app.add_option("HEXFILE", source.hexFile, "HEX file")->required();
    app.add_option("--devices", devices, "device database");
    AddVerifyFlags(app, verify);
    AddYesFlag(app, yes);
    bool updateFirmware = false;
    AddUpdateFirmwareFlag(app, updateFirmware);
    AddSlotOptions(app, source, flags);
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    if (const auto status = CheckSlotSource(ctx, command, source, devices)) {
        return *status;
    }
    return OnProgrammer(
        ctx, command, yes, updateFirmware, devices, [&](MainWindowController& form) {
            if (replace && SelectSlotRow(ctx, form, slot, command) == 0) {
                return kExitFailure;
            }
            if (const int status = SetUpSlot(ctx, form, source, flags, command)) {
                return status;
            }
            form.State.VerifyWrites = verify;
            const CommandOutcome outcome =
                replace ? form.Upload().ReplaceSlot() : form.Upload().NewSlot();
            if (outcome != CommandOutcome::Done) {
                return kExitFailure;
            }
            const SlotDirectory& entries = form.State.Entries;
            PrintEntry(ctx.out, entries.Get(replace ? slot - 1 : entries.EntryCount() - 1));
            return kExitOk;
        });
}

}  // namespace

int RunNewCommand(CliContext& ctx, const Args& args) {
    return RunUpload(ctx, args, Upload::New);
}

int RunReplaceCommand(CliContext& ctx, const Args& args) {
    return RunUpload(ctx, args, Upload::Replace);
}

int RunDeleteCommand(CliContext& ctx, const Args& args) {
    int slot = 0;
    bool yes = false;
    bool verify = true;
    CommandLine line("velto delete", PrintDeleteHelp);
    line.App().add_option("SLOT", slot, "slot number")->required()->transform(SlotNumberCheck());
    AddVerifyFlags(line.App(), verify);
    AddYesFlag(line.App(), yes);
    bool updateFirmware = false;
    AddUpdateFirmwareFlag(line.App(), updateFirmware);
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    return OnProgrammer(ctx, "velto delete", yes, updateFirmware, std::nullopt,
                        [&](MainWindowController& form) {
                            if (SelectSlotRow(ctx, form, slot, "velto delete") == 0) {
                                return kExitFailure;
                            }
                            form.State.VerifyWrites = verify;
                            if (!form.Slots().DeleteSelectedSlot()) {
                                return kExitFailure;
                            }
                            PrintEntry(ctx.out, form.State.Entries.Get(slot - 1));
                            return kExitOk;
                        });
}

int RunFindCommand(CliContext& ctx, const Args& args) {
    std::string text;
    bool wholeWord = false;
    bool matchCase = false;
    CommandLine line("velto find", PrintFindHelp);
    line.App().add_option("TEXT", text, "text to find")->required();
    line.App().add_flag("--whole-word", wholeWord, "whole word");
    line.App().add_flag("--match-case", matchCase, "match case");
    bool json = false;
    line.App().add_flag("--json", json, "a JSON document");
    bool updateFirmware = false;
    AddUpdateFirmwareFlag(line.App(), updateFirmware);
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    int refused = kExitFailure;
    const std::unique_ptr<shared::LinkSelection> selection = OpenLinkSelection(ctx, refused);
    if (!selection) {
        return refused;
    }
    CliSession session(ctx, selection.get(), false);
    session.AllowFirmwareUpdate(updateFirmware);
    if (!session.Read()) {
        return kExitFailure;
    }
    // Each Find Next of the dialog, to the end of the list.
    const SlotDirectory& entries = session.Controller().State.Entries;
    int found = 0;
    nlohmann::json matches = nlohmann::json::array();
    for (std::int32_t i = 0; i < entries.EntryCount(); ++i) {
        const SlotEntry& entry = entries.Get(i);
        if (EntryMatchesFind(entry, text, matchCase, wholeWord)) {
            ++found;
            if (json) {
                matches.push_back(SlotJson(entry, i));
            } else {
                ctx.out << TrimPadding(entry.Description()) << "\t" << TrimPadding(entry.Filename())
                        << "\n";
            }
        }
    }
    if (json) {
        PrintJson(ctx.out, {{"text", text}, {"matches", std::move(matches)}});
    }
    if (found == 0) {
        ctx.err << text << " Not Found\n";
        return kExitFailure;
    }
    return kExitOk;
}

namespace {

// Where `details --save-profile` writes: the file named, with ".prj" added when it has no
// extension; a folder gets a profile named after the slot's HEX file inside it (it used to get
// a file named after the folder beside it).
std::filesystem::path DetailsProfilePath(const std::string& given, const SlotEntry& entry,
                                         int slot) {
    const std::filesystem::path named = std::filesystem::absolute(given);
    std::error_code error;
    if (!std::filesystem::is_directory(named, error)) {
        return WithProfileExtension(named);
    }
    std::string stem = std::filesystem::path(TrimPadding(entry.Filename())).stem().string();
    if (stem.empty()) {
        stem = "slot";
        stem += SlotNumberText(slot);
    }
    return named / (stem + ".prj");
}

}  // namespace

int RunDetailsCommand(CliContext& ctx, const Args& args) {
    int slot = 0;
    std::optional<std::string> devices;
    std::optional<std::string> profile;
    CommandLine line("velto details", PrintDetailsHelp);
    line.App().add_option("SLOT", slot, "slot number")->required()->transform(SlotNumberCheck());
    line.App().add_option("--devices", devices, "device database");
    line.App().add_option("--save-profile", profile, "profile to write");
    bool json = false;
    line.App().add_flag("--json", json, "a JSON document");
    bool updateFirmware = false;
    AddUpdateFirmwareFlag(line.App(), updateFirmware);
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    if (devices && !InputReadable(ctx, "velto details", *devices)) {
        return kExitFailure;
    }
    return OnProgrammer(
        ctx, "velto details", false, updateFirmware, devices, [&](MainWindowController& form) {
            if (SelectSlotRow(ctx, form, slot, "velto details") == 0) {
                return kExitFailure;
            }
            const SlotEntry& entry = form.State.Entries.Get(slot - 1);
            if (TrimPadding(entry.Description()) == "Empty") {
                ctx.err << "velto details: slot " << slot << " is empty\n";
                return kExitFailure;
            }
            const auto fingerprints = ReadSlotFingerprints(
                {form.Link(), form.ProgressWindows(), form.Prompts()}, {entry.StartPage()});
            if (!fingerprints) {
                return kExitFailure;
            }
            const SlotDetails details = DecodeSlotDetails(entry);
            nlohmann::json document;
            if (json) {
                document = SlotJson(entry, slot - 1);
                document["fingerprint"] = FingerprintJson(fingerprints->front());
                document["settings"] = DetailsJson(details);
                document["profile"] = nullptr;
            } else {
                for (const std::string& text : SlotDetailsLines(details)) {
                    ctx.out << text << "\n";
                }
                ctx.out << "Fingerprint: " << FingerprintText(fingerprints->front()) << "\n";
            }
            if (profile) {
                if (!form.Slots().ApplySlotDetails(slot)) {
                    return kExitFailure;
                }
                // The profile names the slot's file in the folder of the profile.
                const std::filesystem::path path = DetailsProfilePath(*profile, entry, slot);
                form.SlotOptions().UseHexFile(path.parent_path() / "" /
                                              TrimPadding(entry.Filename()));
                form.Profiles().SaveProfileTo(path);
                if (json) {
                    document["profile"] = path.string();
                } else {
                    ctx.out << "Profile saved: " << path.string() << "\n";
                }
            }
            if (json) {
                PrintJson(ctx.out, document);
            }
            return kExitOk;
        });
}

int RunProfileCommand(CliContext& ctx, const Args& args) {
    std::string file;
    CommandLine line("velto profile show", PrintProfileHelp);
    line.App().add_option("FILE.prj", file, "profile")->required();
    if (args.empty() || args[0] != "show") {
        if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
            PrintProfileHelp(ctx.out);
            return kExitOk;
        }
        ctx.err << "velto profile: give 'show FILE.prj'. Run 'velto profile --help'.\n";
        return kExitUsage;
    }
    if (const auto status = line.Parse(ctx, Args(args.begin() + 1, args.end()))) {
        return *status;
    }
    if (!InputReadable(ctx, "velto profile show", file)) {
        return kExitFailure;
    }
    try {
        for (const std::string& text : ProfileTextLines(file)) {
            ctx.out << text << "\n";
        }
        return kExitOk;
    } catch (const std::exception& e) {
        ctx.err << "velto profile show: " << e.what() << "\n";
        return kExitFailure;
    }
}

}  // namespace velto::cli
