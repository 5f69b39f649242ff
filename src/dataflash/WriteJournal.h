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

// How a write that cannot finish is undone, the same whether at once or at the next Read: the
// pages that leave no half-written slot listed, what the user is then told, and what the
// directory held before, by which the programmer is recognised.
struct WriteRecovery {
    // A whole-unit load rather than one slot.
    bool WholeUnit = false;
    // "Slot 004", "The programmer": what the user is told about.
    std::string Subject;
    std::vector<PageContent> Fallback;
    // What the user is told once the fallback pages are written.
    std::string FallbackText;
    std::vector<DirectorySlot> Before;
    // The slot of `Before` that the write overwrites; none for an appended slot or a whole unit.
    std::optional<std::size_t> Target;
};

// What a DataFlash write leaves in the settings folder until it has finished, so that a write
// cut short by a pulled cable or a killed process can be repaired at the next Read of the same
// programmer: besides its recovery, the page the write ends with (written last, it makes the
// new slot part of the directory) and the header it hid an old slot with first.
struct UnfinishedWrite : WriteRecovery {
    std::int32_t ProgrammerType = 0;
    PageContent Commit;
    std::optional<SlotHeaderBytes> Guard;
};

// The journal file of the settings folder.
std::filesystem::path UnfinishedWritePath(const std::filesystem::path& settingsFolder);

// Writes the journal atomically. Raises ProgrammerError naming the file and the
// cause when it cannot be written: a write that could not be repaired later is not started.
void SaveUnfinishedWrite(const std::filesystem::path& settingsFolder, const UnfinishedWrite& write);

// The journal of the settings folder; nothing when there is none or it cannot be read.
std::optional<UnfinishedWrite> LoadUnfinishedWrite(const std::filesystem::path& settingsFolder);

// Removes the journal; a journal that cannot be removed is left for the next Read, which finds
// the write complete.
void ClearUnfinishedWrite(const std::filesystem::path& settingsFolder);

}  // namespace velto
