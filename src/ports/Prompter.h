#pragma once

#include <optional>
#include <string>

namespace velto {

enum class MsgKind { Information, Warning, Error, Confirmation };
enum class MsgButtons { Ok, OkCancel, YesNo, AbortRetry, AbortRetryIgnore };
enum class MsgResult { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

// Message boxes and file choices as the core asks for them. Texts use "\r" for a line break,
// as the system's messages are written; front ends show it as a new line.
class Prompter {
  public:
    virtual ~Prompter() = default;

    // Shows a message box and returns the button pressed. An empty title means the front
    // end's default title.
    virtual MsgResult Ask(MsgKind kind, const std::string& title, const std::string& text,
                          MsgButtons buttons, MsgResult defaultButton) = 0;

    // File dialogs: `filter` is in the form "Hex|*.hex|All Files|*.*". No value = cancelled.
    virtual std::optional<std::string> OpenFile(const std::string& title, const std::string& filter,
                                                const std::string& initialFolder) = 0;
    virtual std::optional<std::string> SaveFile(const std::string& title, const std::string& filter,
                                                const std::string& defaultExtension,
                                                const std::string& initialFolder) = 0;

    // The question identification leads to when the programmer asks for new firmware: OK
    // erases and reprograms the programmer's own controller. It is a question of its own so
    // that a front end which answers questions on the user's behalf can keep this one apart;
    // a front end with a person in front of it asks it like any other.
    virtual MsgResult AskFirmwareUpdate(const std::string& text) {
        return Ask(MsgKind::Information, "", text, MsgButtons::OkCancel, MsgResult::Ok);
    }

    // The check of a HEX file against the chosen device before its slot is built: the summary
    // and what was found, "\r" between lines. Information (OK, Cancel) when nothing was found,
    // Warning (Yes, No; No the default) when the slot may not be what the user wants; OK or Yes
    // builds the slot. A question of its own, so that a front end which answers questions on
    // the user's behalf can keep it apart: it need not show a summary that asks nothing, and
    // takes the warnings only when told to. A front end with a person in front of it asks it
    // like any other.
    virtual MsgResult ReviewProgramCheck(MsgKind kind, const std::string& title,
                                         const std::string& text) {
        const bool warning = kind == MsgKind::Warning;
        return Ask(kind, title, text, warning ? MsgButtons::YesNo : MsgButtons::OkCancel,
                   warning ? MsgResult::No : MsgResult::Ok);
    }

    // Shorthands for the common boxes.
    void Inform(const std::string& text, const std::string& title = {}) {
        Ask(MsgKind::Information, title, text, MsgButtons::Ok, MsgResult::Ok);
    }
    void ShowError(const std::string& text, const std::string& title = {}) {
        Ask(MsgKind::Error, title, text, MsgButtons::Ok, MsgResult::Ok);
    }
};

}  // namespace velto
