#pragma once

#include "build/TData.h"
#include "build/UploadCore.h"
#include "contents/ContentsCommands.h"
#include "contents/ContentsWindow.h"
#include "contents/MainState.h"
#include "image/Hexlist2.h"
#include "link/ReadProgrammer.h"
#include "ui/MainWindow.h"
#include "ui/ProgressView.h"
#include "ui/Prompter.h"

namespace velto {

struct UploadPorts {
    ui::MainWindow& Window;
    MainState& State;
    TData& Data;
    TReadProg& Link;
    Prompter& Prompts;
    ProgressViewFactory& ProgressWindows;
    ContentsWindow& Contents;
};

// The main window's New, Replace and "Load Lots" commands: checks, builds and writes a slot,
// then updates the entry list and the grid. Nothing is written to the programmer before every
// check has passed, and the entry list changes only after a successful write. The constructor
// attaches the handlers to NewButton, editButton, upload and Button5.
class SlotUpload {
  public:
    explicit SlotUpload(UploadPorts ports);
    SlotUpload(const SlotUpload&) = delete;
    SlotUpload& operator=(const SlotUpload&) = delete;

    CommandOutcome NewButtonClick();
    CommandOutcome editButtonClick();
    CommandOutcome uploadClick();
    void Button5Click();
    // The slot the window's device, HEX file, description and options make, built as an
    // upload in `mode` would build it (questions and refusals included), without writing it.
    SlotBuildResult BuildFromWindow(UploadMode mode);

    // The last slot built (and written), kept until the next one.
    const THexList& SlotImage() const { return slotImage_; }

  private:
    CommandOutcome Upload();
    bool DuplicatesAccepted(UploadMode mode);
    bool SelectedSlotIsEmpty() const;
    // Whether a new slot still fits behind the last one: "Load Lots" counts from the selected
    // slot, not from the end of the list, and must not write past the programmer's last slot.
    bool NewSlotFits() const;
    // The option handlers, run through the controls as a user's change would run them.
    void SyncOptionFlags();

    UploadPorts p_;
    THexList slotImage_;
};

}  // namespace velto
