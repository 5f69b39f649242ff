#pragma once

#include <QWidget>

namespace velto::gui {

// Shown while the start-up Read runs, before the main window exists on screen.
class Splash final : public QWidget {
    Q_OBJECT

  public:
    Splash();
    // Shows it and paints it at once.
    void ShowNow();
};

}  // namespace velto::gui
