#include "app/cli/SlotSetup.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>

#include "dataflash/SlotEntry.h"
#include "slot/DeviceDatabase.h"
#include "store/Blanks.h"
#include "store/ProgramFiles.h"
#include "window/ProfileCommands.h"
#include "window/SlotOptionsFromWindow.h"

namespace velto::cli {

namespace {

struct FamilyName {
    const char* option;
    std::int32_t index;
};
constexpr std::array<FamilyName, 4> kFamilies{{{"18f", ui::kFamily18F},
                                               {"16f", ui::kFamily16F},
                                               {"18j", ui::kFamily18J},
                                               {"18k", ui::kFamily18K}}};

struct OpsName {
    const char* option;
    std::int32_t index;
};
// The header's description bytes less the slot number and its space ("004 ").
constexpr std::size_t kDescriptionBytes = SlotHeaderLayout::DescriptionLength - 4;

constexpr std::array<OpsName, 3> kOps{
    {{"all", ui::kProgramAll}, {"data", ui::kProgramDataOnly}, {"code", ui::kProgramCodeOnly}}};

// "--x"/"--no-x": the later of the two given wins.
void AddSwitch(CLI::App& app, const std::string& on, const std::string& off,
               std::optional<bool>& value, const std::string& help) {
    app.add_flag_callback(
        on, [&value] { value = true; }, help);
    app.add_flag_callback(
        off, [&value] { value = false; }, help);
}

std::int32_t FamilyIndex(const std::string& option) {
    for (const FamilyName& f : kFamilies) {
        if (option == f.option)
            return f.index;
    }
    return -1;
}

void ListDevices(std::ostream& err, const std::vector<std::string>& devices) {
    std::vector<std::string> sorted = devices;
    std::sort(sorted.begin(), sorted.end());
    err << "Devices of the family:";
    for (const std::string& d : sorted) {
        err << " " << d;
    }
    err << (sorted.empty() ? " none\n" : "\n");
}

}  // namespace

int ExitFor(CommandOutcome outcome) {
    return outcome == CommandOutcome::Done ? kExitOk : kExitFailure;
}

void AddSlotOptions(CLI::App& app, SlotSource& source, SlotOptionFlags& flags) {
    app.add_option("--device", source.device, "device name")->required();
    app.add_option("--family", source.family, "family")
        ->check(CLI::IsMember({"18f", "16f", "18j", "18k"}));
    app.add_option("--description", source.description, "description")->required();
    app.add_option("--profile", source.profile, "profile file");
    AddSwitch(app, "--match-id", "--no-match-id", flags.matchId, "Match Device ID");
    app.add_flag_callback(
        "--lvp", [&flags] { flags.highVoltage = false; }, "low voltage");
    app.add_flag_callback(
        "--hvp", [&flags] { flags.highVoltage = true; }, "high voltage");
    AddSwitch(app, "--program-id", "--no-program-id", flags.programId, "Program User ID");
    AddSwitch(app, "--verify-config", "--no-verify-config", flags.verifyConfig,
              "Verify Configuration Bytes");
    app.add_flag("--preserve-data", flags.preserveData, "Preserve Data Memory");
    app.add_flag("--preserve-boot", flags.preserveBoot, "Preserve Boot Block");
    app.add_flag_callback(
        "--vdd-3v3", [&flags] { flags.vdd33 = true; }, "3.3 V");
    app.add_flag_callback(
        "--vdd-5v", [&flags] { flags.vdd33 = false; }, "5 V");
    AddSwitch(app, "--bulk-erase", "--no-bulk-erase", flags.bulkErase, "Bulk Erase");
    app.add_option("--ops", flags.ops, "program options")
        ->check(CLI::IsMember({"all", "data", "code"}));
    app.add_option("--limit", flags.limit, "count limit")->check(CLI::Range(1, 65535));
    app.add_option("--led-repeat", flags.ledRepeat, "LED repeat")->check(CLI::Range(0, 255));
    app.add_flag("--mask-unused", flags.maskUnused, "Mask Unimplemented Fuses to 0");
}

void PrintSlotOptionsHelp(std::ostream& out) {
    out << "Slot options (the starting state is the settings file, then --profile):\n"
           "  --device NAME               device section of DEVICES.INI (required)\n"
           "  --family 18f|16f|18j|18k    family (default: the one whose list holds NAME)\n"
           "  --description TEXT          program description, up to 28 characters (required)\n"
           "  --profile FILE.prj          apply a profile before the flags below\n"
           "  --match-id, --no-match-id   Match Device ID\n"
           "  --lvp, --hvp                low or high voltage programming\n"
           "  --program-id, --no-program-id          Program User ID\n"
           "  --verify-config, --no-verify-config    Verify Configuration Bytes\n"
           "  --preserve-data             Preserve Data Memory\n"
           "  --preserve-boot             Preserve Boot Block (K22/K80 devices)\n"
           "  --vdd-3v3, --vdd-5v         target supply 3.3 V or 5 V\n"
           "  --bulk-erase, --no-bulk-erase          Bulk Erase\n"
           "  --ops all|data|code         Program All / Data Only / Code Only (PIC16)\n"
           "  --limit N                   limit the programs allowed to N (1..65535)\n"
           "  --led-repeat N              LED (error) repeat number (0..255)\n"
           "  --mask-unused               Mask Unimplemented Fuses to 0 (PIC18 J)\n"
           "  --devices INIFILE           use INIFILE instead of the program's DEVICES.INI\n"
           "  --yes                       answer Yes to every question\n";
}

std::optional<int> CheckSlotSource(CliContext& ctx, std::string_view command,
                                   const SlotSource& source,
                                   const std::optional<std::string>& devices) {
    const std::string description = TrimBlanks(source.description);
    if (description.size() > kDescriptionBytes) {
        ctx.err << command << ": --description \"" << description << "\" is " << description.size()
                << " bytes long; a slot holds " << kDescriptionBytes
                << " (a letter outside ASCII takes 2 or more)\n";
        return kExitUsage;
    }
    const bool readable = InputReadable(ctx, command, source.hexFile) &&
                          (!source.profile || InputReadable(ctx, command, *source.profile)) &&
                          (!devices || InputReadable(ctx, command, *devices));
    if (!readable) {
        return kExitFailure;
    }
    if (source.profile) {
        try {
            CheckIsProfile(*source.profile);
        } catch (const std::runtime_error& e) {
            ctx.err << command << ": " << e.what() << "\n";
            return kExitFailure;
        }
    }
    return std::nullopt;
}

int SetUpSlot(CliContext& ctx, MainWindowController& form, const SlotSource& source,
              const SlotOptionFlags& flags, const std::string& command) {
    SlotOptionsActions& slot = form.SlotOptions();
    if (source.profile) {
        form.Profiles().LoadProfileFrom(std::filesystem::absolute(*source.profile));
    }

    // The family: the one named, else the first of the list that holds the device.
    const DeviceDatabase database(form.State.ProgramFolder);
    if (!database.Exists()) {
        ctx.err << command << ": no " << kDeviceFileName << " in "
                << form.State.ProgramFolder.string() << "\n";
        return kExitFailure;
    }
    const std::vector<std::string> sections = database.SectionNames();
    // The database finds a device whatever its letter case; the device list shows the
    // section's own spelling.
    const auto section = std::find_if(sections.begin(), sections.end(), [&](const std::string& s) {
        return SameIgnoringCase(s, source.device);
    });
    const std::string device = section != sections.end() ? *section : source.device;
    const std::int32_t offered = slot.OfferedFamilyCount();
    std::int32_t family = source.family ? FamilyIndex(*source.family) : -1;
    if (!source.family) {
        for (std::int32_t f = 0; f < offered && family < 0; ++f) {
            const auto devices = FamilyDevices(FamilyOfItem(f), sections);
            if (std::find(devices.begin(), devices.end(), device) != devices.end()) {
                family = f;
            }
        }
        if (family < 0 && offered <= ui::kFamily18K && IsFamilyDevice(PicFamily::Pic18K, device) &&
            section != sections.end()) {
            ctx.err << command << ": " << device
                    << " is a PIC18 K device, and this programmer type does not offer the PIC18 "
                       "K family\n";
            return kExitUsage;
        }
        if (family < 0) {
            ctx.err << command << ": unknown device '" << source.device << "'\n";
            const std::int32_t selected = slot.SelectedFamily();
            ListDevices(ctx.err,
                        FamilyDevices(FamilyOfItem(selected < 0 ? 0 : selected), sections));
            return kExitUsage;
        }
    }
    if (family >= offered) {
        ctx.err << command << ": the family '" << *source.family
                << "' is not offered for this programmer\n";
        return kExitUsage;
    }
    slot.SelectFamily(family);
    if (!slot.SelectDevice(device)) {
        ctx.err << command << ": unknown device '" << source.device << "' in the family\n";
        ListDevices(ctx.err, slot.DeviceNames());
        return kExitUsage;
    }

    if (flags.matchId)
        slot.SetMatchDeviceId(*flags.matchId);
    if (flags.highVoltage)
        slot.SetHighVoltage(*flags.highVoltage);
    if (flags.programId)
        slot.SetProgramUserId(*flags.programId);
    if (flags.verifyConfig)
        slot.SetVerifyConfiguration(*flags.verifyConfig);
    if (flags.preserveData)
        slot.SetPreserveDataMemory(true);
    if (flags.preserveBoot)
        slot.SetPreserveBootBlock(true);
    if (flags.vdd33)
        slot.SetSupply3V3(*flags.vdd33);
    if (flags.bulkErase)
        slot.SetBulkErase(*flags.bulkErase);
    if (flags.ops) {
        for (const OpsName& o : kOps) {
            if (*flags.ops == o.option)
                slot.SetProgramChoice(o.index);
        }
    }
    if (flags.limit)
        slot.LimitPrograms(*flags.limit);
    if (flags.ledRepeat)
        slot.SetLedRepeat(*flags.ledRepeat);
    if (flags.maskUnused)
        slot.SetMaskUnusedFuses(true);

    slot.UseHexFile(std::filesystem::absolute(source.hexFile));
    slot.SetDescription(TrimBlanks(source.description));
    return kExitOk;
}

std::int32_t SelectSlotRow(CliContext& ctx, MainWindowController& form, int slot,
                           const std::string& command) {
    const std::int32_t count = form.State.Entries.EntryCount();
    if (slot < 1 || slot > count) {
        ctx.err << command << ": the programmer has no slot " << slot << " (it lists " << count
                << ")\n";
        return 0;
    }
    form.Slots().SelectSlot(slot);
    return slot;
}

}  // namespace velto::cli
