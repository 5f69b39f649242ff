#pragma once

#include <QString>
#include <functional>

#include "ports/Clipboard.h"
#include "ports/Prompter.h"

class QWidget;

namespace velto::gui {

// "Hex|*.hex|All Files|*.*" as a Qt file dialog filter: "Hex (*.hex);;All Files (*)".
QString ToQtFilter(const std::string& filter);
// The title a box gets when the caller gives none.
QString DefaultTitle(MsgKind kind);

// Message boxes and file dialogs of the desktop. Boxes show the given kind's icon, the text
// with "\r" as line breaks, the buttons asked for and the default button.
class QtPrompter final : public Prompter {
  public:
    // `parent` gives the window the boxes centre on; null for the active window.
    explicit QtPrompter(std::function<QWidget*()> parent = {}) : parent_(std::move(parent)) {}

    MsgResult Ask(MsgKind kind, const std::string& title, const std::string& text,
                  MsgButtons buttons, MsgResult defaultButton) override;
    std::optional<std::string> OpenFile(const std::string& title, const std::string& filter,
                                        const std::string& initialFolder) override;
    std::optional<std::string> SaveFile(const std::string& title, const std::string& filter,
                                        const std::string& defaultExtension,
                                        const std::string& initialFolder) override;

  private:
    QWidget* Parent() const;
    std::function<QWidget*()> parent_;
};

class QtClipboard final : public Clipboard {
  public:
    void SetText(const std::string& text) override;
};

}  // namespace velto::gui
