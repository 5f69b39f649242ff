#include "app/gui/LoaderCommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace velto::gui {
namespace {

using Action = LoaderCommandLine::Action;
using Words = std::vector<std::string>;

struct Case {
    const char* what;
    Words args;
    Action action;
    Words parameters;
    const char* problem = "";
};

// Parameters keep their old meaning (any starts an unattended Load Unit, the second is the
// file); options never become parameters.
TEST(LoaderCommandLine, TellsOptionsFromParameters) {
    const Case cases[] = {
        {"no words: the window", {}, Action::Run, {}},
        {"the unattended form", {"load", "unit.prg"}, Action::Run, {"load", "unit.prg"}},
        {"one parameter asks for the file", {"unit.prg"}, Action::Run, {"unit.prg"}},
        {"help", {"--help"}, Action::Help, {}},
        {"short help after a parameter", {"load", "-h"}, Action::Help, {}},
        {"version", {"--version"}, Action::Version, {}},
        {"Qt's options with their values",
         {"-platform", "offscreen", "--style=fusion", "-reverse", "load", "u.prg"},
         Action::Run,
         {"load", "u.prg"}},
        {"-- ends the options", {"--", "load", "-odd.prg"}, Action::Run, {"load", "-odd.prg"}},
        {"a lone dash is a parameter", {"load", "-"}, Action::Run, {"load", "-"}},
        {"an unknown option",
         {"--yes", "load", "u.prg"},
         Action::BadUsage,
         {},
         "velto-loader: unknown option '--yes'"},
        {"a Qt option without its value",
         {"-platform"},
         Action::BadUsage,
         {},
         "velto-loader: -platform needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LoaderCommandLine line = ParseLoaderCommandLine(c.args);
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::Run) {
            EXPECT_EQ(line.parameters, c.parameters);
        }
        EXPECT_EQ(line.problem, c.problem);
    }
}

TEST(LoaderCommandLine, UsageNamesTheUnattendedFormAndTheOptions) {
    std::ostringstream out;
    PrintLoaderUsage(out);
    EXPECT_TRUE(
        out.str().starts_with("Usage: velto-loader [QT-OPTIONS]\n"
                              "       velto-loader load [FILE.prg]\n"));
    EXPECT_NE(out.str().find("--version"), std::string::npos);
}

}  // namespace
}  // namespace velto::gui
