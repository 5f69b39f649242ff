#pragma once

#include "dataflash/DataFlashOperations.h"
#include "link/ProgrammerLink.h"
#include "ports/CommandOutcome.h"
#include "ports/FirmwareUpdater.h"
#include "ports/ProgrammerTypeDialog.h"
#include "ports/ProgressView.h"
#include "ports/Prompter.h"
#include "window/LoaderState.h"
#include "window/SlotListView.h"

namespace velto {

// The state a Read leaves the application in.
enum class ReadState {
    Normal,      // programmer read, entry list valid, link closed
    Demo,        // no programmer; the type is the user's choice
    Quit,        // the program ends
    Unattended,  // Load Unit ran and the program ends
};

struct ReadOutcome {
    ReadState State = ReadState::Quit;
    // With ReadState::Unattended: how the Load Unit went.
    CommandOutcome Load = CommandOutcome::Failed;
};

// What the commands work with: the link, the main window's state, and the ports to the user.
struct ContentsPorts {
    ProgrammerLink& Link;
    LoaderState& State;
    Prompter& Prompts;
    SlotListView& Window;
    ProgressViewFactory& ProgressWindows;
    ProgrammerTypeDialog& TypeDialog;
    FirmwareUpdater& Updater;
    FolderRule Folders;
};

// The main window's programmer commands: Read, and the whole-unit Load, Copy and Erase. Every
// failure is shown to the user through the prompter; the results only tell front ends how
// the command ended.
class UnitCommands {
  public:
    explicit UnitCommands(ContentsPorts ports) : p_(std::move(ports)) {}

    ReadOutcome Read();
    CommandOutcome LoadUnit();
    CommandOutcome CopyUnit();
    CommandOutcome EraseUnit();
    // Compares the programmer's DataFlash with a whole-unit file, after a Read; tells the user
    // the first slot and page that differ.
    CommandOutcome VerifyUnit(const std::string& fileName);

  private:
    // After a whole-unit load fell back: the list shows the slots the programmer kept.
    void ListWhatIsLeft();

    ContentsPorts p_;
};

}  // namespace velto
