#pragma once

#include <QSize>
#include <vector>

class QApplication;
class QScreen;
class QWidget;

namespace velto::gui {

// The font every window of the program is drawn in at 100 %.
inline constexpr double kLoaderPointSize = 8.0;

// Keeps the desktop's font size on the application, before the loader's own font replaces it.
void RememberDesktopFontSize(QApplication& app);
// How much larger than 100 % the desktop's font asks the main window to be (1 or more).
double DesktopFontScale();

// Sizes `window` to `wanted` times `base`, or less where the screen is smaller (never below
// `smallest`), and centres it on the screen, never past its top or left edge.
void FitToScreen(QWidget& window, const QScreen* screen, double wanted, QSize base,
                 double smallest);

// The widgets a window places itself (its children, and those of the frames given), remembered
// as placed at 100 % and drawn at any scale with the font scaled alike. Widgets a layout
// places are left to it.
class LayoutScale {
  public:
    void Remember(QWidget& window, const std::vector<QWidget*>& frames);
    void Apply(QWidget& window, double scale) const;

  private:
    std::vector<QWidget*> placed_;
};

}  // namespace velto::gui
