#pragma once

#include <filesystem>
#include <optional>

#include "dataflash/SlotDirectory.h"
#include "dataflash/SlotEntry.h"
#include "dataflash/WriteJournal.h"
#include "dataflash/WriteReport.h"
#include "link/ProgrammerLink.h"
#include "ports/Prompter.h"

namespace velto {

// Whether the programmer just read is the one a journal was written for.
enum class JournalMatch {
    Same,        // everything recorded matches (a portable programmer: its tag too)
    Another,     // its serial number, type, firmware version or tag is another's
    CannotTell,  // same serial number, type and firmware at another USB location, no tag
};
JournalMatch MatchProgrammer(const ProgrammerIdentity& recorded, const ProgrammerIdentity& now);

// What the journal's commit page holds now.
enum class CommitPageState { AsBefore, Guard, PartlyWritten, Complete, Fallback, Foreign };
CommitPageState ClassifyCommitPage(const UnfinishedWrite& write, const PageBytes& page);

// Whether the directory read now lists the slots the write left alone as the journal recorded
// them (those the chain no longer reaches past the commit page excepted).
bool DirectoryAgrees(const UnfinishedWrite& write, const SlotDirectory& entries,
                     CommitPageState state);

// The programmer the link has open; `tag` is the tag it held when it was read.
ProgrammerIdentity IdentityOf(const ProgrammerLink& link, std::optional<std::uint16_t> tag);

struct RepairChoices {
    // When a journal waits for a programmer this one cannot be told apart from: the window asks
    // the user; the command line leaves it and names the command that applies it.
    bool AskWhenIdentical = true;
    // A journal the user has said belongs to the programmer read (`velto journal apply`).
    std::optional<std::filesystem::path> Confirmed;
};

// Finishes a write that a journal in the settings folder says was cut short, when the
// programmer just read is the one it was writing: a write whose last page is in place is
// complete; one that never got past its old state changed nothing; a commit page that holds
// the guard, the fallback or a page part way to one of them is set to the fallback, read back,
// and `entries` read again. Nothing is written to a programmer that is not the journal's, nor
// when the commit page or the directory holds what the journal does not know: the user is told
// which programmer and which write the journal waits for. A damaged journal is set aside,
// never acted on. Needs an open link and an identified programmer whose directory `entries`
// holds. Raises ProgrammerError when the repair itself fails; the journal then stays. `report`
// hears of a repair (outcome Repaired) before the user does.
void RepairUnfinishedWrite(ProgrammerLink& link, SlotDirectory& entries, Prompter& prompts,
                           const WriteReportSink& report = {}, const RepairChoices& choices = {});

// The journal that waits for the programmer the link has open (or for one that may be it), in
// words: a write, an erase or a unit load must not begin before it is settled.
std::optional<std::string> JournalWaitingFor(const ProgrammerLink& link);

}  // namespace velto
