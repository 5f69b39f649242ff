#pragma once

#include <QString>
#include <string>

class QWidget;

namespace velto::gui {

// The access keys of the main window's button named `name`, in order of preference: the first
// that its caption holds is underlined (New reads "Load" on the one-program programmers).
// Empty for a widget without one.
QString MainWindowMnemonicKeys(const std::string& name);

// Sets the order Tab visits the main window's controls in: down the left-hand column, then the
// slot list (one stop; the arrows move inside it) and the commands beside it, then the
// whole-programmer commands and Close. A radio group is one stop, its checked button. Run
// again whenever a group's buttons are made afresh.
void ApplyMainWindowTabOrder(QWidget& window);

}  // namespace velto::gui
