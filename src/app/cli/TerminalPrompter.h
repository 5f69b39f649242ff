#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "ports/Prompter.h"

namespace velto::cli {

// "\r" line breaks of the system's messages as the terminal's "\n".
std::string TerminalText(const std::string& text);

// Message boxes on a terminal. Every message goes to `err` (its title first when it has one).
// A question is answered from `in` when the tool runs interactively; `assumeYes` (--yes)
// answers Yes or OK at once, and an Abort/Retry question with the caller's default button.
// Without a terminal and without --yes a question counts as No, Cancel or Abort. File
// choices are asked for on the terminal; otherwise they count as cancelled.
class TerminalPrompter : public Prompter {
  public:
    TerminalPrompter(std::istream& in, std::ostream& err, bool interactive, bool assumeYes);

    MsgResult Ask(MsgKind kind, const std::string& title, const std::string& text,
                  MsgButtons buttons, MsgResult defaultButton) override;
    // Shows the question; OK only when the command was given --update-firmware, whatever
    // --yes and the terminal say.
    MsgResult AskFirmwareUpdate(const std::string& text) override;
    void SetFirmwareUpdateAllowed(bool allowed) { updateFirmware_ = allowed; }
    // The check of a HEX file before a build: a summary that asks nothing is not shown (velto
    // hex check shows it); findings that may be intended are shown, and taken only with --yes,
    // whatever the terminal says, so that a script never builds them by chance.
    MsgResult ReviewProgramCheck(MsgKind kind, const std::string& title,
                                 const std::string& text) override;
    std::optional<std::string> OpenFile(const std::string& title, const std::string& filter,
                                        const std::string& initialFolder) override;
    std::optional<std::string> SaveFile(const std::string& title, const std::string& filter,
                                        const std::string& defaultExtension,
                                        const std::string& initialFolder) override;

  private:
    std::optional<std::string> AskLine(const std::string& prompt);
    std::optional<std::string> AskFile(const std::string& title, const std::string& initialFolder);

    std::istream& in_;
    std::ostream& err_;
    bool interactive_;
    bool assumeYes_;
    bool updateFirmware_ = false;
};

}  // namespace velto::cli
