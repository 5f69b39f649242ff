#include "dataflash/UnfinishedWriteRepair.h"

#include <algorithm>

#include "dataflash/PageTransfer.h"
#include "dataflash/ReadSlotDirectory.h"

namespace velto {

namespace {

// The header without its link to the next slot: a page whose link was cut short still names
// the slot it was written for.
bool SameHeaderBody(const PageBytes& a, const PageBytes& b) {
    return a.size() >= kSlotHeaderSize && b.size() >= kSlotHeaderSize &&
           std::equal(a.begin() + SlotHeaderLayout::Mark, a.begin() + kSlotHeaderSize,
                      b.begin() + SlotHeaderLayout::Mark);
}

std::string WriteText(const UnfinishedWrite& write) {
    return write.WholeUnit ? std::string("the load of the programmer")
                           : "the write of " + write.Subject;
}

std::string Capital(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

// "The journal F of the write of Slot 004 (2026-...) waits for programmer ZRMA at 1-1".
std::string WaitingText(const UnfinishedWrite& write, const std::filesystem::path& file) {
    return "The journal " + file.string() + " of " + WriteText(write) + " begun " + write.Time +
           " waits for programmer " + write.Programmer.Text();
}

std::string CommandsText(const std::filesystem::path& file) {
    return "To repair it on the programmer read: velto --programmer SERIAL-OR-LOCATION journal "
           "apply " +
           file.string() + "\rTo drop it: velto journal discard " + file.string();
}

// The slot number the journal's write was for (as listed, from 1); none for a whole unit.
std::optional<std::int32_t> JournalSlot(const UnfinishedWrite& write) {
    if (write.WholeUnit) {
        return std::nullopt;
    }
    if (write.Programmer.ProgrammerType < 2) {
        return 1;
    }
    const std::size_t index = write.Target ? *write.Target : write.Before.size();
    return static_cast<std::int32_t>(index) + 1;
}

void RemoveJournal(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

// The slots past the commit page that the chain no longer reaches are read where they start:
// each must still hold the header recorded, or this is not the programmer the write left.
bool UnlistedSlotsAgree(ProgrammerLink& link, const UnfinishedWrite& write,
                        const SlotDirectory& entries) {
    if (write.WholeUnit) {
        return true;
    }
    for (std::size_t i = 0; i < write.Before.size(); ++i) {
        const DirectorySlot& slot = write.Before[i];
        if ((write.Target && i == *write.Target) || slot.StartPage < write.Commit.Page) {
            continue;
        }
        bool listed = false;
        for (std::int32_t e = 0; e < entries.EntryCount() && !listed; ++e) {
            listed = entries.Get(e).StartPage() == slot.StartPage;
        }
        if (listed) {
            continue;  // compared with the directory already
        }
        const auto page = ReadWholePage(link, slot.StartPage);
        if (!page) {
            throw ProgrammerError("Error reading Programmer Page " +
                                  std::to_string(slot.StartPage));
        }
        if (!std::equal(slot.Header.begin(), slot.Header.end(), page->begin())) {
            return false;
        }
    }
    return true;
}

// Settles one journal that belongs to the programmer read (or that the user says does).
void Settle(ProgrammerLink& link, SlotDirectory& entries, Prompter& prompts,
            const WriteReportSink& report, const UnfinishedWrite& write,
            const std::filesystem::path& file) {
    if (write.PageSize != link.Geometry.PageSize ||
        write.PageCount != link.Geometry.DataFlashSize / std::max(link.Geometry.PageSize, 1)) {
        prompts.ShowError(WaitingText(write, file) +
                          ", whose pages differ from this one's: nothing was written\r" +
                          CommandsText(file));
        return;
    }
    const auto page = ReadWholePage(link, write.Commit.Page);
    if (!page) {
        throw ProgrammerError("Error reading Programmer Page " + std::to_string(write.Commit.Page));
    }
    // The record goes to the write log before the journal goes, so that a kill in between
    // leaves the journal (and the next Read settles it again), never a write without a record.
    // A repair that took the write's slot away, or emptied the one it replaced, lost data: a
    // warning.
    const auto settle = [&](const std::string& text, VerifyResult verify, bool lostData) {
        if (report) {
            report(WriteReport{WriteOutcome::Repaired, verify, write.Commit.Page, 1, text,
                               JournalSlot(write)});
        }
        RemoveJournal(file);
        prompts.Ask(lostData ? MsgKind::Warning : MsgKind::Information, "", text, MsgButtons::Ok,
                    MsgResult::Ok);
    };
    const bool fallbackLosesData = write.Operation != JournalOperation::Delete;
    const CommitPageState state = ClassifyCommitPage(write, *page);
    if (state == CommitPageState::Foreign || !DirectoryAgrees(write, entries, state) ||
        !UnlistedSlotsAgree(link, write, entries)) {
        prompts.ShowError(WaitingText(write, file) + ", but this programmer (" +
                          IdentityOf(link, link.HeldTag).Text() +
                          ") holds slots that write never left: nothing was written\r" +
                          CommandsText(file));
        return;
    }
    switch (state) {
        case CommitPageState::Complete:
            if (write.Operation == JournalOperation::Delete) {
                settle(Capital(WriteText(write)) + " had been interrupted\r" + write.Subject +
                           " is marked Empty",
                       VerifyResult::NotRun, false);
            } else {
                settle("The interrupted " + WriteText(write).substr(4) +
                           " had been completed before the link was lost",
                       VerifyResult::NotRun, false);
            }
            return;
        case CommitPageState::AsBefore:
            settle(
                "The interrupted " + WriteText(write).substr(4) + " had not changed the programmer",
                VerifyResult::NotRun, false);
            return;
        case CommitPageState::Fallback:
            settle(Capital(WriteText(write)) + " had been interrupted\r" + write.FallbackText,
                   VerifyResult::Passed, fallbackLosesData);
            return;
        default:
            break;
    }
    for (const PageContent& fallback : write.Fallback) {
        if (!SendPage(link, fallback) || ReadWholePage(link, fallback.Page) != fallback.Bytes) {
            throw ProgrammerError(Capital(WriteText(write)) + " could not be repaired (page " +
                                  std::to_string(fallback.Page) +
                                  "). Read the programmer again to retry");
        }
    }
    ReadSlotDirectory(link, entries);
    settle(Capital(WriteText(write)) + " had been interrupted\r" + write.FallbackText,
           VerifyResult::Passed, fallbackLosesData);
}

}  // namespace

JournalMatch MatchProgrammer(const ProgrammerIdentity& recorded, const ProgrammerIdentity& now) {
    if (recorded.Serial != now.Serial || recorded.ProgrammerType != now.ProgrammerType ||
        (recorded.FirmwareVersion && now.FirmwareVersion &&
         *recorded.FirmwareVersion != *now.FirmwareVersion)) {
        return JournalMatch::Another;
    }
    if (recorded.Tag) {
        // A portable programmer keeps the tag of the PC that wrote it: it says which one it is,
        // wherever it is plugged in.
        return now.Tag == recorded.Tag ? JournalMatch::Same : JournalMatch::Another;
    }
    return recorded.Location == now.Location ? JournalMatch::Same : JournalMatch::CannotTell;
}

CommitPageState ClassifyCommitPage(const UnfinishedWrite& write, const PageBytes& page) {
    if (page == write.Commit.Bytes) {
        return CommitPageState::Complete;
    }
    if (page == write.OldCommit) {
        return CommitPageState::AsBefore;
    }
    for (const PageContent& fallback : write.Fallback) {
        if (page == fallback.Bytes) {
            return CommitPageState::Fallback;
        }
    }
    if (write.Guard && page == write.Guard->Bytes) {
        return CommitPageState::Guard;
    }
    // A page write cut short: no header at all, or the header of a state the write sends there
    // with the rest of the page unlike it.
    if (page.size() <= SlotHeaderLayout::Mark || page[SlotHeaderLayout::Mark] != 0x00) {
        return CommitPageState::PartlyWritten;
    }
    std::vector<const PageBytes*> states{&write.Commit.Bytes, &write.OldCommit};
    for (const PageContent& fallback : write.Fallback) {
        states.push_back(&fallback.Bytes);
    }
    if (write.Guard) {
        states.push_back(&write.Guard->Bytes);
    }
    for (const PageBytes* state : states) {
        if (SameHeaderBody(page, *state)) {
            return CommitPageState::PartlyWritten;
        }
    }
    return CommitPageState::Foreign;
}

bool DirectoryAgrees(const UnfinishedWrite& write, const SlotDirectory& entries,
                     CommitPageState state) {
    const bool untouched = state == CommitPageState::AsBefore;
    if (write.WholeUnit && !untouched) {
        return true;  // the old directory is gone by design
    }
    for (std::size_t i = 0; i < write.Before.size(); ++i) {
        if (write.Target && i == *write.Target) {
            continue;
        }
        const DirectorySlot& slot = write.Before[i];
        const SlotEntry* listed = nullptr;
        for (std::int32_t e = 0; e < entries.EntryCount() && listed == nullptr; ++e) {
            if (entries.Get(e).StartPage() == slot.StartPage) {
                listed = &entries.Get(e);
            }
        }
        // A slot past the commit page is out of the chain while that page is cut short.
        const bool reachable = slot.StartPage < write.Commit.Page || untouched;
        if ((listed == nullptr && reachable) ||
            (listed != nullptr && listed->Header() != slot.Header)) {
            return false;
        }
    }
    return true;
}

ProgrammerIdentity IdentityOf(const ProgrammerLink& link, std::optional<std::uint16_t> tag) {
    ProgrammerIdentity identity;
    identity.Serial = link.OpenedSerial;
    identity.Location = link.OpenedLocation;
    identity.ProgrammerType = link.Geometry.ProgrammerType;
    identity.FirmwareVersion = link.Geometry.ReportedFirmwareVersion;
    if (link.Geometry.ProgrammerType == 3) {
        identity.Tag = tag;
    }
    return identity;
}

void RepairUnfinishedWrite(ProgrammerLink& link, SlotDirectory& entries, Prompter& prompts,
                           const WriteReportSink& report, const RepairChoices& choices) {
    const std::filesystem::path& folder = link.SettingsFolder;
    if (folder.empty()) {
        return;
    }
    const ProgrammerIdentity now = IdentityOf(link, link.HeldTag);
    RemoveLeftoverJournalTemporaries(folder, now);
    for (const JournalFile& file : FindJournals(folder)) {
        if (!file.Reading.Write) {
            const auto aside = SetJournalAside(file.Path);
            prompts.ShowError("The journal " + file.Path.string() + " of an interrupted write is " +
                              "damaged (" + file.Reading.Problem + ") and was not acted on: it " +
                              "is kept as " + aside.string() +
                              ". The programmer it was for may list the slot it was writing " +
                              "half written: read that programmer and write the slot again");
            continue;
        }
        const UnfinishedWrite& write = *file.Reading.Write;
        std::error_code ignored;
        const bool confirmed = choices.Confirmed &&
                               std::filesystem::equivalent(*choices.Confirmed, file.Path, ignored);
        JournalMatch match = MatchProgrammer(write.Programmer, now);
        if (confirmed && match != JournalMatch::Another) {
            match = JournalMatch::Same;
        }
        const bool ours =
            UnfinishedWritePath(folder, write.Programmer) == UnfinishedWritePath(folder, now);
        if (match == JournalMatch::Another) {
            if (ours || confirmed) {
                prompts.ShowError(WaitingText(write, file.Path) + ", which this one (" +
                                  now.Text() + ") is not: nothing was written\r" +
                                  CommandsText(file.Path));
            }
            continue;
        }
        if (match == JournalMatch::CannotTell) {
            const std::string question = WaitingText(write, file.Path) + ". This programmer (" +
                                         now.Text() + ") cannot be told apart from it.";
            if (!choices.AskWhenIdentical) {
                prompts.ShowError(question + " Nothing was written\r" + CommandsText(file.Path));
                continue;
            }
            if (prompts.Ask(MsgKind::Warning, "", question + "\r\rIs it that programmer?",
                            MsgButtons::YesNo, MsgResult::No) != MsgResult::Yes) {
                continue;
            }
        }
        Settle(link, entries, prompts, report, write, file.Path);
    }
}

std::optional<std::string> JournalWaitingFor(const ProgrammerLink& link) {
    if (link.SettingsFolder.empty()) {
        return std::nullopt;
    }
    const ProgrammerIdentity now = IdentityOf(link, link.HeldTag);
    const std::filesystem::path own = UnfinishedWritePath(link.SettingsFolder, now);
    for (const JournalFile& file : FindJournals(link.SettingsFolder)) {
        if (file.Reading.Write &&
            MatchProgrammer(file.Reading.Write->Programmer, now) != JournalMatch::Another) {
            return WaitingText(*file.Reading.Write, file.Path);
        }
        if (file.Path == own) {
            return "The journal " + own.string() + " waits for programmer " + now.Text();
        }
    }
    return std::nullopt;
}

}  // namespace velto
