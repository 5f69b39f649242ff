#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <iomanip>
#include <new>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/cli/CliCommand.h"
#include "app/cli/CommandLine.h"
#include "hex/Crc32.h"
#include "hex/HexFile.h"
#include "hex/MemoryImage.h"
#include "store/AtomicFile.h"

namespace velto::cli {

namespace {

constexpr std::uint32_t kDefaultSize = 16u * 1024 * 1024;
// An image costs two bytes per address; this keeps a mistyped size from exhausting memory.
constexpr std::uint32_t kMaxSize = 256u * 1024 * 1024;

struct OutputFormat {
    std::string_view option;
    HexFormat format;
    std::string_view title;
};

constexpr std::array kOutputFormats{
    OutputFormat{"intel", HexFormat::IntelPlain, "Intel HEX"},
    OutputFormat{"srec", HexFormat::SRec16, "S-records"},
    OutputFormat{"exttek", HexFormat::ExtTektronix, "Extended Tektronix"},
    OutputFormat{"tek", HexFormat::Tektronix, "Tektronix"},
    OutputFormat{"words", HexFormat::WordListing, "word listing"},
    OutputFormat{"bytes", HexFormat::ByteListing, "byte listing"},
};

constexpr std::string_view kSizeHelp =
    "  --size BYTES   size of the memory image the file is read into, decimal or 0x hex,\n"
    "                 1 to 0x10000000 (default 16777216, 16 MiB); a record beyond it fails\n";
constexpr std::string_view kToHelp =
    "  --to FORMAT    intel (default), srec, exttek, tek, words or bytes\n";
constexpr std::string_view kExitHelp =
    "Exit status: 0 success; 1 the file cannot be read, is not recognised, does not fit\n"
    "the image or cannot be written; 2 bad usage.\n";

constexpr std::string_view kInfoSynopsis = "info FILE [--size BYTES]";
constexpr std::string_view kInfoSummary =
    "Show the detected format (code and name), the last used address (the end of the\n"
    "16-byte line holding the last non-blank byte), the number of non-blank bytes (not 0xFF)\n"
    "and the CRC-32 (zlib) of the image from address 0 to the last used address. FILE '-'\n"
    "reads standard input.\n";
constexpr std::string_view kConvertSynopsis = "convert IN OUT [--to FORMAT] [--size BYTES]";
constexpr std::string_view kConvertSummary =
    "Read IN (format detected) and write its image to OUT in FORMAT. OUT is replaced only\n"
    "once it is complete; a pipe, FIFO or device is written into. IN '-' reads standard\n"
    "input, OUT '-' writes standard output (the report then goes to stderr). Tektronix and\n"
    "byte listings hold 16-bit addresses only.\n";

constexpr std::string_view kFormatsHelp =
    "Formats read (detected from the text; lines may end in CR LF, CR or LF): Intel HEX,\n"
    "Motorola S-records, Extended Tektronix, Tektronix, word listing (AAAAAA:WWWW, high\n"
    "byte first) and byte listing (AAAA:BB).\n";

void PrintGroupHelp(std::ostream& out) {
    out << "Usage: velto hex COMMAND [ARGS...]\n\nInspect and convert hex files.\n\n"
        << kFormatsHelp << "\nCommands:\n  " << kInfoSynopsis << "\n"
        << "      Show format, last used address, non-blank bytes and CRC-32.\n  "
        << kConvertSynopsis << "\n      Convert a hex file to another format.\n"
        << "  check HEXFILE --device NAME [--family F] [--devices INIFILE] [--json]\n"
        << "      Check a HEX file against a device as every slot build does; print the\n"
        << "      summary and the findings ('velto hex check --help').\n\nOptions:\n"
        << kSizeHelp << kToHelp
        << "  -h, --help     show help (also 'velto hex COMMAND --help')\n\n"
        << kExitHelp;
}

void PrintInfoHelp(std::ostream& out) {
    out << "Usage: velto hex " << kInfoSynopsis << "\n\n"
        << kInfoSummary << "\n"
        << kFormatsHelp << "\nOptions:\n"
        << kSizeHelp << "\n"
        << kExitHelp;
}

void PrintConvertHelp(std::ostream& out) {
    out << "Usage: velto hex " << kConvertSynopsis << "\n\n"
        << kConvertSummary << "\n"
        << kFormatsHelp << "\nOptions:\n"
        << kToHelp << kSizeHelp << "\n"
        << kExitHelp;
}

// A bad command line: the message for stderr.
struct UsageError {
    std::string message;
};

std::uint32_t ParseSize(const std::string& text) {
    std::string_view digits = text;
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        value == 0 || value > kMaxSize) {
        throw UsageError{"bad --size '" + text + "': give 1 to 268435456 bytes (or 0x hex)"};
    }
    return static_cast<std::uint32_t>(value);
}

const OutputFormat& ParseOutputFormat(const std::string& text) {
    for (const OutputFormat& f : kOutputFormats) {
        if (f.option == text) {
            return f;
        }
    }
    throw UsageError{"unknown --to format '" + text +
                     "': use intel, srec, exttek, tek, words or bytes"};
}

struct Invocation {
    std::vector<std::string> files;
    std::uint32_t size = kDefaultSize;
    const OutputFormat* to = &kOutputFormats[0];
};

// The --size check, as the parser runs it: an empty answer is a good value.
std::string CheckSize(const std::string& text) {
    try {
        ParseSize(text);
        return {};
    } catch (const UsageError& e) {
        return e.message;
    }
}

std::string CheckOutputFormat(const std::string& text) {
    try {
        ParseOutputFormat(text);
        return {};
    } catch (const UsageError& e) {
        return e.message;
    }
}

std::string Hex8(std::uint64_t value) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex << std::setw(8) << std::setfill('0') << value;
    return text.str();
}

// A failure the user can act on: the one stderr line after "velto hex COMMAND: ".
struct Failure {
    std::string message;
};

// Reads the file into an image of `size` bytes; the detected format.
HexFormat ReadImage(const std::string& fileName, MemoryImage& image, std::uint32_t size) {
    try {
        image.SetSize(size);
    } catch (const std::bad_alloc&) {
        throw Failure{"not enough memory for an image of " + std::to_string(size) + " bytes"};
    }
    try {
        return LoadHexFile(fileName, image);
    } catch (const HexChecksumError& e) {
        throw Failure{e.what()};  // names the file, the line and both checksums already
    } catch (const HexFormatError& e) {
        throw Failure{fileName + ": " + e.what()};
    } catch (const image::ImageError& e) {
        throw Failure{fileName + ": does not fit the image of " + std::to_string(size) +
                      " bytes (" + e.what() + "); see --size"};
    } catch (const std::bad_alloc&) {
        throw Failure{fileName + ": not enough memory to read it"};
    } catch (const std::runtime_error& e) {
        throw Failure{e.what()};
    }
}

void RunInfo(CliContext& ctx, const Invocation& inv) {
    MemoryImage image;
    const std::string& fileName = inv.files[0];
    const HexFormat format = ReadImage(fileName, image, inv.size);
    const std::uint8_t* bytes = image.DataPointer(0);
    const auto nonBlank =
        std::count_if(bytes, bytes + image.Size(), [](std::uint8_t b) { return b != 0xFF; });
    const std::int64_t last = image.LastUsedAddress();
    ctx.out << "File:      " << fileName << "\n"
            << "Format:    " << HexFormatCode(format) << " (" << HexFormatName(format) << ")\n";
    if (last < 0) {
        ctx.out << "Last used: none\n"
                << "Non-blank: 0 bytes\n"
                << "CRC-32:    " << Hex8(Crc32({})) << " (no bytes)\n";
        return;
    }
    const auto end = static_cast<std::uint32_t>(std::min<std::int64_t>(last, image.Size() - 1));
    ctx.out << "Last used: " << Hex8(static_cast<std::uint64_t>(last)) << "\n"
            << "Non-blank: " << nonBlank << " bytes\n"
            << "CRC-32:    " << Hex8(Crc32(std::span(bytes, std::size_t{end} + 1))) << " ("
            << Hex8(0) << ".." << Hex8(end) << ")\n";
}

void RunConvert(CliContext& ctx, const Invocation& inv) {
    const std::string& in = inv.files[0];
    const std::string& out = inv.files[1];
    MemoryImage image;
    const HexFormat format = ReadImage(in, image, inv.size);
    std::string text;
    try {
        text = FormatHexText(image, inv.to->format);
    } catch (const image::ImageError& e) {
        throw Failure{out + ": " + e.what()};
    }
    try {
        WriteFileAtomically(out, text);
    } catch (const std::runtime_error& e) {
        throw Failure{e.what()};
    }
    ReportStream(ctx, out) << "Converted " << in << " (" << HexFormatName(format) << ") to " << out
                           << " (" << inv.to->title << ")\n";
}

struct HexSubcommand {
    std::string_view name;
    std::size_t fileCount;
    bool acceptsTo;
    void (*help)(std::ostream&);
    void (*run)(CliContext&, const Invocation&);
};

constexpr std::array kSubcommands{
    HexSubcommand{"info", 1, false, PrintInfoHelp, RunInfo},
    HexSubcommand{"convert", 2, true, PrintConvertHelp, RunConvert},
};

}  // namespace

int RunHexCommand(CliContext& ctx, const Args& args) {
    if (args.empty()) {
        ctx.err << "velto hex: missing command (info, convert or check). Run 'velto hex "
                   "--help'.\n";
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintGroupHelp(ctx.out);
        return kExitOk;
    }
    if (args[0] == "check") {
        return RunHexCheckCommand(ctx, Args(args.begin() + 1, args.end()));
    }
    const auto sub = std::find_if(kSubcommands.begin(), kSubcommands.end(),
                                  [&](const HexSubcommand& s) { return s.name == args[0]; });
    if (sub == kSubcommands.end()) {
        ctx.err << "velto hex: unknown command '" << args[0] << "'. Run 'velto hex --help'.\n";
        return kExitUsage;
    }
    const std::string path = "velto hex " + std::string(sub->name);
    CommandLine line(path, sub->help);
    CLI::App& app = line.App();
    Invocation inv;
    inv.files.resize(sub->fileCount);
    if (sub->fileCount == 1) {
        app.add_option("FILE", inv.files[0], "the hex file")->required();
    } else {
        app.add_option("IN", inv.files[0], "the file to read")->required();
        app.add_option("OUT", inv.files[1], "the file to write")->required();
    }
    std::string sizeText;
    app.add_option("--size", sizeText, "image size")->check(CLI::Validator(CheckSize, "BYTES"));
    std::string toText;
    if (sub->acceptsTo) {
        app.add_option("--to", toText, "output format")
            ->check(CLI::Validator(CheckOutputFormat, "FORMAT"));
    }
    if (const auto status = line.Parse(ctx, Args(args.begin() + 1, args.end()))) {
        return *status;
    }
    const std::string prefix = path + ": ";
    try {
        if (!sizeText.empty()) {
            inv.size = ParseSize(sizeText);
        }
        if (!toText.empty()) {
            inv.to = &ParseOutputFormat(toText);
        }
        sub->run(ctx, inv);
        return kExitOk;
    } catch (const Failure& e) {
        ctx.err << prefix << e.message << "\n";
        return kExitFailure;
    } catch (const std::exception& e) {
        ctx.err << prefix << e.what() << "\n";
        return kExitFailure;
    }
}

}  // namespace velto::cli
