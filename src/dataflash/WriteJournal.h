#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dataflash/PageTransfer.h"
#include "dataflash/SlotEntry.h"

namespace velto {

// One slot of the directory as it was before a write: where its header sits and the header.
struct DirectorySlot {
    std::int32_t StartPage = 0;
    SlotHeaderBytes Header{};
};

// Which kind of write a journal stands for; it decides what the user is told.
enum class JournalOperation { New, Replace, Delete, LoadUnit };

// The operation's word in the journal and in `velto journal show`: "new", "load-unit".
const char* OperationName(JournalOperation operation);

// How a write that cannot finish is undone, the same whether at once or at the next Read: the
// pages that leave no half-written slot listed, what the user is then told, and what the
// directory held before, by which the programmer is recognised.
struct WriteRecovery {
    // A whole-unit load rather than one slot.
    bool WholeUnit = false;
    JournalOperation Operation = JournalOperation::New;
    // "Slot 004", "The programmer": what the user is told about.
    std::string Subject;
    std::vector<PageContent> Fallback;
    // What the user is told once the fallback pages are written.
    std::string FallbackText;
    std::vector<DirectorySlot> Before;
    // The slot of `Before` that the write overwrites; none for an appended slot or a whole unit.
    std::optional<std::size_t> Target;
};

// What tells one programmer from another, as far as the loader can read it: the bridge's
// serial number and USB location, the programmer type, its firmware version and, on a portable
// programmer, the tag this PC left in it.
struct ProgrammerIdentity {
    std::string Serial;
    std::string Location;
    std::int32_t ProgrammerType = 0;
    std::optional<std::uint8_t> FirmwareVersion;
    std::optional<std::uint16_t> Tag;
    // "ZRMA at 1-1": how the user is told which programmer.
    std::string Text() const;
};

// What a DataFlash write leaves in the settings folder until it has finished, so that a write
// cut short by a pulled cable or a killed process can be repaired at the next Read of the same
// programmer. Besides its recovery: the programmer it was for, when it began, the page the
// write ends with (written last, it makes the new slot part of the directory), what that page
// held before, and the page that hid an old slot first. The commit page is the only page the
// repair ever writes: it holds one of these states or a page part way between them.
struct UnfinishedWrite : WriteRecovery {
    ProgrammerIdentity Programmer;
    // The programmer's page size and number of pages, against which every page is checked.
    std::int32_t PageSize = 0;
    std::int32_t PageCount = 0;
    // "2026-12-13 19:35:21 UTC"
    std::string Time;
    PageContent Commit;
    PageBytes OldCommit;
    std::optional<PageContent> Guard;
};

// The most slots a directory (and so a journal) may list.
inline constexpr std::size_t kMostJournalSlots = 4096;

// The journal file of one programmer in the settings folder, named by its serial number and
// USB location.
std::filesystem::path UnfinishedWritePath(const std::filesystem::path& settingsFolder,
                                          const ProgrammerIdentity& programmer);

// The time of day as a journal records it: "2026-12-13 19:35:21 UTC".
std::string JournalTimeNow();

// The journal's text, with its checksum line last.
std::string JournalText(const UnfinishedWrite& write);

// A journal read from `text`, or why it cannot be used: a checksum that does not match, a
// field missing, of the wrong kind or out of range, a line the journal never writes.
struct JournalReading {
    std::optional<UnfinishedWrite> Write;
    std::string Problem;
};
JournalReading ParseJournal(const std::string& text);

// Writes the journal atomically. Raises ProgrammerError naming the file and the
// cause when it cannot be written: a write that could not be repaired later is not started.
void SaveUnfinishedWrite(const std::filesystem::path& settingsFolder, const UnfinishedWrite& write);

// Removes the journal; a journal that cannot be removed is left for the next Read, which finds
// the write complete.
void ClearUnfinishedWrite(const std::filesystem::path& settingsFolder,
                          const ProgrammerIdentity& programmer);

// One journal file found in the settings folder.
struct JournalFile {
    std::filesystem::path Path;
    JournalReading Reading;
};

// Every journal in the settings folder (the files that look like journals, damaged or not),
// by name. The most a settings folder is searched for is bounded; a file too large to be a
// journal is reported damaged without being read whole.
std::vector<JournalFile> FindJournals(const std::filesystem::path& settingsFolder);

// Renames a journal that must not be acted on to NAME.set-aside (or .set-aside-2 ...), so that
// it is kept for whoever wants to look; returns the new name (the old one when it could not be
// renamed).
std::filesystem::path SetJournalAside(const std::filesystem::path& journal);

// Removes temporary journal files that a killed write left of the journal of `programmer`.
void RemoveLeftoverJournalTemporaries(const std::filesystem::path& settingsFolder,
                                      const ProgrammerIdentity& programmer);

}  // namespace velto
