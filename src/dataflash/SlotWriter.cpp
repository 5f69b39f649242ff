#include "dataflash/SlotWriter.h"

#include "dataflash/DataFlashOperations.h"
#include "dataflash/EmptySlot.h"
#include "link/ProgrammerLink.h"

namespace velto {

namespace {

const char* SuccessText(UploadMode mode) {
    switch (mode) {
        case UploadMode::New:
            return "Program loaded successfully";
        case UploadMode::Replace:
            return "Program replaced successfully";
        case UploadMode::Delete:
            return "Program deleted successfully";
    }
    return "";
}

}  // namespace

WritePlan PlanSlotWrite(const SlotWrite& slot, const SlotDirectory& entries,
                        const ProgrammerGeometry& geometry, bool verify) {
    WritePlan plan{slot};
    plan.Verify = verify;
    std::optional<std::size_t> target;
    for (std::int32_t i = 0; i < entries.EntryCount(); ++i) {
        const SlotEntry& entry = entries.Get(i);
        plan.Before.push_back({entry.StartPage(), entry.Header()});
        if (entry.StartPage() == slot.StartPage) {
            target = static_cast<std::size_t>(i);
        }
    }
    plan.Target = target;
    plan.Operation = target ? JournalOperation::Replace : JournalOperation::New;
    const std::int32_t number =
        geometry.ProgrammerType < 2
            ? 1
            : (target ? static_cast<std::int32_t>(*target) : entries.EntryCount()) + 1;
    plan.Subject = "Slot " + SlotNumberText(number);
    if (target) {
        const MemoryImage empty =
            EmptySlotImage(entries.Get(static_cast<std::int32_t>(*target)), geometry.PageSize);
        const SlotWrite emptySlot{empty, slot.StartPage, 1, 0, 0};
        plan.Guard = PageContent{slot.StartPage, SlotPageBytes(emptySlot, 0, geometry.PageSize)};
        plan.Fallback = {*plan.Guard};
        plan.FallbackText = plan.Subject + " was not written completely and has been marked Empty";
    } else {
        plan.Fallback = {PageContent{slot.StartPage, BlankPage(geometry.PageSize)}};
        plan.FallbackText =
            plan.Subject + " was not written completely and has been taken out of the list";
    }
    return plan;
}

SlotWriteOutcome WriteSlot(const SlotWriterPorts& ports, const MemoryImage& slotImage,
                           const SlotEntry& entry, const SlotDirectory& entries,
                           std::int32_t flashSize, std::int32_t eepromSize, UploadMode mode,
                           bool batch) {
    bool written = false;
    std::function<void(bool, const std::string&)> report;
    {
        auto view = ports.ProgressWindows.OpenProgressView();
        DataFlashOperations form(ports.Link, *view);
        view->SetCaption(DataFlashOperations::kDefaultCaption);
        view->SetMessage("Checking Programmer");
        const SlotWrite slot{slotImage, entry.StartPage(), entry.PageCount(), flashSize,
                             eepromSize};
        report = [&ports, start = slot.StartPage, count = slot.PageCount](
                     bool done, const std::string& message) {
            if (ports.Report) {
                ports.Report(WriteReport{done ? WriteOutcome::Done : WriteOutcome::Failed,
                                         VerifyResultOf(done, ports.VerifyWrites, message), start,
                                         count, message, std::nullopt});
            }
        };
        try {
            WritePlan plan = PlanSlotWrite(slot, entries, ports.Link.Geometry, ports.VerifyWrites);
            if (mode == UploadMode::Delete && plan.Target) {
                // What a Delete leaves when it is cut short is what it set out to leave.
                plan.Operation = JournalOperation::Delete;
                plan.FallbackText = plan.Subject + " has been marked Empty";
            }
            written = form.WriteImageWithProgress(plan);
        } catch (const ProgrammerError& e) {
            const auto* failed = dynamic_cast<const WriteFailed*>(&e);
            const WriteAftermath aftermath =
                failed != nullptr ? failed->Aftermath() : WriteAftermath::Unchanged;
            view->Close();
            view.reset();
            report(false, e.what());
            ports.Prompts.ShowError(e.what());
            if (aftermath == WriteAftermath::FellBack) {
                return SlotWriteOutcome::FellBack;
            }
            return aftermath == WriteAftermath::Unfinished ? SlotWriteOutcome::Unfinished
                                                           : SlotWriteOutcome::Failed;
        }
        view->Close();
    }
    if (!written) {
        report(false, "Programming Error");
        ports.Prompts.ShowError("Programming Error");
        return SlotWriteOutcome::Failed;
    }
    // The log says what happened even when a batch keeps its boxes for the end.
    report(true, SuccessText(mode));
    if (!batch) {
        ports.Prompts.Inform(SuccessText(mode));
    }
    return SlotWriteOutcome::Written;
}

void ListFallenBackSlot(SlotDirectory& entries, std::int32_t startPage) {
    for (std::int32_t i = 0; i < entries.EntryCount(); ++i) {
        if (entries.Get(i).StartPage() == startPage) {
            auto empty = std::make_unique<SlotEntry>(EmptySlotEntry(entries.Get(i)));
            entries.Delete(i);
            entries.Insert(i, std::move(empty));
            return;
        }
    }
}

}  // namespace velto
