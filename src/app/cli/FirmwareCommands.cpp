#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/cli/CliCommand.h"
#include "app/cli/CommandLine.h"
#include "app/cli/FirmwareUpdateCommand.h"
#include "firmware/FirmwareChoice.h"
#include "firmware/FirmwareFile.h"
#include "firmware/FirmwareImage.h"
#include "hex/Crc32.h"
#include "hex/HexFile.h"
#include "link/ProgrammerLink.h"
#include "store/AtomicFile.h"
#include "store/IniFile.h"
#include "store/ProgramFiles.h"

namespace velto::cli {

namespace {

// Without a controller, a file is checked against the larger of the two flashes.
constexpr std::uint32_t kLargestFlash = 0x20000;

void PrintHelp(std::ostream& out) {
    out << "Usage: velto firmware pack IN.hex OUT.upd --version HH [--signature 1E9702|1E9306]\n"
           "                          [--sim-marker]\n"
           "       velto firmware check FILE.upd [--signature 1E9702|1E9306]\n"
           "       velto firmware update [FILE.upd] [--yes]\n"
           "\n"
           "Programmer firmware files (.upd): Intel HEX records encrypted line by line, with a\n"
           "version line and an integrity line.\n"
           "\n"
           "  pack    encrypt an Intel HEX file into a firmware file carrying version HH\n"
           "          (two hex digits, e.g. C0); --sim-marker adds the bytes from which\n"
           "          the simulated programmer learns the version (\"VELTOFW\" and the\n"
           "          version at 0x1FF0): for trying the update on the simulator only;\n"
           "          the records must fit that controller's flash with --signature,\n"
           "          else the larger one; damaged records are refused; IN.hex '-'\n"
           "          reads standard input, OUT.upd '-' writes standard output\n"
           "  check   verify the integrity line, decrypt, and show the version, the last\n"
           "          used address and the CRC-32 of the image; with --signature the\n"
           "          version must be the one progsetting.ini expects for that controller\n"
           "          and the image has that controller's flash size\n"
           "  update  program the programmer's controller with new firmware (default:\n"
           "          the file progsetting.ini names; --yes answers the question)\n"
           "\n"
           "Exit status: 0 success, 1 failure, 2 bad usage.\n";
}

int Usage(CliContext& ctx, const std::string& problem) {
    ctx.err << "velto firmware: " << problem << ". Run 'velto firmware --help'.\n";
    return kExitUsage;
}

// The system's messages are written for a message box, lines separated by CR and ending in
// "Closing..."; on a terminal they become one line.
std::string OneLine(const std::string& message) {
    std::vector<std::string> parts;
    std::istringstream in(message);
    for (std::string part; std::getline(in, part, '\r');) {
        if (!part.empty() && part != "Closing...") {
            parts.push_back(part);
        }
    }
    std::string line;
    for (const std::string& part : parts) {
        line += (line.empty() ? "" : ": ") + part;
    }
    return line;
}

int Fail(CliContext& ctx, const std::string& message) {
    ctx.err << "velto: " << OneLine(message) << "\n";
    return kExitFailure;
}

std::optional<std::uint8_t> ParseVersion(const std::string& text) {
    if (text.empty() || text.size() > 2) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        const int digit = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<std::uint8_t>(value);
}

std::string Hex(std::uint32_t value, int digits) {
    return "0x" + image::HexText(value, digits);
}

// The controller that --signature names: its flash size and expected version. nullopt with
// the usage error reported when it names none.
struct Controller {
    std::uint32_t flashSize = kLargestFlash;
    std::optional<std::uint8_t> expectedVersion;
    std::string shown = " (the larger controller; --signature names one)";
};

std::optional<Controller> ControllerOf(const CliContext& ctx,
                                       const std::optional<std::string>& signature,
                                       std::string& error) {
    Controller controller;
    if (!signature) {
        return controller;
    }
    std::string upper = *signature;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const IniFile progsetting(ProgramFolderFor(ctx.executable) / "progsetting.ini");
    const auto selection =
        firmware::SelectFirmware(upper, ProgramFolderFor(ctx.executable), progsetting);
    if (!selection) {
        error = "no firmware exists for the signature '" + *signature + "' (1E9702 or 1E9306)";
        return std::nullopt;
    }
    controller.expectedVersion = selection->expectedVersion;
    controller.flashSize = selection->ispFlashSize;
    controller.shown = " (" + upper + ")";
    return controller;
}

int Pack(CliContext& ctx, const Args& args) {
    std::string inText;
    std::string outText;
    std::string versionText;
    std::optional<std::string> signature;
    bool simMarker = false;
    CommandLine line("velto firmware pack", PrintHelp);
    CLI::App& app = line.App();
    app.add_option("IN.hex", inText, "Intel HEX input")->required();
    app.add_option("OUT.upd", outText, "firmware file to write")->required();
    app.add_option("--version", versionText, "version HH")
        ->required()
        ->check(CLI::Validator(
            [](const std::string& text) {
                return ParseVersion(text) ? std::string()
                                          : "'" + text + "' is not one or two hex digits";
            },
            "HH"));
    app.add_option("--signature", signature, "controller signature");
    app.add_flag("--sim-marker", simMarker, "simulator version marker");
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    const auto version = ParseVersion(versionText);
    std::string controllerError;
    const std::optional<Controller> controller = ControllerOf(ctx, signature, controllerError);
    if (!controller) {
        return Usage(ctx, controllerError);
    }
    const std::filesystem::path in = inText;
    const std::filesystem::path out = outText;
    if (!InputReadable(ctx, "velto firmware pack", in.string(), StandardInput::Accepted)) {
        return kExitFailure;
    }
    std::optional<std::string> hexText;
    try {
        hexText = ReadFileText(in, HexTextLimit(controller->flashSize));
    } catch (const std::exception& e) {
        return Fail(ctx, e.what());
    }
    // Only what the update can program goes into a firmware file: undamaged Intel HEX
    // records within the flash.
    const std::optional<HexFormat> format = DetectHexText(*hexText);
    if (format != HexFormat::IntelPlain && format != HexFormat::IntelSegmented &&
        format != HexFormat::IntelLinear) {
        return Fail(ctx, in.string() + " is not an Intel HEX file (" +
                             std::string(HexFormatName(format.value_or(HexFormat::Unknown))) + ")");
    }
    MemoryImage image(controller->flashSize);
    try {
        LoadHexText(image, *hexText);
    } catch (const HexChecksumError& e) {
        return Fail(ctx, e.InFile(in).what());
    } catch (const HexFormatError& e) {
        return Fail(ctx, in.string() + ": " + e.what());
    } catch (const image::ImageError&) {
        return Fail(ctx, in.string() + " does not fit the controller's " +
                             std::to_string(controller->flashSize) + " bytes of flash" +
                             controller->shown);
    }
    if (image.LastUsedAddress() < 0 && !simMarker) {
        return Fail(ctx, in.string() + " holds no firmware (no byte that is not blank)");
    }
    if (simMarker) {
        PlaceSimulatorVersionMarker(image, *version);
    }
    const std::string upd = firmware::PackFirmware(
        simMarker ? FormatHexText(image, HexFormat::IntelLinear) : *hexText, *version);
    try {
        WriteFileAtomically(out, upd);
    } catch (const std::exception& e) {
        return Fail(ctx, e.what());
    }
    const auto records = std::count(upd.begin(), upd.end(), '\n') - 2;
    ReportStream(ctx, out) << out.string() << ": firmware version "
                           << firmware::FirmwareVersionText(*version) << ", " << records
                           << " records\n";
    return kExitOk;
}

int Check(CliContext& ctx, const Args& args) {
    std::string fileText;
    std::optional<std::string> signature;
    CommandLine line("velto firmware check", PrintHelp);
    line.App().add_option("FILE.upd", fileText, "firmware file")->required();
    line.App().add_option("--signature", signature, "controller signature");
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    const std::filesystem::path file = fileText;

    std::string controllerError;
    const std::optional<Controller> selected = ControllerOf(ctx, signature, controllerError);
    if (!selected) {
        return Usage(ctx, controllerError);
    }
    const std::uint32_t flashSize = selected->flashSize;
    const std::string& controller = selected->shown;

    try {
        const firmware::DecryptedFirmware text =
            firmware::ReadFirmwareFile(file, selected->expectedVersion);
        const MemoryImage image = firmware::BuildFirmwareImage(text.hexLines, flashSize, file);
        ctx.out << file.string() << ": integrity line and decryption good\n"
                << "version:           " << text.version << "\n"
                << "flash:             " << flashSize << " bytes" << controller << "\n";
        const std::int64_t last = image.LastUsedAddress();
        if (last < 0) {
            ctx.out << "last used address: none (blank image)\n";
            return kExitOk;
        }
        const auto used = static_cast<std::size_t>(last) + 1;
        ctx.out << "last used address: " << Hex(static_cast<std::uint32_t>(last), 4) << "\n"
                << "CRC-32:            " << Hex(Crc32({image.DataPointer(0), used}), 8)
                << " (0x0000-" << image::HexText(static_cast<std::uint32_t>(last), 4) << ")\n";
        return kExitOk;
    } catch (const ProgrammerError& e) {
        return Fail(ctx, e.what());
    }
}

constexpr std::array kSubcommands{
    Subcommand{"pack", Pack},
    Subcommand{"check", Check},
    Subcommand{"update", RunFirmwareUpdateCommand},
};

}  // namespace

int RunFirmwareCommand(CliContext& ctx, const Args& args) {
    return RunSubcommand(ctx, args, kSubcommands, PrintHelp, "velto firmware", "subcommand");
}

}  // namespace velto::cli
