#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ports/Prompter.h"

namespace velto::testing {

// A prompter that expects each message box in turn, checks its texts exactly and returns the
// scripted answer. Boxes that arrive unscripted fail the test; Finish() checks that every
// scripted box was shown.
class ScriptedPrompter : public Prompter {
  public:
    struct Box {
        MsgKind kind;
        std::string title;
        std::string text;
        MsgButtons buttons;
        MsgResult answer;
        bool textIsPrefix = false;
    };

    // Expects a box with exactly these texts and answers it.
    ScriptedPrompter& Expect(MsgKind kind, std::string title, std::string text, MsgButtons buttons,
                             MsgResult answer);
    // The same for a box whose text starts with `prefix` (a long summary whose first lines
    // matter).
    ScriptedPrompter& ExpectStartingWith(MsgKind kind, std::string title, std::string prefix,
                                         MsgButtons buttons, MsgResult answer);
    // Expects a file dialog and answers it (nullopt = cancelled).
    ScriptedPrompter& ExpectFile(std::optional<std::string> answer);

    MsgResult Ask(MsgKind kind, const std::string& title, const std::string& text,
                  MsgButtons buttons, MsgResult defaultButton) override;
    std::optional<std::string> OpenFile(const std::string& title, const std::string& filter,
                                        const std::string& initialFolder) override;
    std::optional<std::string> SaveFile(const std::string& title, const std::string& filter,
                                        const std::string& defaultExtension,
                                        const std::string& initialFolder) override;

    // Every box that was shown, in order (kind, title, text, buttons and the default button).
    struct Shown {
        MsgKind kind;
        std::string title;
        std::string text;
        MsgButtons buttons;
        MsgResult defaultButton;
    };
    const std::vector<Shown>& ShownBoxes() const { return shown_; }
    bool AllShown() const { return boxes_.empty() && files_.empty(); }

  private:
    std::deque<Box> boxes_;
    std::deque<std::optional<std::string>> files_;
    std::vector<Shown> shown_;
};

}  // namespace velto::testing
