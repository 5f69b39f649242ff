#pragma once

#include "hex/MemoryImage.h"
#include "link/ProgrammerLink.h"
#include "ports/CommandOutcome.h"
#include "ports/ProgressView.h"
#include "ports/Prompter.h"
#include "slot/SlotBuild.h"
#include "slot/SlotBuildRecord.h"
#include "window/LoaderState.h"
#include "window/MainWindowModel.h"
#include "window/SlotListView.h"
#include "window/UnitCommands.h"
#include "window/WriteLog.h"

namespace velto {

struct UploadPorts {
    ui::MainWindowModel& Window;
    LoaderState& State;
    SlotBuildRecord& Data;
    ProgrammerLink& Link;
    Prompter& Prompts;
    ProgressViewFactory& ProgressWindows;
    SlotListView& Contents;
};

// The main window's New, Replace and "Load Lots" commands: checks, builds and writes a slot,
// then updates the entry list and the grid. Nothing is written to the programmer before every
// check has passed, and the entry list changes only after a successful write. The constructor
// attaches the handlers to NewSlotButton, ReplaceSlotButton, UploadButton and LoadLotsButton.
class SlotUpload {
  public:
    explicit SlotUpload(UploadPorts ports);
    SlotUpload(const SlotUpload&) = delete;
    SlotUpload& operator=(const SlotUpload&) = delete;

    CommandOutcome NewSlot();
    CommandOutcome ReplaceSlot();
    CommandOutcome UploadSlot();
    void LoadLots();
    // The slot the window's device, HEX file, description and options make, built as an
    // upload in `mode` would build it (questions and refusals included), without writing it.
    SlotBuildResult BuildFromWindow(UploadMode mode);

    // The last slot built (and written), kept until the next one.
    const MemoryImage& SlotImage() const { return slotImage_; }

  private:
    CommandOutcome Upload();
    bool DuplicatesAccepted(UploadMode mode);
    bool OverwriteOfTheOneProgramAccepted();
    bool SelectedSlotIsEmpty() const;
    void ShowSelectedSlotAgain();
    // Whether a new slot still fits behind the last one: "Load Lots" counts from the selected
    // slot, not from the end of the list, and must not write past the programmer's last slot.
    bool NewSlotFits() const;
    // The option handlers, run through the controls as a user's change would run them.
    void SyncOptionFlags();
    SlotBuildResult BuildWith(UploadMode mode, Prompter& prompts);
    // The write log's name for the command running now.
    std::string CommandName(UploadMode mode) const;
    // Records a command stopped before its first page, then tells the user why.
    CommandOutcome Refuse(UploadMode mode, const std::string& text);
    void LogRefusal(UploadMode mode, const std::string& text);

    UploadPorts p_;
    MemoryImage slotImage_;
    WriteLog log_;
};

}  // namespace velto
