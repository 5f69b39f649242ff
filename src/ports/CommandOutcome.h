#pragma once

namespace velto {

// How a command ended, for front ends that report it (the command-line tool's exit status).
enum class CommandOutcome {
    Done,      // the operation ran and succeeded
    Declined,  // the user answered No or cancelled a question or file choice
    Failed,    // an error was shown
};

}  // namespace velto
