#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "ports/Clipboard.h"
#include "ports/ProgrammerTypeDialog.h"
#include "ports/Prompter.h"
#include "window/MainWindowController.h"

namespace velto::cli {

// With --yes a programmer that does not answer gets this many retries, then the command fails.
inline constexpr int kUnattendedRetries = 2;

// The terminal's questions, with the command's FILE as the answer to the file dialogs. A
// Retry that --yes chose, not a person, is limited, so the command never loops on a missing
// programmer, whether or not it runs on a terminal.
class CommandPrompter final : public Prompter {
  public:
    CommandPrompter(Prompter& terminal, std::optional<std::string> file, bool assumeYes)
        : terminal_(terminal), file_(std::move(file)), assumeYes_(assumeYes) {}

    MsgResult Ask(MsgKind kind, const std::string& title, const std::string& text,
                  MsgButtons buttons, MsgResult defaultButton) override {
        const MsgResult answer = terminal_.Ask(kind, title, text, buttons, defaultButton);
        if (answer == MsgResult::Retry && assumeYes_ && ++retries_ > kUnattendedRetries) {
            return MsgResult::Abort;
        }
        return answer;
    }
    MsgResult AskFirmwareUpdate(const std::string& text) override {
        return terminal_.AskFirmwareUpdate(text);
    }
    MsgResult ReviewProgramCheck(MsgKind kind, const std::string& title,
                                 const std::string& text) override {
        return terminal_.ReviewProgramCheck(kind, title, text);
    }
    std::optional<std::string> OpenFile(const std::string&, const std::string&,
                                        const std::string&) override {
        return file_;
    }
    std::optional<std::string> SaveFile(const std::string&, const std::string&, const std::string&,
                                        const std::string&) override {
        return file_;
    }
    void SetFile(std::optional<std::string> file) { file_ = std::move(file); }

  private:
    Prompter& terminal_;
    std::optional<std::string> file_;
    bool assumeYes_;
    int retries_ = 0;
};

// The "Programmer Type" dialog as a numbered choice; item 0 when nobody can answer.
class TerminalTypeDialog final : public ProgrammerTypeDialog {
  public:
    TerminalTypeDialog(std::istream& in, std::ostream& err, bool interactive)
        : in_(in), err_(err), interactive_(interactive) {}
    std::uint8_t ChooseProgrammerType() override {
        err_ << "Programmer Type\n";
        for (std::size_t i = 0; i < kProgrammerTypeItems.size(); ++i) {
            err_ << "  " << i << "  " << kProgrammerTypeItems[i] << "\n";
        }
        if (!interactive_) {
            return 0;
        }
        err_ << "[0-3] ";
        err_.flush();
        std::string line;
        if (!std::getline(in_, line) || line.empty() || line[0] < '0' || line[0] > '3') {
            return 0;
        }
        return static_cast<std::uint8_t>(line[0] - '0');
    }

  private:
    std::istream& in_;
    std::ostream& err_;
    bool interactive_;
};

// The tool has no window: no cursor, nothing to close, no dialogs of the window's own.
class CliShell final : public MainShell {
  public:
    void SetBusyCursor(bool) override {}
    void CloseMainWindow() override {}
    void ShowEraseOptions() override {}
    std::int32_t ChoosePrinterPort() override { return -1; }
    void ShowFindDialog() override {}
};

// What the grid's copy commands put on the clipboard, kept for the command to print.
class KeptClipboard final : public Clipboard {
  public:
    void SetText(const std::string& text) override { text_ = text; }
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

}  // namespace velto::cli
