#pragma once

#include <memory>

#include "app/cli/CliCommand.h"
#include "app/cli/TerminalPrompter.h"
#include "app/shared/LinkSelection.h"
#include "link/ProgrammerLink.h"

namespace velto::cli {

// The link the environment selects for a command; nullptr once the user has been told on
// stderr why there is none.
std::unique_ptr<shared::LinkSelection> OpenLinkSelection(CliContext& ctx);

// What a command that talks to the programmer itself holds: questions on the terminal
// (`assumeYes` for --yes) and ProgrammerLink over the selected link, looking in the tool's program
// and settings folders.
struct ProgrammerSession {
    ProgrammerSession(CliContext& ctx, shared::LinkSelection& selection, bool assumeYes);

    TerminalPrompter prompter;
    ProgrammerLink prog;
};

}  // namespace velto::cli
