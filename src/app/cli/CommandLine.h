#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "app/cli/CliCommand.h"

namespace velto::cli {

// One command's options and arguments, parsed the same way for every command: "--opt VALUE"
// and "--opt=VALUE", range and choice checks, and one form of usage error. The help text is
// the command's own.
class CommandLine {
  public:
    using HelpPrinter = std::function<void(std::ostream&)>;

    // `path` names the command as typed ("velto hex info"); errors start with it.
    CommandLine(std::string path, HelpPrinter printHelp);

    CLI::App& App() { return app_; }

    // Parses the words after the command's name. No value: go on and run the command. A value:
    // the exit status to end with, after the help (0) or a usage error (2) was printed.
    std::optional<int> Parse(CliContext& ctx, const Args& args);

  private:
    std::string path_;
    HelpPrinter printHelp_;
    CLI::App app_;
    bool ignoredYes_ = false;
};

// A slot number as every command takes it: decimal digits only, 1 to 31. Blanks, signs, hex
// ("0x1") and exponents ("1e0") are refused alike, naming the text given. A transform (it
// drops a leading zero): add it with Option::transform.
CLI::Validator SlotNumberCheck();

// "--yes": answer Yes to every question.
CLI::Option* AddYesFlag(CLI::App& app, bool& yes);
// "--update-firmware": take the firmware update that identification offers. --yes never does:
// a script must not reflash a programmer's controller because it answers Yes to everything.
CLI::Option* AddUpdateFirmwareFlag(CLI::App& app, bool& update);
// The help line of --update-firmware, in the width of the slot commands' option lists.
inline constexpr const char* kUpdateFirmwareHelp =
    "  --update-firmware           take the firmware update the programmer asks for (--yes\n"
    "                              does not); without it the command stops there\n";

// --no-verify (and --verify, the default, kept for scripts that name it) for the commands that
// write DataFlash pages.
void AddVerifyFlags(CLI::App& app, bool& verify);
inline constexpr const char* kNoVerifyHelp =
    "  --no-verify                 do not read the written pages back (they are read back and\n"
    "                              compared by default: \"Verify failed at page N\" and exit\n"
    "                              status 1 on a difference)\n";

}  // namespace velto::cli
