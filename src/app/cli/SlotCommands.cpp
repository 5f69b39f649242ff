#include <algorithm>
#include <array>
#include <filesystem>
#include <iomanip>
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
#include "dataflash/SlotDirectory.h"
#include "dataflash/SlotEntry.h"
#include "dataflash/SlotFingerprint.h"
#include "hex/HexFile.h"
#include "hex/MemoryImage.h"
#include "link/ProgrammerLink.h"
#include "ports/CommandOutcome.h"
#include "slot/SlotDescription.h"
#include "store/AtomicFile.h"
#include "window/SlotContents.h"

namespace velto::cli {

namespace {

void PrintGroupHelp(std::ostream& out) {
    out << "Usage: velto slot COMMAND [ARGS...]\n"
           "\n"
           "Slots: one program as the programmer stores it, a 128-byte header followed by\n"
           "code and data EEPROM.\n"
           "\n"
           "Commands:\n"
           "  build HEXFILE --device NAME -o SLOTFILE [options]   build a slot offline\n"
           "  show SLOTFILE | FILE.prg --slot N | --slot N         print a slot header\n"
           "\n"
           "Run 'velto slot COMMAND --help' for the options of a command.\n";
}

void PrintShowHelp(std::ostream& out) {
    out << "Usage: velto slot show SLOTFILE [--type T] [--json]\n"
           "       velto slot show FILE.prg --slot N [--type T] [--json]\n"
           "       velto slot show --slot N [--json]\n"
           "\n"
           "Print a slot header field by field: pages, description, lengths, device ID, each\n"
           "option bit by name, configuration bytes, user ID, count limit, EEPROM start, file\n"
           "and device names; then the slot's fingerprint, the CRC-32 of its used bytes with\n"
           "the bytes that only say where it sits (next page, slot number) or how often it was\n"
           "burnt (the count) read as 0.\n"
           "\n"
           "  SLOTFILE     a slot image (velto slot build -o), any hex format, slot offset 0;\n"
           "               '-' reads it from standard input\n"
           "  FILE.prg     a whole-unit file; --slot N picks the slot (1-based) along the\n"
           "               directory chain\n"
           "  --slot N     without a file: slot N of the connected programmer\n"
           "  --type T     programmer type 0..3 the file was made for (default 3): the page\n"
           "               size of a .prg and whether the EEPROM start counts bytes or pages\n"
           "  --update-firmware  with --slot N alone: take the firmware update the\n"
           "               programmer asks for\n"
           "  --json       print one JSON document instead of the text (see README)\n"
           "  -h, --help   show this help\n"
           "\n"
           "Exit status: 0 success, 1 failure, 2 bad usage.\n";
}

void PrintBuildHelp(std::ostream& out) {
    out << "Usage: velto slot build HEXFILE --device NAME --description TEXT -o SLOTFILE\n"
           "                        [--type 0..3] [options]\n"
           "\n"
           "Build one slot without a programmer, as New would for slot 001 of an empty\n"
           "programmer of --type (default 3), and write the slot image (the slot's bytes from\n"
           "its header on, slot offset 0 at address 0) to SLOTFILE as Intel HEX, and print its\n"
           "fingerprint: 'velto list --fingerprints' shows the same one for this slot after\n"
           "'velto new' with the same file, device and options on a programmer of --type.\n"
           "\n"
           "  -o, --output SLOTFILE       the slot image to write ('-': standard output)\n"
           "  --type T                    programmer type 0..3 (page size, slot size)\n";
    PrintSlotOptionsHelp(out);
    out << "  -h, --help                  show this help\n"
           "\n"
           "Without a terminal and without --yes every question counts as No. A No, a refusal\n"
           "or an error writes no SLOTFILE.\n"
           "\n"
           "Exit status: 0 success; 1 failure or a question answered No; 2 bad usage or an\n"
           "unknown device or family.\n";
}

// The header field by field, then the fingerprint of the slot's used bytes.
void PrintHeader(std::ostream& out, const SlotHeaderBytes& header, int programmerType,
                 const std::vector<std::uint8_t>& used, bool json) {
    const auto fields = DescribeSlotHeader(header, programmerType);
    const std::uint32_t fingerprint = SlotFingerprint(used);
    if (json) {
        nlohmann::json described = nlohmann::json::object();
        for (const auto& [field, value] : fields) {
            described[field] = value;
        }
        PrintJson(out, {{"programmerType", programmerType},
                        {"fingerprint", FingerprintText(fingerprint)},
                        {"usedSizeBytes", used.size()},
                        {"pages", header[SlotHeaderLayout::PageCount] +
                                      256 * header[SlotHeaderLayout::PageCount + 1]},
                        {"header", std::move(described)}});
        return;
    }
    for (const auto& [field, value] : fields) {
        out << std::left << std::setw(21) << (field + ":") << value << "\n";
    }
    out << std::left << std::setw(21) << "Fingerprint:" << FingerprintText(fingerprint) << "\n";
}

// The used bytes of the slot whose header starts at `offset` of `image`.
std::vector<std::uint8_t> UsedBytesAt(const MemoryImage& image, std::uint32_t offset,
                                      int programmerType, std::int32_t pageSize) {
    const std::uint32_t size = image.Size() > offset ? image.Size() - offset : 0;
    MemoryImage slot(size);
    for (std::uint32_t i = 0; i < size; ++i) {
        slot.SetValue(i, image.GetValue(offset + i));
    }
    return UsedSlotBytes(slot, static_cast<std::uint8_t>(programmerType), pageSize);
}

// Reads a hex file into an image of `size` bytes; the failure's text when it cannot.
std::optional<std::string> ReadImage(const std::string& fileName, MemoryImage& image,
                                     std::uint32_t size) {
    image.SetSize(size);
    try {
        // Text that is not hex is thrown as HexFormatError like any other reading failure.
        LoadHexFile(fileName, image);
    } catch (const std::exception& e) {
        // A file that cannot be opened or holds a damaged record is named by the reader.
        const std::string what = e.what();
        return what.find(fileName) != std::string::npos ? what : fileName + ": " + what;
    }
    return std::nullopt;
}

struct UnitSlot {
    SlotHeaderBytes Header;
    std::int32_t StartPage = 0;
};

// Slot `slot` (1-based) of a whole-unit image, found along the directory chain.
std::optional<UnitSlot> SlotOfUnit(const MemoryImage& image, int slot, int programmerType) {
    const ProgrammerTypeInfo* row = ProgrammerTypeRow(static_cast<std::uint8_t>(programmerType));
    SlotDirectory list;
    std::int32_t page = 0;
    std::int32_t start = 0;
    SlotHeaderBytes header{};
    while (list.EntryCount() < slot) {
        start = page;
        const auto offset =
            static_cast<std::uint64_t>(page) * static_cast<std::uint64_t>(row->PageSize);
        if (offset + kSlotHeaderSize > image.Size()) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < kSlotHeaderSize; ++i) {
            header[i] = image.GetValue(static_cast<std::uint32_t>(offset + i));
        }
        std::int32_t next = 0;
        if (ParseSlotHeader(header.data(), page, slot, list, next) != kHeaderAccepted) {
            return std::nullopt;
        }
        page = next;
    }
    return UnitSlot{header, start};
}

int RunSlotBuild(CliContext& ctx, const Args& args) {
    SlotSource source;
    SlotOptionFlags flags;
    std::string output;
    int type = 3;
    bool yes = false;
    std::optional<std::string> devices;
    CommandLine line("velto slot build", PrintBuildHelp);
    CLI::App& app = line.App();
    app.add_option("HEXFILE", source.hexFile, "HEX file")->required();
    app.add_option("-o,--output", output, "slot file")->required();
    app.add_option("--type", type, "programmer type")->check(CLI::Range(0, 3));
    app.add_option("--devices", devices, "device database");
    AddYesFlag(app, yes);
    AddSlotOptions(app, source, flags);
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    if (const auto status = CheckSlotSource(ctx, "velto slot build", source, devices)) {
        return *status;
    }
    try {
        CliSession session(ctx, nullptr, yes, devices);
        session.Offline(static_cast<std::uint8_t>(type));
        session.Show();
        if (const int status =
                SetUpSlot(ctx, session.Controller(), source, flags, "velto slot build")) {
            return status;
        }
        SlotBuildResult built = session.Controller().Upload().BuildFromWindow(UploadMode::New);
        if (built.Outcome != CommandOutcome::Done) {
            return kExitFailure;
        }
        WriteFileAtomically(output, FormatHexText(built.SlotImage, HexFormat::IntelPlain));
        std::ostream& report = ReportStream(ctx, output);
        report << output << ": slot " << TrimPadding(built.Entry->Description()) << ", "
               << built.SlotImage.Size() << " bytes, " << built.Entry->PageCount() << " pages\n";
        const ProgrammerGeometry& geometry = session.Controller().Link().Geometry;
        report << "Fingerprint: "
               << FingerprintText(SlotFingerprint(UsedSlotBytes(
                      built.SlotImage, static_cast<std::uint8_t>(type), geometry.PageSize)))
               << "\n";
        return kExitOk;
    } catch (const std::exception& e) {
        ctx.err << "velto slot build: " << e.what() << "\n";
        return kExitFailure;
    }
}

// Slot N of the connected programmer, after a Read.
int RunShowProgrammerSlot(CliContext& ctx, int slot, bool updateFirmware, bool json) {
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
    const SlotDirectory& entries = session.Controller().State.Entries;
    if (slot > entries.EntryCount()) {
        ctx.err << "velto slot show: the programmer has no slot " << slot << " (it lists "
                << entries.EntryCount() << ")\n";
        return kExitFailure;
    }
    MainWindowController& form = session.Controller();
    const auto slots = ReadSlotContents({form.Link(), form.ProgressWindows(), form.Prompts()},
                                        {entries.Get(slot - 1).StartPage()});
    if (!slots) {
        return kExitFailure;
    }
    SlotHeaderBytes header{};
    std::copy_n(slots->front().begin(), header.size(), header.begin());
    PrintHeader(ctx.out, header, form.Link().Geometry.ProgrammerType, slots->front(), json);
    return kExitOk;
}

int RunShow(CliContext& ctx, const Args& args) {
    std::optional<std::string> file;
    std::optional<int> slot;
    int type = 3;
    CommandLine line("velto slot show", PrintShowHelp);
    CLI::App& app = line.App();
    app.add_option("FILE", file, "slot or whole-unit file");
    app.add_option("--slot", slot, "slot number")->transform(SlotNumberCheck());
    app.add_option("--type", type, "programmer type")->check(CLI::Range(0, 3));
    bool updateFirmware = false;
    AddUpdateFirmwareFlag(app, updateFirmware);
    bool json = false;
    app.add_flag("--json", json, "a JSON document");
    if (const auto status = line.Parse(ctx, args)) {
        return *status;
    }
    if (!file && !slot) {
        ctx.err << "velto slot show: give SLOTFILE, FILE.prg --slot N or --slot N. Run 'velto "
                   "slot show --help'.\n";
        return kExitUsage;
    }
    if (!file) {
        return RunShowProgrammerSlot(ctx, *slot, updateFirmware, json);
    }
    const ProgrammerTypeInfo* row = ProgrammerTypeRow(static_cast<std::uint8_t>(type));
    MemoryImage image;
    if (const auto failure =
            ReadImage(*file, image,
                      static_cast<std::uint32_t>(slot ? row->DataFlashSize : row->SlotBlockSize))) {
        ctx.err << "velto slot show: " << *failure << "\n";
        return kExitFailure;
    }
    SlotHeaderBytes header{};
    std::uint32_t offset = 0;
    if (slot) {
        const auto found = SlotOfUnit(image, *slot, type);
        if (!found) {
            ctx.err << "velto slot show: " << *file << " holds no slot " << *slot << "\n";
            return kExitFailure;
        }
        header = found->Header;
        offset = static_cast<std::uint32_t>(found->StartPage) *
                 static_cast<std::uint32_t>(row->PageSize);
    } else {
        for (std::size_t i = 0; i < kSlotHeaderSize; ++i) {
            header[i] = image.GetValue(static_cast<std::uint32_t>(i));
        }
    }
    PrintHeader(ctx.out, header, type, UsedBytesAt(image, offset, type, row->PageSize), json);
    return kExitOk;
}

constexpr std::array kSlotCommands{
    Subcommand{"build", RunSlotBuild},
    Subcommand{"show", RunShow},
};

}  // namespace

int RunSlotCommand(CliContext& ctx, const Args& args) {
    return RunSubcommand(ctx, args, kSlotCommands, PrintGroupHelp, "velto slot", "command");
}

}  // namespace velto::cli
