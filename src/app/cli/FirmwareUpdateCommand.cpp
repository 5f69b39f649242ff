#include "app/cli/FirmwareUpdateCommand.h"

#include "app/cli/CommandLine.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/cli/CommandLine.h"
#include "app/cli/ProgrammerSession.h"
#include "app/cli/TerminalProgress.h"
#include "app/shared/IspFirmwareUpdater.h"
#include "firmware/ControllerFlasher.h"
#include "firmware/FirmwareUpdateRun.h"
#include "sim/SimBridge.h"
#include "store/ProgramFiles.h"

namespace velto::cli {

namespace {

// Why the update runs when the programmer itself does not ask for it: the user asked.
constexpr const char* kRequested = "Programmer Firmware update Requested";

void PrintHelp(std::ostream& out) {
    out << "Usage: velto firmware update [FILE.upd] [--yes]\n"
           "\n"
           "Programs the programmer's controller with new firmware. The programmer is\n"
           "identified first; then the question that Read asks when a programmer needs new\n"
           "firmware is asked (OK runs the update, Cancel stops), also when the programmer\n"
           "could not be identified, so a failed update can be tried again. The controller\n"
           "is erased, programmed and read back; afterwards the programmer is identified\n"
           "again.\n"
           "\n"
           "FILE.upd defaults to the file progsetting.ini names for the programmer\n"
           "(FirmwareZRM, or FirmwareZRMSuper for the portable programmer). Either way its\n"
           "version must be the one progsetting.ini expects. A damaged file, one of the wrong\n"
           "version or a missing one fails before anything is erased.\n"
           "\n"
           "  --yes       answer OK to the question, for scripts\n"
           "  -h, --help  show this help\n"
           "Without a terminal and without --yes the question counts as Cancel.\n"
           "\n"
           "Exit status: 0 updated; 1 failure, or the question answered Cancel; 2 bad usage.\n";
}

std::string HexByte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

}  // namespace

void PlaceSimulatorVersionMarker(MemoryImage& image, std::uint8_t version) {
    std::uint32_t address = sim::kFirmwareMarkerAddress;
    for (const char c : sim::kFirmwareMarker) {
        image.SetValue(address++, static_cast<std::uint8_t>(c));
    }
    image.SetValue(address, version);
}

int RunFirmwareUpdateCommand(CliContext& ctx, const Args& args) {
    bool yes = false;
    std::optional<std::filesystem::path> file;
    std::optional<std::string> fileText;
    CommandLine line("velto firmware update", PrintHelp);
    AddYesFlag(line.App(), yes);
    line.App().add_option("FILE.upd", fileText, "the firmware file");
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    if (fileText) {
        file = std::filesystem::absolute(*fileText);
    }

    int refused = kExitFailure;
    const std::unique_ptr<shared::LinkSelection> selection =
        OpenLinkSelection(ctx, refused, ProgrammerPresence::BeforeQuestions);
    if (!selection) {
        return refused;
    }
    ProgrammerSession programmer(ctx, *selection, yes);
    TerminalPrompter& prompter = programmer.prompter;
    ProgrammerLink& link = programmer.prog;

    // Identification names the firmware file and version for the programmer it finds. A
    // programmer whose firmware is broken (an update that failed its verify leaves the
    // controller erased) may not identify at all; the update is what mends it, so the question
    // is asked all the same, as with Force Update. The update finds the controller by its
    // signature and the file from FILE or progsetting.ini.
    std::string reason = kRequested;
    try {
        link.IdentifyProgrammer();
    } catch (const FirmwareUpdateNeeded& e) {
        reason = e.what();
    } catch (const ProgrammerError& e) {
        ctx.err << "velto: " << TerminalText(e.what()) << "\n";
    }
    link.DisconnectUsb();

    const ProgrammerGeometry& g = link.Geometry;
    // The question names the file the update will program: FILE, else the one for the
    // controller's signature, which identification cannot always tell.
    ControllerFlasher probe(selection->GetBridge(), selection->GetClock(), prompter);
    probe.ProgramFolder = link.ProgramFolder;
    probe.SettingsFolder = link.SettingsFolder;
    probe.ChosenProgrammer = link.ChosenProgrammer;
    if (file) {
        probe.FirmwareFileOverride = *file;
    }
    const std::filesystem::path firmwareFile =
        probe.FirmwareFileFor(ResolveFirmwareFile(link.ProgramFolder, g.FirmwareFileName));
    const std::string question = reason + "\r" + "Version:" + g.SoftwareVersionText + "\r" +
                                 "Firmware:" + firmwareFile.string() + "\r" +
                                 "Click Cancel to Exit and check battery or OK to do Update";
    if (prompter.Ask(MsgKind::Information, "", question, MsgButtons::OkCancel, MsgResult::Ok) !=
        MsgResult::Ok) {
        return kExitFailure;
    }

    int result = 1;
    {
        TerminalProgressFactory views(ctx.err, selection->GetClock(), ctx.errIsTerminal, ctx.quiet);
        const std::unique_ptr<ProgressView> view = views.OpenProgressView();
        FirmwareUpdateRun window(selection->GetBridge(), selection->GetClock(), prompter, *view);
        window.ProgramFolder = link.ProgramFolder;
        window.SettingsFolder = link.SettingsFolder;
        window.FirmwareFileName = g.FirmwareFileName;
        window.FirmwareFileOverride = firmwareFile;
        window.ChosenProgrammer = link.ChosenProgrammer;
        window.Report = [&link, &prompter](const FirmwareUpdateReport& report) {
            shared::LogFirmwareUpdate(link.SettingsFolder, report, prompter);
        };
        result = window.Run();
        view->Close();
    }
    if (result != 0) {
        return kExitFailure;
    }

    // The programmer now runs its new firmware: prove it answers as expected.
    int status = kExitOk;
    try {
        link.IdentifyProgrammer();
        ctx.out << "Programmer firmware updated: version "
                << HexByte(g.ReportedFirmwareVersion.value_or(g.ExpectedFirmwareVersion)) << "\n";
    } catch (const FirmwareUpdateNeeded&) {
        ctx.err << "velto: Still No Communication - Closing. Check battery\n";
        status = kExitFailure;
    } catch (const ProgrammerError& e) {
        ctx.err << "velto: " << TerminalText(e.what()) << "\n";
        status = kExitFailure;
    }
    link.DisconnectUsb();
    return status;
}

}  // namespace velto::cli
