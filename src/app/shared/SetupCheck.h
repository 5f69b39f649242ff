#pragma once

#include <string>
#include <vector>

namespace velto::shared {

// How one check of the computer's set-up ended. Only a problem fails `velto doctor`: a
// warning names something that works for now (no firmware file until an update is offered),
// and a check that could not look (no bridge plugged in) says so instead of guessing.
enum class CheckStatus { Ok, Warning, Problem, NotChecked };

// One line of the set-up report: what was checked, what was found and, for anything but Ok,
// what puts it right. `fix` holds bare shell commands, each to be pasted as it is and run in
// turn; `note` says on a line of its own what they do, or what to do where no command can
// (plug the cable in, log in again). Either may be empty.
struct SetupCheck {
    std::string name;
    CheckStatus status = CheckStatus::Ok;
    std::string message;
    std::vector<std::string> fix = {};
    std::string note = {};
};

// True when no check found a problem.
bool SetupPasses(const std::vector<SetupCheck>& checks);

// "ok", "warning", "problem", "not checked".
const char* StatusWord(CheckStatus status);

}  // namespace velto::shared
