#include "app/cli/CliJson.h"

#include <ostream>

#include "dataflash/SlotFingerprint.h"
#include "ports/ProgrammerTypeDialog.h"
#include "window/SlotOptionsJson.h"
#include "window/SlotRows.h"

namespace velto::cli {

namespace {

nlohmann::json OptionalNumber(const std::optional<std::uint8_t>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

nlohmann::json SlotJson(const SlotEntry& entry, std::int32_t index) {
    const SlotRowLabels labels = LabelsForSlot(entry, index);
    const SlotDetails details = DecodeSlotDetails(entry);
    const bool empty = TrimSpaces(labels.Caption) == "Empty";
    nlohmann::json count = nullptr;
    if (details.CountLimit && !empty) {
        count = {{"programmed", details.CurrentCount}, {"limit", *details.CountLimit}};
    }
    return {{"number", index + 1},
            {"description", TrimSpaces(labels.Caption)},
            {"empty", empty},
            {"filename", TrimPadding(entry.Filename())},
            {"device", TrimPadding(entry.Device())},
            {"startPage", entry.StartPage()},
            {"pages", entry.PageCount()},
            {"count", count}};
}

nlohmann::json UsageJson(const ProgrammerUsage& usage) {
    return {{"slotsUsed", usage.SlotsUsed}, {"emptySlots", usage.EmptySlots},
            {"maxSlots", usage.MaxSlots},   {"pagesUsed", usage.PagesUsed},
            {"pagesFree", usage.PagesFree}, {"pagesTotal", usage.PagesTotal}};
}

nlohmann::json ProgrammerJson(const ProgrammerGeometry& g) {
    const std::int32_t pageSize = g.PageSize > 0 ? g.PageSize : 1;
    return {{"type", g.ProgrammerType},
            {"typeName", g.ProgrammerType < kProgrammerTypeItems.size()
                             ? nlohmann::json(std::string(kProgrammerTypeItems[g.ProgrammerType]))
                             : nlohmann::json(nullptr)},
            {"programmer", g.Caption},
            {"dataFlashSizeBytes", g.DataFlashSize},
            {"pageSizeBytes", g.PageSize},
            {"pages", g.DataFlashSize / pageSize},
            {"maxSlots", g.MaxSlots},
            {"slotBlockSizeBytes", g.SlotBlockSize},
            {"slotPages", g.SlotBlockSize / pageSize},
            {"firmwareVersionExpected", g.ExpectedFirmwareVersion},
            {"firmwareVersionReported", OptionalNumber(g.ReportedFirmwareVersion)},
            {"hardwareVersion", OptionalNumber(g.ReportedHardwareVersion)}};
}

nlohmann::json DetailsJson(const SlotDetails& d) {
    nlohmann::json document = SlotOptionsJson<nlohmann::json>(d);
    document["device"] = d.DeviceName;
    document["currentCount"] = d.CurrentCount;
    document["filename"] = d.Filename;
    return document;
}

nlohmann::json FingerprintJson(std::optional<std::uint32_t> fingerprint) {
    return fingerprint ? nlohmann::json(FingerprintText(*fingerprint)) : nlohmann::json(nullptr);
}

void PrintJson(std::ostream& out, const nlohmann::json& document) {
    // A file name or text that is not UTF-8 (a Latin-1 name from an old stick) is shown with
    // its bad bytes replaced, never a reason to fail.
    out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

}  // namespace velto::cli
