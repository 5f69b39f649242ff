#include <cstdio>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "app/cli/CommandLine.h"
#include "app/cli/ProgrammerSession.h"
#include "app/cli/ProgrammerSurvey.h"
#include "app/cli/TerminalPrompter.h"
#include "ports/ProgrammerTypeDialog.h"

namespace velto::cli {

namespace {

void PrintProgrammersHelp(std::ostream& out) {
    out << "Usage: velto programmers [--json]\n"
           "\n"
           "Lists every programmer's USB bridge connected to this PC (channel A of an FT2232,\n"
           "\"Dual RS232 A\") with its serial number, description and USB location (bus and\n"
           "ports, as in 1-4.2), then identifies each in turn: programmer type and firmware\n"
           "version, or why it could not be identified. Use the serial number, or the location\n"
           "when several programmers share a serial number, with --programmer or\n"
           "VELTO_PROGRAMMER.\n"
           "\n"
           "Options:\n"
           "  --json    one JSON document: {\"programmers\": [...]} with a field per value\n"
           "\n"
           "Exit status: 0 when at least one programmer is connected, 1 when none is (with the\n"
           "link's message, e.g. \"No USB devices found!\"), 2 for bad usage.\n";
}

std::string HexByte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

std::string TypeName(int type) {
    return type >= 0 && type < static_cast<int>(kProgrammerTypeItems.size())
               ? std::string(kProgrammerTypeItems[static_cast<std::size_t>(type)])
               : std::string();
}

template <typename Value>
nlohmann::json OrNull(const std::optional<Value>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

nlohmann::json AsJson(const SurveyedProgrammer& p) {
    return nlohmann::json{
        {"serial", p.Listed.Serial},
        {"description", p.Listed.Description},
        {"location", p.Listed.Location},
        {"deviceIndex", p.Listed.Index},
        {"identified", p.Identified},
        {"type", OrNull(p.Type)},
        {"typeName", p.Type ? nlohmann::json(TypeName(*p.Type)) : nlohmann::json(nullptr)},
        {"firmwareVersion", OrNull(p.FirmwareVersion)},
        {"expectedFirmwareVersion", OrNull(p.ExpectedFirmwareVersion)},
        {"hardwareVersion", OrNull(p.HardwareVersion)},
        {"problem", p.Problem.empty() ? nlohmann::json(nullptr) : nlohmann::json(p.Problem)},
    };
}

void PrintTable(std::ostream& out, const std::vector<SurveyedProgrammer>& programmers) {
    out << std::left << std::setw(18) << "Serial" << std::setw(15) << "Description" << std::setw(10)
        << "Location" << std::setw(10) << "Firmware"
        << "Programmer\n";
    for (const SurveyedProgrammer& p : programmers) {
        out << std::setw(18) << p.Listed.Serial << std::setw(15) << p.Listed.Description
            << std::setw(10) << (p.Listed.Location.empty() ? "-" : p.Listed.Location)
            << std::setw(10) << (p.FirmwareVersion ? HexByte(*p.FirmwareVersion) : "-");
        if (p.Identified) {
            out << "type " << *p.Type << " (" << TypeName(*p.Type) << ")";
        } else {
            out << "not identified: " << TerminalText(p.Problem);
        }
        out << "\n";
    }
}

}  // namespace

int RunProgrammersCommand(CliContext& ctx, const Args& args) {
    bool json = false;
    CommandLine line("velto programmers", PrintProgrammersHelp);
    line.App().add_flag("--json", json, "print one JSON document");
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    // An empty simulator folder is a PC with no programmer plugged in, as for the window.
    const std::unique_ptr<shared::LinkSelection> selection =
        SelectLink(ctx, shared::LinkSelection::AbsentSimulator::Unplugged);
    if (!selection) {
        return kExitFailure;
    }
    std::vector<SurveyedProgrammer> programmers;
    try {
        programmers = SurveyProgrammers(ctx, *selection);
    } catch (const ProgrammerError& e) {
        if (json) {
            ctx.out << nlohmann::json{{"programmers", nlohmann::json::array()}, {"error", e.what()}}
                           .dump(2)
                    << "\n";
        }
        ctx.err << "velto: " << TerminalText(e.what()) << "\n";
        return kExitFailure;
    }
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (const SurveyedProgrammer& p : programmers) {
            list.push_back(AsJson(p));
        }
        ctx.out << nlohmann::json{{"programmers", list}}.dump(2) << "\n";
    } else {
        PrintTable(ctx.out, programmers);
    }
    return kExitOk;
}

}  // namespace velto::cli
