#pragma once

class QWidget;

namespace velto::gui {

// Puts `window`, frame included, in the middle of the screen that `anchor` (the main window)
// is on, or of the primary screen without one. Called before a window is shown and again once
// it is, when the window manager has told the frame's size.
void CentreOnScreen(QWidget& window, const QWidget* anchor);

}  // namespace velto::gui
