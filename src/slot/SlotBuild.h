#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dataflash/SlotDirectory.h"
#include "dataflash/SlotEntry.h"
#include "dataflash/UploadMode.h"
#include "hex/MemoryImage.h"
#include "ports/CommandOutcome.h"
#include "ports/Prompter.h"
#include "slot/ProgramCheck.h"
#include "slot/SlotBuildRecord.h"
#include "slot/SlotGeometry.h"
#include "slot/SlotOptions.h"

namespace velto {

// Where a slot goes and what the user called it.
struct SlotRequest {
    UploadMode Mode = UploadMode::New;
    // The description as typed (DescriptionEdit); the slot number is put in front of it.
    std::string Description;
    // Replace: the entry that is overwritten.
    std::int32_t ReplaceIndex = 0;
};

// What building a slot works with. The device's values (DEVICES.INI) and the HEX file name
// are in `Data`; the conversion fills in the rest.
struct SlotBuildContext {
    SlotBuildRecord& Data;
    // A geometry without a page size gets the portable programmer's, which the caller then
    // writes the slot with.
    SlotGeometry& Geometry;
    const SlotDirectory& Entries;
    Prompter& Prompts;
    // The option controls and settings flags, read before the conversion and again after
    // SyncOptions.
    std::function<SlotOptions()> Options;
    // Optional: brings the option flags in `Data` in line with the controls (the option
    // handlers), run after the conversion.
    std::function<void()> SyncOptions;
    // Optional: told the entry as soon as it is prepared (the window shows its description).
    std::function<void(const SlotEntry&)> EntryPrepared;
    // The check of the HEX file against the device shows its summary even when it finds
    // nothing (the window's New and Replace); otherwise it asks only about what it finds.
    bool ShowCheckSummary = false;
};

struct SlotBuildResult {
    CommandOutcome Outcome = CommandOutcome::Failed;
    // With Done: the slot's bytes (header, code, data EEPROM) and the entry that describes it,
    // header copy included. Nothing has been written to a programmer.
    MemoryImage SlotImage;
    std::unique_ptr<SlotEntry> Entry;
};

// The entry an upload builds: its number, 32-character description, pages and names. Null
// (after "Please enter a Program Description") when the typed description cannot be used.
std::unique_ptr<SlotEntry> PrepareEntry(const SlotRequest& request, const SlotDirectory& entries,
                                        const SlotBuildRecord& data, std::uint8_t programmerType,
                                        Prompter& prompts);

// What the check of a HEX file against the device decides, told through the prompter: a finding
// that refuses the slot is shown as an error (Failed); findings that may be intended are asked
// about (Declined on No); with `showSummary` the summary is shown (OK or Cancel) when nothing
// was found. Done when the slot may be built.
CommandOutcome ReviewCheck(const ProgramCheck& check, Prompter& prompts, bool showSummary);

// Turns the HEX file into a slot: checks the device values, then the file against the device
// (ReviewCheck), converts for the family, prepares the entry, builds the header and assembles
// the slot. Every question and refusal goes through the prompter; nothing is written to a
// programmer or to a file.
SlotBuildResult BuildSlot(const SlotBuildContext& context, const SlotRequest& request);

}  // namespace velto
