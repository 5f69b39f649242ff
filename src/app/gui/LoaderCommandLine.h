#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace velto::gui {

// What velto-loader's command line asks for. The window's command line has an older meaning
// that stays: any parameter makes the run an unattended Load Unit, and the second one is the
// whole-unit file ("velto-loader load unit.prg"). Options are what a parameter never is:
// --help and --version answer and end, Qt's own options go to Qt, and any other word that
// starts with '-' is refused rather than taken for a parameter that starts a Load Unit.
struct LoaderCommandLine {
    enum class Action { Run, Help, Version, BadUsage };
    Action action = Action::Run;
    // The words that are no option, in order ("--" ends the options).
    std::vector<std::string> parameters;
    // BadUsage: the line that says what was wrong.
    std::string problem;
};

// `args`: argv without the program name, before Qt has seen it.
LoaderCommandLine ParseLoaderCommandLine(const std::vector<std::string>& args);

void PrintLoaderUsage(std::ostream& out);

}  // namespace velto::gui
