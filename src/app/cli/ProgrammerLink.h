#pragma once

#include <memory>

#include "app/cli/CliCommand.h"
#include "app/cli/LinkSelection.h"
#include "app/cli/TerminalPrompter.h"
#include "link/ReadProgrammer.h"

namespace velto::cli {

// The link the environment selects for a command; nullptr once the user has been told on
// stderr why there is none.
std::unique_ptr<LinkSelection> OpenLinkSelection(CliContext& ctx);

// What a command that talks to the programmer itself holds: questions on the terminal
// (`assumeYes` for --yes) and TReadProg over the selected link, looking in the tool's program
// and settings folders.
struct ProgrammerLink {
    ProgrammerLink(CliContext& ctx, LinkSelection& selection, bool assumeYes);

    TerminalPrompter prompter;
    TReadProg prog;
};

}  // namespace velto::cli
