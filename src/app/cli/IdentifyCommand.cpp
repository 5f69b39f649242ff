#include <cstdio>
#include <ostream>
#include <string>

#include "app/cli/CliCommand.h"
#include "app/cli/CliJson.h"
#include "app/cli/CommandLine.h"
#include "app/cli/ProgrammerSession.h"
#include "ports/ProgrammerTypeDialog.h"

namespace velto::cli {

namespace {

void PrintIdentifyHelp(std::ostream& out) {
    out << "Usage: velto identify [--json]\n"
           "\n"
           "Connects to the programmer, identifies it and prints its type, DataFlash geometry\n"
           "and firmware version, then disconnects. The expected firmware version comes from\n"
           "progsetting.ini in the program folder.\n"
           "\n"
           "  --json      print one JSON document instead of the text (see README)\n";
}

std::string HexByte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

void PrintGeometry(std::ostream& out, const ProgrammerGeometry& g) {
    out << "Programmer type:  " << static_cast<int>(g.ProgrammerType);
    if (g.ProgrammerType < kProgrammerTypeItems.size()) {
        out << " (" << kProgrammerTypeItems[g.ProgrammerType] << ")";
    }
    out << "\n"
        << "Programmer:       " << g.Caption << "\n"
        << "DataFlash size:   " << g.DataFlashSize << " bytes\n"
        << "Page size:        " << g.PageSize << " bytes\n"
        << "Slots:            " << g.MaxSlots << " (slot block " << g.SlotBlockSize << " bytes)\n"
        << "Firmware version: expected " << HexByte(g.ExpectedFirmwareVersion) << ", reported "
        << (g.ReportedFirmwareVersion ? HexByte(*g.ReportedFirmwareVersion) : std::string("none"))
        << "\n";
    if (g.ReportedHardwareVersion) {
        out << "Hardware version: " << HexByte(*g.ReportedHardwareVersion) << "\n";
    }
}

}  // namespace

int RunIdentifyCommand(CliContext& ctx, const Args& args) {
    CommandLine line("velto identify", PrintIdentifyHelp);
    bool json = false;
    line.App().add_flag("--json", json, "a JSON document");
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }

    int refused = kExitFailure;
    const std::unique_ptr<shared::LinkSelection> link = OpenLinkSelection(ctx, refused);
    if (!link) {
        return refused;
    }
    ProgrammerSession programmer(ctx, *link, false);
    ProgrammerLink& prog = programmer.prog;

    try {
        prog.IdentifyProgrammer();
    } catch (const std::exception& e) {
        prog.DisconnectUsb();
        ctx.err << "velto: " << TerminalText(e.what()) << "\n";
        return kExitFailure;
    }
    if (json) {
        PrintJson(ctx.out, ProgrammerJson(prog.Geometry));
    } else {
        PrintGeometry(ctx.out, prog.Geometry);
    }
    prog.DisconnectUsb();
    return kExitOk;
}

}  // namespace velto::cli
