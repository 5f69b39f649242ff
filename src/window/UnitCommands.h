#pragma once

#include <optional>
#include <string>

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
    // Runs before each attempt of a Read to reach the programmer, the first and every Retry:
    // the window asks there which programmer to use when the one chosen has gone. May be empty.
    std::function<void()> BeforeConnect = {};
};

// The main window's programmer commands: Read, and the whole-unit Load, Copy and Erase. Every
// failure is shown to the user through the prompter; the results only tell front ends how
// the command ended.
class UnitCommands {
  public:
    explicit UnitCommands(ContentsPorts ports) : p_(std::move(ports)) {}

    // "Read". When the loader was started with parameters (a whole-unit file), Load Unit of it
    // follows at once, unattended, and the program ends: ReadState::Unattended.
    ReadOutcome Read();
    // Read, then Load Unit of `fileName` at once, unattended, as a start with that file runs
    // it: the Read offers no Demo mode, and the list is not read back after the load.
    ReadOutcome ReadAndLoadUnit(const std::string& fileName);
    CommandOutcome LoadUnit();
    CommandOutcome CopyUnit();
    CommandOutcome EraseUnit();
    // Compares the programmer's DataFlash with a whole-unit file, after a Read; tells the user
    // the first slot and page that differ, and keeps that page in `differingPage` when given.
    CommandOutcome VerifyUnit(const std::string& fileName,
                              std::optional<std::int32_t>* differingPage = nullptr);

  private:
    // Read; `unattended` runs Load Unit of `unitFile` (or of the file asked for) after a good
    // read.
    ReadOutcome IdentifyAndList(bool unattended, const std::optional<std::string>& unitFile);
    // Load Unit of the `given` file, or of the one the user chooses when none is given.
    CommandOutcome LoadUnitFile(const std::optional<std::string>& given);
    // After a whole-unit load fell back: the list shows the slots the programmer kept.
    void ListWhatIsLeft();

    ContentsPorts p_;
};

}  // namespace velto
