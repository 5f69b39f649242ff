#include "app/gui/LoaderCommandLine.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <string_view>

namespace velto::gui {

namespace {

// The command-line options QApplication takes for itself (with one dash or two): those that
// take the next word as their value (or "=VALUE"), and those that stand alone.
constexpr std::array<std::string_view, 15> kQtOptionsWithValue{
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "name",          "title",  "visual"};
constexpr std::array<std::string_view, 6> kQtFlags{"reverse", "widgetcount", "nograb",
                                                   "dograb",  "sync",        "qmljsdebugger"};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

LoaderCommandLine ParseLoaderCommandLine(const std::vector<std::string>& args) {
    LoaderCommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--") {
            line.parameters.insert(line.parameters.end(), args.begin() + std::ptrdiff_t(i) + 1,
                                   args.end());
            break;
        }
        if (word == "--help" || word == "-h") {
            line.action = LoaderCommandLine::Action::Help;
            return line;
        }
        if (word == "--version") {
            line.action = LoaderCommandLine::Action::Version;
            return line;
        }
        if (word.size() < 2 || word[0] != '-') {
            line.parameters.push_back(word);
            continue;
        }
        std::string_view name(word);
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        const std::size_t equals = name.find('=');
        const std::string_view bare = name.substr(0, equals);
        if (Contains(kQtOptionsWithValue, bare)) {
            if (equals == std::string_view::npos) {
                if (i + 1 >= args.size()) {
                    line.action = LoaderCommandLine::Action::BadUsage;
                    line.problem = "velto-loader: " + word + " needs a value";
                    return line;
                }
                ++i;
            }
            continue;
        }
        if (Contains(kQtFlags, bare)) {
            continue;
        }
        line.action = LoaderCommandLine::Action::BadUsage;
        line.problem = "velto-loader: unknown option '" + word + "'";
        return line;
    }
    return line;
}

void PrintLoaderUsage(std::ostream& out) {
    out << "Usage: velto-loader [QT-OPTIONS]\n"
           "       velto-loader load [FILE.prg]\n"
           "\n"
           "The window of the Velto PIC production programmer's loader. It reads the\n"
           "programmer, then opens the main window for the programmer it found.\n"
           "\n"
           "Started with parameters it opens no window: it reads the programmer and loads the\n"
           "whole-unit file named by the second parameter (with one parameter it asks for the\n"
           "file), after the question \"This Operation will replace ALL existing programs\", and\n"
           "ends without touching its settings: exit status 0 when the unit was loaded, 1\n"
           "otherwise.\n"
           "\n"
           "Options:\n"
           "  -h, --help       show this help\n"
           "  --version        the version, and the programmer firmware it expects\n"
           "  Qt's own options (-platform NAME, -style NAME, -reverse, ...) go to Qt.\n"
           "\n"
           "Environment:\n"
           "  VELTO_LINK=sim           the simulated programmer instead of the USB bridge\n"
           "  VELTO_SIM_DIR=DIR        the simulator's state folder\n"
           "  VELTO_PROGRAMMER=SERIAL  the programmer to use when several are connected\n"
           "  VELTO_PROGRAM_DIR=DIR    the folder holding DEVICES.INI and progsetting.ini\n"
           "\n"
           "Exit status: 0 success, 1 failure, 2 bad usage. 'velto doctor' checks the set-up\n"
           "for a real programmer; 'velto --help' lists the command-line tool's commands.\n";
}

}  // namespace velto::gui
