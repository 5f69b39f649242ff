#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <exception>
#include <optional>
#include <ostream>
#include <string>

#include "app/cli/CliCommand.h"
#include "app/cli/CommandLine.h"
#include "app/cli/SimFolderChoice.h"
#include "hex/HexFile.h"
#include "hex/MemoryImage.h"
#include "sim/SimBridge.h"
#include "store/IniFile.h"
#include "store/ProgramFiles.h"

namespace velto::cli {

namespace {

constexpr const char* kSimHelp =
    "Usage: velto sim init [--type 0..3] [--dir DIR] [--serial SERIAL] [--firmware-version HH]\n"
    "                      [--from FILE.prg] [--no-eeprom-marker] [--no-voltage-sense]\n"
    "       velto sim show [--dir DIR]\n"
    "       velto sim fault NAME [ARG] [--dir DIR]\n"
    "       velto sim fault --clear [--dir DIR]\n"
    "\n"
    "The simulated programmer, used when VELTO_LINK=sim. A folder may hold several, one\n"
    "per serial number: show and fault act on the one --programmer (or VELTO_PROGRAMMER)\n"
    "chooses, by serial number or location.\n"
    "\n"
    "  init   create a simulated programmer (replacing one already in the folder)\n"
    "  show   print the simulated programmer's state and its faults\n"
    "  fault  set a fault that every later command meets, until --clear\n"
    "         ('velto sim fault --help' lists them)\n"
    "\n"
    "Options:\n"
    "  --type N                programmer type (default 3):\n"
    "                          0 RM-7 hand-held (black box), 1 RM-5U hand-held (yellow box),\n"
    "                          2 RM-8W 8-way, 3 RM-L4 portable with LCD\n"
    "  --dir DIR               state folder (default: VELTO_SIM_DIR, else the settings\n"
    "                          folder's sim/)\n"
    "  --serial SERIAL         one more programmer, with this serial number, in the folder's\n"
    "                          sub-folder SERIAL (default ZRMA: the folder itself)\n"
    "  --firmware-version HH   firmware version the programmer reports, two hex digits\n"
    "                          (default: the version progsetting.ini expects for the type)\n"
    "  --from FILE.prg         fill the DataFlash from a whole-unit file (Intel HEX)\n"
    "  --no-eeprom-marker      the USB bridge's EEPROM lacks the Velto marker\n"
    "  --no-voltage-sense      the USB bridge's EEPROM turns the supply check off\n";

constexpr std::array<const char*, sim::kProgrammerTypes> kTypeNames{
    "RM-7 hand-held (black box)", "RM-5U hand-held (yellow box)", "RM-8W 8-way",
    "RM-L4 portable with LCD"};

// Slots a programmer type can list, and the firmware-version key and default of the settings
// file that the identification compares with.
struct TypeFacts {
    int maxSlots;
    const char* versionKey;
    std::uint8_t versionDefault;
};
constexpr std::array<TypeFacts, sim::kProgrammerTypes> kTypeFacts{{
    {1, "SVERZRM", 0xC1},
    {1, "SVERZRM", 0xC1},
    {8, "SVERZRM", 0xC1},
    {31, "SVERZRMSUPER", 0x82},
}};

struct InitOptions {
    int type = 3;
    std::optional<std::filesystem::path> dir;
    std::optional<std::uint8_t> firmwareVersion;
    std::optional<std::filesystem::path> from;
    bool eepromMarker = true;
    bool voltageSense = true;
};

std::string Hex2(unsigned value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}

std::optional<std::uint8_t> ParseHexByte(std::string text) {
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
        text.erase(0, 2);
    } else if (!text.empty() && text[0] == '$') {
        text.erase(0, 1);
    }
    if (text.empty() || text.size() > 2 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(c) != 0; })) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(std::stoul(text, nullptr, 16));
}

std::string CheckHexByte(const std::string& text) {
    return ParseHexByte(text) ? std::string() : "needs two hex digits, not '" + text + "'";
}

void PrintSimHelp(std::ostream& out) {
    out << kSimHelp;
}

// The version the identification will expect, so that a fresh simulated programmer passes.
std::uint8_t ExpectedFirmwareVersion(const CliContext& ctx, int type) {
    const TypeFacts& facts = kTypeFacts[static_cast<std::size_t>(type)];
    const std::filesystem::path file =
        ResolveProgramFile(ProgramFolderFor(ctx.executable), "progsetting.ini");
    const IniFile ini(file);
    if (!ini.Exists()) {
        return facts.versionDefault;
    }
    return static_cast<std::uint8_t>(
        ini.ReadInteger("AppSetting", facts.versionKey, facts.versionDefault));
}

// A whole-unit file is the Intel HEX text of the whole DataFlash.
void LoadUnitFile(const std::filesystem::path& file, sim::SimState& state) {
    MemoryImage image(static_cast<std::uint32_t>(state.dataFlash.size()));
    LoadHexFile(file, image);
    std::copy_n(image.DataPointer(0), image.Size(), state.dataFlash.begin());
}

int RunInit(CliContext& ctx, const Args& args) {
    InitOptions options;
    std::optional<std::string> dirText;
    std::optional<std::string> versionText;
    std::optional<std::string> fromText;
    bool noMarker = false;
    bool noVoltageSense = false;
    CommandLine line("velto sim init", PrintSimHelp);
    CLI::App& app = line.App();
    app.add_option("--type", options.type, "programmer type")->check(CLI::Range(0, 3));
    app.add_option("--dir", dirText, "state folder");
    std::optional<std::string> serial;
    app.add_option("--serial", serial, "serial number");
    app.add_option("--firmware-version", versionText, "firmware version")
        ->check(CLI::Validator(CheckHexByte, "HH"));
    app.add_option("--from", fromText, "whole-unit file");
    app.add_flag("--no-eeprom-marker", noMarker, "no Velto marker");
    app.add_flag("--no-voltage-sense", noVoltageSense, "no supply check");
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    if (dirText)
        options.dir = *dirText;
    if (versionText)
        options.firmwareVersion = ParseHexByte(*versionText);
    if (fromText)
        options.from = *fromText;
    options.eepromMarker = !noMarker;
    options.voltageSense = !noVoltageSense;
    int refused = kExitUsage;
    const std::optional<std::filesystem::path> chosen =
        ChooseSimFolder(ctx, "velto sim init", options.dir.value_or(sim::DefaultSimFolder()),
                        serial.value_or(""), refused);
    if (!chosen) {
        return refused;
    }
    const std::filesystem::path& dir = *chosen;
    try {
        const std::uint8_t version =
            options.firmwareVersion.value_or(ExpectedFirmwareVersion(ctx, options.type));
        sim::SimState state = sim::MakeState(options.type, version);
        state.eepromMarker = options.eepromMarker;
        state.voltageSense = options.voltageSense;
        if (options.from) {
            LoadUnitFile(*options.from, state);
        }
        sim::SaveSimState(dir, state);
        ctx.out << "Simulated programmer of type " << options.type << " ("
                << kTypeNames[static_cast<std::size_t>(options.type)] << "), firmware version 0x"
                << Hex2(version) << ", in " << dir.string() << "\n";
        return kExitOk;
    } catch (const std::exception& e) {
        ctx.err << "velto sim init: " << e.what() << "\n";
        return kExitFailure;
    }
}

// Pages holding anything but blank bytes.
std::uint32_t UsedPages(const sim::SimState& state) {
    const std::uint32_t pageSize = sim::DataFlashOf(state.type).pageSize;
    std::uint32_t used = 0;
    for (std::size_t start = 0; start + pageSize <= state.dataFlash.size(); start += pageSize) {
        const auto begin = state.dataFlash.begin() + static_cast<std::ptrdiff_t>(start);
        used += std::any_of(begin, begin + pageSize, [](std::uint8_t b) { return b != 0xFF; });
    }
    return used;
}

// The chain of slot headers from page 0, as a directory read would follow it.
int SlotHeaders(const sim::SimState& state) {
    const sim::DataFlashKind& kind = sim::DataFlashOf(state.type);
    const int maxSlots = kTypeFacts[static_cast<std::size_t>(state.type)].maxSlots;
    const std::uint32_t pages = kind.size / kind.pageSize;
    std::uint32_t page = 0;
    int count = 0;
    while (count < maxSlots && page < pages) {
        const std::uint8_t* header = state.dataFlash.data() + std::size_t{page} * kind.pageSize;
        if (header[2] != 0x00) {
            break;
        }
        ++count;
        page = header[0] | static_cast<std::uint32_t>(header[1]) << 8;
    }
    return count;
}

// "name", or "name ARG" for a fault with an argument, as shown and as typed.
std::string FaultUsage(const sim::SimFaultKind& kind) {
    std::string text(kind.name);
    if (!kind.argument.empty()) {
        text.append(" ").append(kind.argument);
    }
    return text;
}

void PrintFaultHelp(std::ostream& out) {
    out << "Usage: velto sim fault NAME [ARG] [--dir DIR]\n"
           "       velto sim fault --clear [--dir DIR]\n"
           "\n"
           "Sets a fault of the simulated programmer, kept in its state folder until --clear,\n"
           "so that every later command meets it ('velto sim show' lists those set). N is a\n"
           "count or a DataFlash page number, A a controller flash address; both decimal or\n"
           "0x hex. Counts start afresh with every command.\n"
           "\n"
           "Faults:\n";
    for (const sim::SimFaultKind& kind : sim::SimFaultKinds()) {
        std::string usage(2, ' ');
        usage.append(FaultUsage(kind));
        usage.resize(std::max<std::size_t>(usage.size() + 1, 34), ' ');
        out << usage << kind.help << "\n";
    }
}

std::optional<std::uint64_t> ParseFaultValue(const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > (hex ? 16u : 19u) ||
        !std::all_of(digits.begin(), digits.end(), [hex](char c) {
            return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                       : std::isdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return std::nullopt;
    }
    return std::stoull(digits, nullptr, hex ? 16 : 10);
}

int RunFault(CliContext& ctx, const Args& args) {
    std::optional<std::string> dirText;
    bool clear = false;
    Args words;
    CommandLine line("velto sim fault", PrintFaultHelp);
    CLI::App& app = line.App();
    app.add_option("--dir", dirText, "state folder");
    app.add_flag("--clear", clear, "clear every fault");
    app.add_option("NAME ARG", words, "the fault and its argument");
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    std::optional<std::filesystem::path> dir;
    if (dirText)
        dir = *dirText;
    const sim::SimFaultKind* kind = words.empty() ? nullptr : sim::FindSimFault(words[0]);
    std::optional<std::uint64_t> value = std::uint64_t{0};
    if (kind != nullptr && !kind->argument.empty()) {
        value = words.size() == 2 ? ParseFaultValue(words[1]) : std::nullopt;
    }
    const std::size_t expectedWords = kind != nullptr && !kind->argument.empty() ? 2 : 1;
    if (clear ? !words.empty() : (kind == nullptr || words.size() != expectedWords || !value)) {
        if (clear) {
            ctx.err << "velto sim fault: --clear clears every fault and takes no name";
        } else if (!words.empty() && kind == nullptr) {
            ctx.err << "velto sim fault: unknown fault '" << words[0] << "'";
        } else if (kind != nullptr) {
            ctx.err << "velto sim fault: usage: velto sim fault " << FaultUsage(*kind);
        } else {
            ctx.err << "velto sim fault: name a fault, or --clear";
        }
        ctx.err << ". Run 'velto sim fault --help'.\n";
        return kExitUsage;
    }
    int refused = kExitUsage;
    const std::optional<std::filesystem::path> chosen = ChooseSimFolder(
        ctx, "velto sim fault", dir.value_or(sim::DefaultSimFolder()), std::nullopt, refused);
    if (!chosen) {
        return refused;
    }
    const std::filesystem::path& folder = *chosen;
    try {
        if (!sim::SimStateExists(folder)) {
            sim::LoadSimState(folder);  // throws the message naming the folder
        }
        if (clear) {
            sim::ClearSimFaults(folder);
            ctx.out << "No faults in " << folder.string() << "\n";
        } else {
            sim::SetSimFault(folder, *kind, *value);
            ctx.out << "Fault set in " << folder.string() << ": " << kind->name;
            if (!kind->argument.empty()) {
                ctx.out << " " << *value;
            }
            ctx.out << "\n";
        }
        return kExitOk;
    } catch (const std::exception& e) {
        ctx.err << "velto sim fault: " << e.what() << "\n";
        return kExitFailure;
    }
}

std::string YesNo(bool value) {
    return value ? "yes" : "no";
}

int RunShow(CliContext& ctx, const Args& args) {
    std::optional<std::string> dirText;
    CommandLine line("velto sim show", PrintSimHelp);
    line.App().add_option("--dir", dirText, "state folder");
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    std::optional<std::filesystem::path> dir;
    if (dirText)
        dir = *dirText;
    int refused = kExitUsage;
    const std::optional<std::filesystem::path> chosen = ChooseSimFolder(
        ctx, "velto sim show", dir.value_or(sim::DefaultSimFolder()), std::nullopt, refused);
    if (!chosen) {
        return refused;
    }
    const std::filesystem::path& folder = *chosen;
    try {
        const sim::SimState state = sim::LoadSimState(folder);
        const sim::DataFlashKind& kind = sim::DataFlashOf(state.type);
        const std::uint8_t device =
            state.dataFlashDevice != 0 ? state.dataFlashDevice : kind.device;
        const sim::ControllerState& controller = state.controller;
        std::ostream& out = ctx.out;
        out << "Simulated programmer in " << folder.string() << "\n"
            << "Programmer type:   " << state.type << " ("
            << kTypeNames[static_cast<std::size_t>(state.type)] << ")\n"
            << "DataFlash:         " << kind.size << " bytes, " << kind.size / kind.pageSize
            << " pages of " << kind.pageSize << " bytes, identity " << Hex2(kind.manufacturer)
            << " " << Hex2(device) << "\n"
            << "Firmware version:  "
            << (state.firmwareVersion ? "0x" + Hex2(*state.firmwareVersion) : "none (erased)")
            << ", hardware version 0x" << Hex2(state.hardwareVersion) << "\n"
            << "Controller:        signature " << Hex2(controller.signature[0])
            << Hex2(controller.signature[1]) << Hex2(controller.signature[2]) << ", flash "
            << controller.flash.size() << " bytes, fuses low 0x" << Hex2(controller.lowFuse)
            << " high 0x" << Hex2(controller.highFuse) << "\n"
            << "Bridge EEPROM:     marker " << YesNo(state.eepromMarker) << ", voltage sense "
            << YesNo(state.voltageSense) << "\n";
        if (state.type == 2) {
            out << "Page mode:         " << (state.binaryPageMode ? "power of two" : "standard")
                << "\n";
        }
        out << "Used pages:        " << UsedPages(state) << " of " << kind.size / kind.pageSize
            << "\n"
            << "Slot headers:      " << SlotHeaders(state) << "\n";
        const sim::SimFaults faults = sim::LoadSimFaults(folder);
        std::string shown;
        for (const sim::SimFaultKind& fault : sim::SimFaultKinds()) {
            if (const std::optional<std::uint64_t> value = fault.get(faults)) {
                if (!shown.empty()) {
                    shown.append(", ");
                }
                shown += fault.name;
                if (!fault.argument.empty()) {
                    shown.append(" ").append(std::to_string(*value));
                }
            }
        }
        out << "Faults:            " << (shown.empty() ? "none" : shown) << "\n";
        return kExitOk;
    } catch (const std::exception& e) {
        ctx.err << "velto sim show: " << e.what() << "\n";
        return kExitFailure;
    }
}

}  // namespace

int RunSimCommand(CliContext& ctx, const Args& args) {
    static constexpr std::array kSimCommands{
        Subcommand{"init", RunInit},
        Subcommand{"show", RunShow},
        Subcommand{"fault", RunFault},
    };
    return RunSubcommand(ctx, args, kSimCommands, PrintSimHelp, "velto sim", "command");
}

}  // namespace velto::cli
