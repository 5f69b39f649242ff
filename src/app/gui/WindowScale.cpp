#include "app/gui/WindowScale.h"

#include <QApplication>
#include <QFont>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "app/gui/Bindings.h"

namespace velto::gui {

namespace {

// The desktop font size the 100 % layout was made for; a larger desktop font draws the window
// larger.
constexpr double kDesktopReferencePointSize = 9.0;
constexpr const char* kDesktopPointSize = "velto_desktop_point_size";

}  // namespace

void RememberDesktopFontSize(QApplication& app) {
    app.setProperty(kDesktopPointSize, app.font().pointSizeF());
}

double DesktopFontScale() {
    const QVariant desktop = qApp != nullptr ? qApp->property(kDesktopPointSize) : QVariant();
    const double size = desktop.isValid() ? desktop.toDouble() : 0.0;
    return std::max(1.0, size / kDesktopReferencePointSize);
}

void FitToScreen(QWidget& window, const QScreen* screen, double wanted, QSize base,
                 double smallest) {
    double scale = wanted;
    if (screen != nullptr) {
        // Room for the window manager's frame around the window.
        constexpr int kFrameAllowanceX = 16;
        constexpr int kFrameAllowanceY = 48;
        const QRect room = screen->availableGeometry();
        scale = std::min({scale, (room.width() - kFrameAllowanceX) / double(base.width()),
                          (room.height() - kFrameAllowanceY) / double(base.height())});
    }
    scale = std::max(scale, smallest);
    window.resize(static_cast<int>(std::lround(base.width() * scale)),
                  static_cast<int>(std::lround(base.height() * scale)));
    if (screen != nullptr) {
        const QRect room = screen->availableGeometry();
        QRect frame = window.frameGeometry();
        frame.moveCenter(room.center());
        // Never off the screen's top or left edge, where the title bar would be out of reach.
        frame.moveLeft(std::max(frame.left(), room.left()));
        frame.moveTop(std::max(frame.top(), room.top()));
        window.move(frame.topLeft());
    }
}

void LayoutScale::Remember(QWidget& window, const std::vector<QWidget*>& frames) {
    std::vector<QWidget*> placed;
    for (QObject* child : window.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow()) {
            continue;
        }
        placed.push_back(widget);
        if (std::find(frames.begin(), frames.end(), widget) != frames.end()) {
            for (QObject* inner : widget->children()) {
                if (auto* innerWidget = qobject_cast<QWidget*>(inner)) {
                    placed.push_back(innerWidget);
                }
            }
        }
    }
    for (QWidget* widget : placed) {
        if (!widget->property(kBaseGeometry).isValid()) {
            widget->setProperty(kBaseGeometry, widget->geometry());
        }
    }
    placed_ = std::move(placed);
}

void LayoutScale::Apply(QWidget& window, double scale) const {
    window.setProperty(kContentScale, scale);
    QFont scaled = window.font();
    scaled.setPointSizeF(QApplication::font().pointSizeF() * scale);
    window.setFont(scaled);
    const auto at = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    for (QWidget* widget : placed_) {
        const QRect base = widget->property(kBaseGeometry).toRect();
        widget->setGeometry(at(base.x()), at(base.y()), std::max(at(base.width()), 1),
                            std::max(at(base.height()), 1));
    }
}

}  // namespace velto::gui
