#pragma once

#include <memory>

#include "app/cli/CliCommand.h"
#include "app/cli/TerminalPrompter.h"
#include "app/shared/LinkSelection.h"
#include "link/ProgrammerLink.h"

namespace velto::cli {

// The link the environment selects, with the programmer chosen by --programmer or
// VELTO_PROGRAMMER; nullptr once the user has been told on stderr why there is none.
std::unique_ptr<shared::LinkSelection> SelectLink(
    CliContext& ctx,
    shared::LinkSelection::AbsentSimulator absent = shared::LinkSelection::AbsentSimulator::Refuse);

// Whether a command must find a programmer connected before it goes on: one that asks before
// it writes (erase-unit, firmware update) fails first when there is none, instead of asking a
// question whose answer cannot matter.
enum class ProgrammerPresence { TheCommandTells, BeforeQuestions };

// The link the environment selects for a command, with the programmer chosen by --programmer
// or VELTO_PROGRAMMER. Before the command talks to a programmer it makes sure which one is
// meant: with several connected and none chosen it refuses and lists them (`failure` = 2, bad
// usage), and a chosen programmer that is not connected is named with those that are (1).
// nullptr once the user has been told on stderr why there is no link.
std::unique_ptr<shared::LinkSelection> OpenLinkSelection(
    CliContext& ctx, int& failure,
    ProgrammerPresence presence = ProgrammerPresence::TheCommandTells);

// What a command that talks to the programmer itself holds: questions on the terminal
// (`assumeYes` for --yes) and ProgrammerLink over the selected link, looking in the tool's program
// and settings folders.
struct ProgrammerSession {
    ProgrammerSession(CliContext& ctx, shared::LinkSelection& selection, bool assumeYes);

    TerminalPrompter prompter;
    ProgrammerLink prog;
};

}  // namespace velto::cli
