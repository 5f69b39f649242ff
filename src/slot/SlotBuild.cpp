#include "slot/SlotBuild.h"

#include <algorithm>
#include <optional>
#include <string>

#include "hex/HexFile.h"
#include "slot/ConvertHex.h"
#include "slot/ProgramCheckText.h"
#include "slot/SlotAssembly.h"
#include "slot/SlotDescription.h"
#include "slot/SlotHeader.h"
#include "slot/UploadDevice.h"

namespace velto {

namespace {

constexpr std::size_t kFilenameMinLength = 20;

std::string NameWithoutFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file read whole, as the check sees it. The PIC18 conversion sorts the HEX file's records
// into the code and the data EEPROM without checking them, so a damaged record would only come
// to light when one of those parts is read, at a line number of that part: it is named in the
// user's file instead, at its own line, before anything is converted.
struct CheckedFile {
    std::optional<ProgramCheck> Check;
    std::optional<std::string> Damage;
};

CheckedFile CheckFile(const SlotBuildRecord& data) {
    CheckedFile checked;
    try {
        checked.Check = CheckProgramFile(data.HexFileName, data);
    } catch (const HexChecksumError& e) {
        checked.Damage = e.what();
    } catch (const std::exception&) {
        // A file that cannot be read, in no hex format or beyond 16 MiB: the conversion finds
        // and reports it.
    }
    return checked;
}

bool Finds(const ProgramCheck& check, CheckFindingKind kind) {
    return std::any_of(check.Findings.begin(), check.Findings.end(),
                       [kind](const CheckFinding& f) { return f.Kind == kind; });
}

}  // namespace

std::unique_ptr<SlotEntry> PrepareEntry(const SlotRequest& request, const SlotDirectory& entries,
                                        const SlotBuildRecord& data, std::uint8_t programmerType,
                                        Prompter& prompts) {
    const std::string& typed = request.Description;
    if (typed.empty() || typed == kDescriptionPrompt || typed.find("Empty") != std::string::npos) {
        prompts.Inform("Please enter a Program Description");
        return nullptr;
    }
    std::int32_t number = 1;
    if (request.Mode == UploadMode::Replace) {
        number = request.ReplaceIndex + 1;
    } else if (programmerType >= 2) {
        number = entries.EntryCount() + 1;
    }
    std::string description =
        FitSlotText(SlotNumberText(number) + " " + typed, SlotHeaderLayout::DescriptionLength);
    description.resize(SlotHeaderLayout::DescriptionLength, ' ');

    std::int32_t startPage = 0;
    std::int32_t nextPage = 0;
    std::int32_t pageCount = 0;
    if (request.Mode == UploadMode::Replace) {
        const SlotEntry& replaced = entries.Get(request.ReplaceIndex);
        startPage = replaced.StartPage();
        nextPage = replaced.NextPage();
        pageCount = replaced.PageCount();
    } else if (entries.EntryCount() > 0) {
        startPage = entries.Get(entries.EntryCount() - 1).NextPage();
        nextPage = startPage;
    }
    std::string filename = NameWithoutFolder(data.HexFileName);
    if (filename.size() < kFilenameMinLength) {
        filename.resize(kFilenameMinLength, ' ');
    }
    SlotHeaderBytes header;
    header.fill(0xFF);
    return std::make_unique<SlotEntry>(startPage, nextPage, pageCount, description, filename,
                                       data.DeviceName, header);
}

CommandOutcome ReviewCheck(const ProgramCheck& check, Prompter& prompts, bool showSummary) {
    if (check.Refused()) {
        prompts.Ask(MsgKind::Error, kProgramCheckTitle, CheckReviewText(check), MsgButtons::Ok,
                    MsgResult::Ok);
        return CommandOutcome::Failed;
    }
    if (!check.HasWarnings() && !showSummary) {
        return CommandOutcome::Done;
    }
    const MsgResult answer =
        prompts.ReviewProgramCheck(check.HasWarnings() ? MsgKind::Warning : MsgKind::Information,
                                   kProgramCheckTitle, CheckReviewText(check));
    return answer == MsgResult::Yes || answer == MsgResult::Ok ? CommandOutcome::Done
                                                               : CommandOutcome::Declined;
}

SlotBuildResult BuildSlot(const SlotBuildContext& context, const SlotRequest& request) {
    SlotBuildResult result;
    Prompter& prompts = context.Prompts;
    SlotBuildRecord& data = context.Data;
    if (const auto fault = DeviceDataFault(data)) {
        prompts.ShowError(*fault);
        return result;
    }
    const CheckedFile checked = CheckFile(data);
    if (checked.Damage) {
        prompts.ShowError(*checked.Damage);
        return result;
    }
    bool defaultsAccepted = false;
    if (checked.Check) {
        result.Outcome = ReviewCheck(*checked.Check, prompts, context.ShowCheckSummary);
        if (result.Outcome != CommandOutcome::Done) {
            return result;
        }
        result.Outcome = CommandOutcome::Failed;
        defaultsAccepted = Finds(*checked.Check, CheckFindingKind::ConfigurationMissing);
    }

    SlotOptions options = context.Options();
    const ConversionContext conversion{data, prompts, options.PreserveData, options.MaskUnusedFuses,
                                       defaultsAccepted};
    ConvertedProgram program;
    result.Outcome = ConvertProgram(conversion, program);
    if (result.Outcome != CommandOutcome::Done) {
        return result;
    }
    result.Outcome = CommandOutcome::Failed;
    if (context.SyncOptions) {
        context.SyncOptions();
    }
    options = context.Options();

    MemoryImage header(kHeaderImageSize);
    const auto prepared =
        PrepareEntry(request, context.Entries, data, context.Geometry.ProgrammerType, prompts);
    if (!prepared) {
        return result;
    }
    if (context.EntryPrepared) {
        context.EntryPrepared(*prepared);
    }
    try {
        BuildHeader(header, data, options, prompts);
    } catch (const HeaderTextError& e) {
        prompts.ShowError("DEVICES.INI, device " + data.DeviceName + ": " + e.what());
        return result;
    }
    AssembledSlot slot;
    const AssemblyContext assembly{header,           data,         options, program,
                                   context.Geometry, request.Mode, prompts};
    result.Outcome = AssembleSlot(assembly, *prepared, slot);
    if (result.Outcome == CommandOutcome::Done) {
        result.SlotImage = std::move(slot.Image);
        result.Entry = std::move(slot.Entry);
    }
    return result;
}

}  // namespace velto
