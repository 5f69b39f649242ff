#pragma once

#include <string>
#include <vector>

namespace velto::shared {

// How one check of the computer's set-up ended. Only a problem fails `velto doctor`: a
// warning names something that works for now (no firmware file until an update is offered),
// and a check that could not look (no bridge plugged in) says so instead of guessing.
enum class CheckStatus { Ok, Warning, Problem, NotChecked };

// One line of the set-up report: what was checked, what was found and, for anything but Ok,
// the command that puts it right.
struct SetupCheck {
    std::string name;
    CheckStatus status = CheckStatus::Ok;
    std::string message;
    std::string fix = {};
};

// True when no check found a problem.
bool SetupPasses(const std::vector<SetupCheck>& checks);

// "ok", "warning", "problem", "not checked".
const char* StatusWord(CheckStatus status);

}  // namespace velto::shared
