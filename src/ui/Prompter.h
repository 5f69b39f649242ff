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

    // Shorthands for the common boxes.
    void Inform(const std::string& text, const std::string& title = {}) {
        Ask(MsgKind::Information, title, text, MsgButtons::Ok, MsgResult::Ok);
    }
    void ShowError(const std::string& text, const std::string& title = {}) {
        Ask(MsgKind::Error, title, text, MsgButtons::Ok, MsgResult::Ok);
    }
};

}  // namespace velto
