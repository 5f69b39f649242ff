#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/CliCommand.h"
#include "app/cli/CliJson.h"
#include "app/cli/CliSession.h"
#include "app/cli/CommandLine.h"
#include "app/cli/ProgrammerSession.h"
#include "app/cli/SlotSetup.h"
#include "dataflash/SlotFingerprint.h"
#include "slot/SlotDifference.h"
#include "store/Blanks.h"
#include "window/SlotContents.h"
#include "window/SlotRows.h"

namespace velto::cli {

namespace {

// A check that could not be made is told apart from a slot that differs, as cmp and diff do.
constexpr int kExitCannotCheck = 2;

void PrintCheckHelp(std::ostream& out) {
    out << "Usage: velto check SLOT HEXFILE [--device NAME] [--description TEXT]\n"
           "                   [--devices INIFILE] [--yes] [--json]\n"
           "\n"
           "Rebuild slot SLOT (1-based, as listed) from HEXFILE with the settings stored in the\n"
           "slot (device, options, description, count limit, as 'velto details' reads them) and\n"
           "compare it with the programmer's pages. Prints \"Slot 003 holds exactly p18.hex for\n"
           "PIC18F4550 (fingerprint 1A2B3C4D)\", or the first difference: another device, the\n"
           "description, another file name, an option, code at a program memory address, EEPROM\n"
           "at a data EEPROM address, or a slot longer or shorter than the rebuild.\n"
           "\n"
           "  --device NAME       the device the slot must be for (else the slot's own)\n"
           "  --description TEXT  the description the slot must have (else the slot's own)\n"
           "  --devices INIFILE   use INIFILE instead of the program's DEVICES.INI\n"
           "  --yes               answer Yes to the build's questions (as New would be answered)\n"
           "  --json              print one JSON document instead of the text (see README)\n"
           "  --update-firmware   take the firmware update the programmer asks for\n"
           "  -h, --help          show this help\n"
           "\n"
           "Exit status: 0 the slot holds exactly HEXFILE; 1 it differs; 2 the check could not\n"
           "be made (bad usage, no such slot, an Empty slot, a HEXFILE that cannot be read or\n"
           "built, a programmer that cannot be read).\n";
}

struct CheckRequest {
    int slot = 0;
    std::string hexFile;
    std::optional<std::string> device;
    std::optional<std::string> description;
    std::optional<std::string> devices;
    bool yes = false;
    bool json = false;
    bool updateFirmware = false;
};

struct CheckResult {
    std::string device;
    std::uint32_t heldFingerprint = 0;
    std::optional<std::uint32_t> builtFingerprint;
    std::optional<SlotDifference> difference;
};

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Rebuilds the selected slot and compares it; nothing after a line on stderr when the check
// cannot be made.
std::optional<CheckResult> CompareSlot(CliContext& ctx, MainWindowController& form,
                                       const CheckRequest& request) {
    const std::string command = "velto check";
    if (SelectSlotRow(ctx, form, request.slot, command) == 0) {
        return std::nullopt;
    }
    const SlotEntry& entry = form.State.Entries.Get(request.slot - 1);
    const SlotRowLabels labels = LabelsForSlot(entry, request.slot - 1);
    if (TrimSpaces(labels.Caption) == "Empty") {
        ctx.err << command << ": slot " << request.slot << " is empty\n";
        return std::nullopt;
    }
    const ProgrammerGeometry& geometry = form.Link().Geometry;
    const auto held = ReadSlotContents({form.Link(), form.ProgressWindows(), form.Prompts()},
                                       {entry.StartPage()});
    if (!held) {
        return std::nullopt;
    }
    CheckResult result;
    result.device = TrimPadding(entry.Device());
    result.heldFingerprint = SlotFingerprint(held->front());
    if (request.device && !SameIgnoringCase(*request.device, result.device)) {
        result.difference = SlotDifference{
            SlotDifferenceKind::Device,
            "another device: the slot is for " + result.device + ", not " + *request.device,
            std::nullopt};
        return result;
    }
    if (!form.Slots().ApplySlotDetails(request.slot)) {
        ctx.err << command << ": the settings of slot " << request.slot
                << " cannot be put back on the controls\n";
        return std::nullopt;
    }
    form.SlotOptions().UseHexFile(std::filesystem::absolute(request.hexFile));
    form.SlotOptions().SetDescription(TrimBlanks(request.description.value_or(labels.Caption)));
    SlotBuildResult built = form.Upload().BuildFromWindow(UploadMode::Replace);
    if (built.Outcome != CommandOutcome::Done) {
        ctx.err << command << ": " << request.hexFile << " could not be built for slot "
                << request.slot << "\n";
        return std::nullopt;
    }
    const std::vector<std::uint8_t> rebuilt =
        UsedSlotBytes(built.SlotImage, geometry.ProgrammerType, geometry.PageSize);
    result.builtFingerprint = SlotFingerprint(rebuilt);
    result.difference =
        FirstSlotDifference(held->front(), rebuilt, geometry.ProgrammerType, geometry.PageSize);
    return result;
}

void PrintResult(std::ostream& out, const CheckRequest& request, const CheckResult& result) {
    const std::string slot = "Slot " + SlotNumberText(request.slot);
    const std::string file = std::filesystem::path(request.hexFile).filename().string();
    if (request.json) {
        nlohmann::json difference = nullptr;
        if (result.difference) {
            difference = {
                {"kind", SlotDifferenceKindName(result.difference->Kind)},
                {"text", result.difference->Text},
                {"address", result.difference->Address ? nlohmann::json(*result.difference->Address)
                                                       : nlohmann::json(nullptr)}};
        }
        PrintJson(out, {{"slot", request.slot},
                        {"file", file},
                        {"device", result.device},
                        {"matches", !result.difference},
                        {"fingerprint", FingerprintText(result.heldFingerprint)},
                        {"fileFingerprint", FingerprintJson(result.builtFingerprint)},
                        {"difference", difference}});
        return;
    }
    if (!result.difference) {
        out << slot << " holds exactly " << file << " for " << result.device << " (fingerprint "
            << FingerprintText(result.heldFingerprint) << ")\n";
        return;
    }
    out << slot << " does not hold " << file << " for " << result.device << ": "
        << result.difference->Text << "\n";
    out << "Fingerprints: slot " << FingerprintText(result.heldFingerprint);
    if (result.builtFingerprint) {
        out << ", " << file << " " << FingerprintText(*result.builtFingerprint);
    }
    out << "\n";
}

}  // namespace

int RunCheckCommand(CliContext& ctx, const Args& args) {
    CheckRequest request;
    CommandLine line("velto check", PrintCheckHelp);
    CLI::App& app = line.App();
    app.add_option("SLOT", request.slot, "slot number")->required()->transform(SlotNumberCheck());
    app.add_option("HEXFILE", request.hexFile, "HEX file")->required();
    app.add_option("--device", request.device, "the device the slot must be for");
    app.add_option("--description", request.description, "the description the slot must have");
    app.add_option("--devices", request.devices, "device database");
    app.add_flag("--json", request.json, "a JSON document");
    AddYesFlag(app, request.yes);
    AddUpdateFirmwareFlag(app, request.updateFirmware);
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    if (!InputReadable(ctx, "velto check", request.hexFile) ||
        (request.devices && !InputReadable(ctx, "velto check", *request.devices))) {
        return kExitCannotCheck;
    }
    // Whatever kept the programmer from being opened, the slot could not be checked.
    int unopened = kExitCannotCheck;
    const std::unique_ptr<shared::LinkSelection> selection = OpenLinkSelection(ctx, unopened);
    if (!selection) {
        return kExitCannotCheck;
    }
    try {
        std::optional<std::filesystem::path> deviceFile;
        if (request.devices) {
            deviceFile = *request.devices;
        }
        CliSession session(ctx, selection.get(), request.yes, deviceFile);
        session.AllowFirmwareUpdate(request.updateFirmware);
        if (!session.Read()) {
            return kExitCannotCheck;
        }
        session.Show();
        const auto result = CompareSlot(ctx, session.Controller(), request);
        if (!result) {
            return kExitCannotCheck;
        }
        PrintResult(ctx.out, request, *result);
        return result->difference ? kExitFailure : kExitOk;
    } catch (const std::exception& e) {
        ctx.err << "velto check: " << e.what() << "\n";
        return kExitCannotCheck;
    }
}

}  // namespace velto::cli
