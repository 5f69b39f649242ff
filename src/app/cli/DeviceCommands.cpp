#include <algorithm>
#include <array>
#include <iomanip>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/CliCommand.h"
#include "app/cli/CliJson.h"
#include "app/cli/CommandLine.h"
#include "slot/DeviceDatabase.h"
#include "slot/ProgramCheck.h"
#include "slot/ProgramCheckText.h"
#include "slot/UploadDevice.h"
#include "window/LoaderState.h"

namespace velto::cli {

namespace {

// A check that could not be made is told apart from a file with findings, as for check.
constexpr int kExitCannotCheck = 2;

struct FamilyOption {
    const char* Option;
    PicFamily Family;
};

constexpr std::array<FamilyOption, 4> kFamilyOptions{{{"18f", PicFamily::Pic18F},
                                                      {"16f", PicFamily::Pic16F},
                                                      {"18j", PicFamily::Pic18J},
                                                      {"18k", PicFamily::Pic18K}}};

std::optional<PicFamily> FamilyOf(const std::optional<std::string>& option) {
    if (option) {
        for (const FamilyOption& f : kFamilyOptions) {
            if (*option == f.Option) {
                return f.Family;
            }
        }
    }
    return std::nullopt;
}

CLI::Option* AddFamilyOption(CLI::App& app, std::optional<std::string>& family) {
    return app.add_option("--family", family, "family")
        ->check(CLI::IsMember({"18f", "16f", "18j", "18k"}));
}

// The database the command reads: --devices, else the program folder's.
DeviceDatabase DatabaseFor(const CliContext& ctx, const std::optional<std::string>& devices) {
    if (devices) {
        return DeviceDatabase::FromFile(*devices);
    }
    return DeviceDatabase(FoldersForExecutable(ctx.executable)().ProgramFolder);
}

// The sections of the database; nothing after a line on stderr when it cannot be read.
std::optional<std::vector<std::string>> Sections(CliContext& ctx, const std::string& command,
                                                 const DeviceDatabase& database) {
    if (!database.Exists()) {
        ctx.err << command << ": no device database " << database.Path().string() << "\n";
        return std::nullopt;
    }
    try {
        return database.SectionNames();
    } catch (const std::exception& e) {
        ctx.err << command << ": " << e.what() << "\n";
        return std::nullopt;
    }
}

bool IsWordAddressed(PicFamily family) {
    return family == PicFamily::Pic16F;
}

// ---- velto devices ---------------------------------------------------------------------------

void PrintDevicesHelp(std::ostream& out) {
    out << "Usage: velto devices [--family 18f|16f|18j|18k] [--devices INIFILE] [--json]\n"
           "\n"
           "List the device database (DEVICES.INI in the program folder) as the window's family\n"
           "and device lists offer it: each device's name, family, program memory (PIC16 in\n"
           "14-bit words, PIC18 in bytes), data EEPROM and device ID, by family, then by name.\n"
           "\n"
           "  --family F         only the devices of one family\n"
           "  --devices INIFILE  list INIFILE instead of the program's DEVICES.INI\n"
           "  --json             print one JSON document instead of the table (see README)\n"
           "  -h, --help         show this help\n"
           "\n"
           "Exit status: 0 listed; 1 the database cannot be read; 2 bad usage.\n";
}

struct DeviceRow {
    std::string Name;
    PicFamily Family;
    DeviceValues Values;
};

std::string ProgramMemoryText(const DeviceRow& row) {
    if (IsWordAddressed(row.Family)) {
        return std::to_string(row.Values.FlashSize / 2) + " words";
    }
    return std::to_string(row.Values.FlashSize) + " bytes";
}

bool KnownId(const std::string& id) {
    return !id.empty() && id != "FFFF" && id != "ffff";
}

nlohmann::json DeviceJson(const DeviceRow& row) {
    const bool words = IsWordAddressed(row.Family);
    return {{"name", row.Name},
            {"family", PicFamilyName(row.Family)},
            {"programMemoryBytes", row.Values.FlashSize},
            {"programMemoryWords",
             words ? nlohmann::json(row.Values.FlashSize / 2) : nlohmann::json(nullptr)},
            {"eepromBytes", row.Values.EepromSize},
            {"deviceId", KnownId(row.Values.DeviceId) ? nlohmann::json(row.Values.DeviceId)
                                                      : nlohmann::json(nullptr)}};
}

void PrintDeviceTable(std::ostream& out, const std::vector<DeviceRow>& rows) {
    const auto line = [&out](const std::string& name, const std::string& family,
                             const std::string& program, const std::string& eeprom,
                             const std::string& id) {
        out << std::left << std::setw(14) << name << std::setw(16) << family << std::setw(16)
            << program << std::setw(13) << eeprom << id << "\n";
    };
    line("Device", "Family", "Program memory", "Data EEPROM", "Device ID");
    for (const DeviceRow& row : rows) {
        line(row.Name, PicFamilyName(row.Family), ProgramMemoryText(row),
             row.Values.EepromSize > 0 ? std::to_string(row.Values.EepromSize) + " bytes"
                                       : std::string("none"),
             KnownId(row.Values.DeviceId) ? row.Values.DeviceId : std::string("-"));
    }
}

// ---- velto hex check ----------------------------------------------------------------------

void PrintHexCheckHelp(std::ostream& out) {
    out << "Usage: velto hex check HEXFILE --device NAME [--family 18f|16f|18j|18k]\n"
           "                       [--devices INIFILE] [--json]\n"
           "\n"
           "Check HEXFILE against a device of DEVICES.INI as New, Replace, slot build and check\n"
           "do before they build a slot, and print the summary: program memory and data EEPROM\n"
           "used of the device's sizes, the configuration and ID locations the file gives, the\n"
           "checksum PIC tool chains print for the program and its configuration (see README),\n"
           "and every finding: what refuses the slot, and what a build takes only with --yes.\n"
           "\n"
           "  --device NAME      the device (letter case ignored)\n"
           "  --family F         the family whose list holds it (default: the first that does)\n"
           "  --devices INIFILE  use INIFILE instead of the program's DEVICES.INI\n"
           "  --json             print one JSON document instead of the text (see README)\n"
           "  -h, --help         show this help\n"
           "\n"
           "Exit status: 0 nothing found; 1 a finding refuses the slot or asks about it; 2 the\n"
           "check could not be made (bad usage, an unknown device, a file that is missing,\n"
           "damaged or in no hex format, a device database that cannot be used).\n";
}

nlohmann::json LocationsJson(const std::vector<ProgramLocation>& places) {
    nlohmann::json list = nlohmann::json::array();
    for (const ProgramLocation& place : places) {
        list.push_back(
            {{"address", place.Address},
             {"value", place.Value ? nlohmann::json(*place.Value) : nlohmann::json(nullptr)}});
    }
    return list;
}

nlohmann::json CheckJson(const ProgramCheck& check) {
    const ProgramSummary& s = check.Summary;
    const bool words = check.Map.WordAddressed;
    nlohmann::json findings = nlohmann::json::array();
    for (const CheckFinding& f : check.Findings) {
        findings.push_back({{"kind", CheckFindingKindName(f.Kind)},
                            {"severity", CheckSeverityName(f.Severity)},
                            {"address", f.Address},
                            {"text", f.Text}});
    }
    const char* outcome = check.Refused() ? "refused" : check.HasWarnings() ? "warnings" : "clean";
    return {{"file", s.File},
            {"device", s.Device},
            {"family", PicFamilyName(s.Family)},
            {"core", PicCoreName(s.Core)},
            {"programMemory",
             words ? nlohmann::json{{"usedWords", s.ProgramUsed}, {"sizeWords", s.ProgramSize}}
                   : nlohmann::json{{"usedBytes", s.ProgramUsed}, {"sizeBytes", s.ProgramSize}}},
            {"eeprom", {{"usedBytes", s.EepromUsed}, {"sizeBytes", s.EepromSize}}},
            {"configuration", LocationsJson(s.Configuration)},
            {"userId", LocationsJson(s.UserId)},
            {"checksum", ChecksumText(s.Checksum)},
            {"outcome", outcome},
            {"findings", findings}};
}

}  // namespace

int RunDevicesCommand(CliContext& ctx, const Args& args) {
    std::optional<std::string> family;
    std::optional<std::string> devices;
    bool json = false;
    CommandLine line("velto devices", PrintDevicesHelp);
    CLI::App& app = line.App();
    AddFamilyOption(app, family);
    app.add_option("--devices", devices, "device database");
    app.add_flag("--json", json, "a JSON document");
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    if (devices && !InputReadable(ctx, "velto devices", *devices)) {
        return kExitFailure;
    }
    const DeviceDatabase database = DatabaseFor(ctx, devices);
    const auto sections = Sections(ctx, "velto devices", database);
    if (!sections) {
        return kExitFailure;
    }
    std::vector<DeviceRow> rows;
    for (const PicFamily f : kPicFamilies) {
        if (family && FamilyOf(family) != f) {
            continue;
        }
        std::vector<std::string> names = FamilyDevices(f, *sections);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            // A section that more than one family lists is shown under the first.
            if (!family && ChooseDevice(*sections, name)->Family != f) {
                continue;
            }
            rows.push_back({name, f, database.Read(name)});
        }
    }
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (const DeviceRow& row : rows) {
            list.push_back(DeviceJson(row));
        }
        PrintJson(ctx.out, {{"database", database.Path().string()}, {"devices", list}});
        return kExitOk;
    }
    PrintDeviceTable(ctx.out, rows);
    return kExitOk;
}

int RunHexCheckCommand(CliContext& ctx, const Args& args) {
    const std::string command = "velto hex check";
    std::string hexFile;
    std::string device;
    std::optional<std::string> family;
    std::optional<std::string> devices;
    bool json = false;
    CommandLine line(command, PrintHexCheckHelp);
    CLI::App& app = line.App();
    app.add_option("HEXFILE", hexFile, "HEX file")->required();
    app.add_option("--device", device, "device name")->required();
    AddFamilyOption(app, family);
    app.add_option("--devices", devices, "device database");
    app.add_flag("--json", json, "a JSON document");
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    if (!InputReadable(ctx, command, hexFile) ||
        (devices && !InputReadable(ctx, command, *devices))) {
        return kExitCannotCheck;
    }
    const DeviceDatabase database = DatabaseFor(ctx, devices);
    const auto sections = Sections(ctx, command, database);
    if (!sections) {
        return kExitCannotCheck;
    }
    const auto chosen = ChooseDevice(*sections, device, FamilyOf(family));
    if (!chosen) {
        ctx.err << command << ": unknown device '" << device << "'"
                << (family ? " in the family " + *family : std::string()) << " of "
                << database.Path().string() << " (velto devices lists them)\n";
        return kExitCannotCheck;
    }
    SlotBuildRecord data;
    data.Family = chosen->Family;
    if (const auto fault = ReadDeviceFrom(database, chosen->Device, data)) {
        ctx.err << command << ": " << *fault << "\n";
        return kExitCannotCheck;
    }
    ProgramCheck check;
    try {
        check = CheckProgramFile(hexFile, data);
    } catch (const std::exception& e) {
        const std::string what = e.what();
        ctx.err << command << ": "
                << (what.find(hexFile) != std::string::npos ? what : hexFile + ": " + what) << "\n";
        return kExitCannotCheck;
    }
    if (json) {
        PrintJson(ctx.out, CheckJson(check));
    } else {
        for (const std::string& text : SummaryLines(check)) {
            ctx.out << text << "\n";
        }
        ctx.out << "\n";
        for (const std::string& text : FindingLines(check)) {
            ctx.out << text << "\n";
        }
    }
    return check.Findings.empty() ? kExitOk : kExitFailure;
}

}  // namespace velto::cli
