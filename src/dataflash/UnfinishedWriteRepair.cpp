#include "dataflash/UnfinishedWriteRepair.h"

#include <algorithm>

#include "dataflash/PageTransfer.h"
#include "dataflash/ReadSlotDirectory.h"
#include "dataflash/WriteJournal.h"

namespace velto {

namespace {

enum class Found { Complete, Untouched, Repair, Foreign };

SlotHeaderBytes HeaderOf(const PageBytes& page) {
    SlotHeaderBytes header{};
    header.fill(0xFF);
    std::copy_n(page.begin(), std::min(page.size(), kSlotHeaderSize), header.begin());
    return header;
}

// Whether the directory still lists every slot the write left alone, as it was.
bool OthersUnchanged(const UnfinishedWrite& write, const SlotDirectory& entries) {
    for (std::size_t i = 0; i < write.Before.size(); ++i) {
        if (write.Target && i == *write.Target) {
            continue;
        }
        const DirectorySlot& slot = write.Before[i];
        bool listed = false;
        for (std::int32_t e = 0; e < entries.EntryCount() && !listed; ++e) {
            listed = entries.Get(e).StartPage() == slot.StartPage &&
                     entries.Get(e).Header() == slot.Header;
        }
        if (!listed) {
            return false;
        }
    }
    return true;
}

Found Classify(const UnfinishedWrite& write, const PageBytes& page, const SlotDirectory& entries) {
    if (page == write.Commit.Bytes) {
        return Found::Complete;
    }
    const SlotHeaderBytes header = HeaderOf(page);
    if (write.Guard && header == *write.Guard) {
        return Found::Repair;
    }
    for (const PageContent& fallback : write.Fallback) {
        if (fallback.Page == write.Commit.Page && header == HeaderOf(fallback.Bytes)) {
            return Found::Repair;
        }
    }
    if (write.Target) {
        if (header == write.Before[*write.Target].Header) {
            return Found::Untouched;
        }
    } else if (write.WholeUnit) {
        if (!write.Before.empty() && write.Before.front().StartPage == 0 &&
            header == write.Before.front().Header) {
            return Found::Untouched;
        }
        return Found::Foreign;
    } else if (header[SlotHeaderLayout::Mark] != 0x00) {
        // An appended slot whose header never arrived is not listed.
        return Found::Untouched;
    }
    const bool recognised =
        write.Before.size() > (write.Target ? 1u : 0u) && OthersUnchanged(write, entries);
    return recognised ? Found::Repair : Found::Foreign;
}

// The slot number the journal's write was for (as listed, from 1); none for a whole unit.
std::optional<std::int32_t> JournalSlot(const UnfinishedWrite& write) {
    if (write.WholeUnit) {
        return std::nullopt;
    }
    if (write.ProgrammerType < 2) {
        return 1;
    }
    const std::size_t index = write.Target ? *write.Target : write.Before.size();
    return static_cast<std::int32_t>(index) + 1;
}

}  // namespace

void RepairUnfinishedWrite(ProgrammerLink& link, SlotDirectory& entries, Prompter& prompts,
                           const WriteReportSink& report) {
    const std::filesystem::path& folder = link.SettingsFolder;
    if (folder.empty()) {
        return;
    }
    const auto write = LoadUnfinishedWrite(folder);
    if (!write || write->ProgrammerType != link.Geometry.ProgrammerType) {
        return;
    }
    if (!write->Target && !write->WholeUnit && !OthersUnchanged(*write, entries)) {
        return;  // an appended slot's neighbours tell whose programmer this is
    }
    const auto page = ReadWholePage(link, write->Commit.Page);
    if (!page) {
        throw ProgrammerError("Error reading Programmer Page " +
                              std::to_string(write->Commit.Page));
    }
    const auto tell = [&](const std::string& text, VerifyResult verify) {
        if (report) {
            report(WriteReport{WriteOutcome::Repaired, verify, write->Commit.Page, 1, text,
                               JournalSlot(*write)});
        }
        prompts.Inform(text);
    };
    switch (Classify(*write, *page, entries)) {
        case Found::Foreign:
            return;
        case Found::Complete:
            ClearUnfinishedWrite(folder);
            tell("The interrupted write of " + write->Subject +
                     " had been completed before the link was lost",
                 VerifyResult::NotRun);
            return;
        case Found::Untouched:
            ClearUnfinishedWrite(folder);
            tell("The interrupted write of " + write->Subject + " had not changed the programmer",
                 VerifyResult::NotRun);
            return;
        case Found::Repair:
            break;
    }
    for (const PageContent& fallback : write->Fallback) {
        if (!SendPage(link, fallback) || ReadWholePage(link, fallback.Page) != fallback.Bytes) {
            throw ProgrammerError("The interrupted write of " + write->Subject +
                                  " could not be repaired (page " + std::to_string(fallback.Page) +
                                  "). Read the programmer again to retry");
        }
    }
    ClearUnfinishedWrite(folder);
    ReadSlotDirectory(link, entries);
    tell("The write of " + write->Subject + " had been interrupted\r" + write->FallbackText,
         VerifyResult::Passed);
}

}  // namespace velto
