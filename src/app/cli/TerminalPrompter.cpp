#include "app/cli/TerminalPrompter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <istream>
#include <ostream>
#include <string_view>

namespace velto::cli {

namespace {

struct Choice {
    char key;
    std::string_view word;
    MsgResult result;
};

struct ButtonSet {
    MsgButtons buttons;
    std::array<Choice, 3> choices;
    std::size_t count;
    MsgResult affirmative;  // what --yes answers
    MsgResult refusal;      // what no answer means
};

constexpr std::array<ButtonSet, 5> kButtonSets{{
    {MsgButtons::Ok, {{{'o', "OK", MsgResult::Ok}}}, 1, MsgResult::Ok, MsgResult::Ok},
    {MsgButtons::OkCancel,
     {{{'o', "OK", MsgResult::Ok}, {'c', "Cancel", MsgResult::Cancel}}},
     2,
     MsgResult::Ok,
     MsgResult::Cancel},
    {MsgButtons::YesNo,
     {{{'y', "Yes", MsgResult::Yes}, {'n', "No", MsgResult::No}}},
     2,
     MsgResult::Yes,
     MsgResult::No},
    {MsgButtons::AbortRetry,
     {{{'a', "Abort", MsgResult::Abort}, {'r', "Retry", MsgResult::Retry}}},
     2,
     MsgResult::Abort,
     MsgResult::Abort},
    {MsgButtons::AbortRetryIgnore,
     {{{'a', "Abort", MsgResult::Abort},
       {'r', "Retry", MsgResult::Retry},
       {'i', "Ignore", MsgResult::Ignore}}},
     3,
     MsgResult::Abort,
     MsgResult::Abort},
}};

const ButtonSet& SetFor(MsgButtons buttons) {
    for (const ButtonSet& set : kButtonSets) {
        if (set.buttons == buttons) {
            return set;
        }
    }
    return kButtonSets[0];
}

std::string_view KindPrefix(MsgKind kind) {
    return kind == MsgKind::Warning ? "Warning: " : "";
}

// The question as "no terminal to answer" quotes it: its first line.
std::string QuestionQuoted(const std::string& text) {
    const std::string terminal = TerminalText(text);
    return terminal.substr(0, terminal.find('\n'));
}

bool IsAbortRetry(MsgButtons buttons) {
    return buttons == MsgButtons::AbortRetry || buttons == MsgButtons::AbortRetryIgnore;
}

}  // namespace

std::string TerminalText(const std::string& text) {
    std::string result = text;
    std::replace(result.begin(), result.end(), '\r', '\n');
    return result;
}

TerminalPrompter::TerminalPrompter(std::istream& in, std::ostream& err, bool interactive,
                                   bool assumeYes)
    : in_(in), err_(err), interactive_(interactive), assumeYes_(assumeYes) {}

MsgResult TerminalPrompter::Ask(MsgKind kind, const std::string& title, const std::string& text,
                                MsgButtons buttons, MsgResult defaultButton) {
    if (kind == MsgKind::Error) {
        // Every failure in one form, whatever box the window would title it with.
        err_ << "velto: " << TerminalText(text) << "\n";
    } else {
        // A box titled after its kind ("Warning") would read "Warning: Warning: ..." on one line.
        const std::string_view prefix = KindPrefix(kind);
        if (!title.empty() && title + ": " != prefix) {
            err_ << title << ": ";
        }
        err_ << prefix << TerminalText(text) << "\n";
    }
    const ButtonSet& set = SetFor(buttons);
    if (buttons == MsgButtons::Ok) {
        err_.flush();
        return MsgResult::Ok;
    }
    if (assumeYes_) {
        // Retrying or ignoring is no answer a script can give blindly: keep the caller's choice.
        return IsAbortRetry(buttons) ? defaultButton : set.affirmative;
    }
    if (!interactive_ && !IsAbortRetry(buttons)) {
        err_ << "velto: no terminal to answer '" << QuestionQuoted(text) << "': pass --yes\n";
        err_.flush();
        return set.refusal;
    }
    if (!interactive_) {
        return set.refusal;
    }
    std::string prompt = "[";
    for (std::size_t i = 0; i < set.count; ++i) {
        if (i > 0) {
            prompt += '/';
        }
        prompt += set.choices[i].word;
    }
    prompt += "] ";
    for (;;) {
        const std::optional<std::string> line = AskLine(prompt);
        if (!line) {
            return set.refusal;
        }
        const auto first = std::find_if(line->begin(), line->end(), [](char c) {
            return std::isspace(static_cast<unsigned char>(c)) == 0;
        });
        if (first == line->end()) {
            return defaultButton;
        }
        const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(*first)));
        for (std::size_t i = 0; i < set.count; ++i) {
            if (set.choices[i].key == key) {
                return set.choices[i].result;
            }
        }
    }
}

MsgResult TerminalPrompter::ReviewProgramCheck(MsgKind kind, const std::string& title,
                                               const std::string& text) {
    if (kind != MsgKind::Warning) {
        return MsgResult::Ok;
    }
    err_ << title << ": " << TerminalText(text) << "\n";
    if (assumeYes_) {
        err_ << "Yes (--yes)\n";
        return MsgResult::Yes;
    }
    err_ << "No: without --yes no slot is built from a file the check warns about\n";
    return MsgResult::No;
}

MsgResult TerminalPrompter::AskFirmwareUpdate(const std::string& text) {
    err_ << TerminalText(text) << "\n";
    if (updateFirmware_) {
        return MsgResult::Ok;
    }
    err_ << "The programmer's firmware is updated only with --update-firmware\n";
    err_.flush();
    return MsgResult::Cancel;
}

std::optional<std::string> TerminalPrompter::AskLine(const std::string& prompt) {
    err_ << prompt;
    err_.flush();
    std::string line;
    if (!std::getline(in_, line)) {
        err_ << "\n";
        return std::nullopt;
    }
    return line;
}

std::optional<std::string> TerminalPrompter::AskFile(const std::string& title,
                                                     const std::string& initialFolder) {
    if (!interactive_) {
        return std::nullopt;
    }
    std::string prompt = title.empty() ? std::string("File") : title;
    if (!initialFolder.empty()) {
        prompt += " (in " + initialFolder + ")";
    }
    prompt += ": ";
    std::optional<std::string> line = AskLine(prompt);
    if (!line || line->empty()) {
        return std::nullopt;
    }
    return line;
}

std::optional<std::string> TerminalPrompter::OpenFile(const std::string& title, const std::string&,
                                                      const std::string& initialFolder) {
    return AskFile(title, initialFolder);
}

std::optional<std::string> TerminalPrompter::SaveFile(const std::string& title, const std::string&,
                                                      const std::string&,
                                                      const std::string& initialFolder) {
    return AskFile(title, initialFolder);
}

}  // namespace velto::cli
