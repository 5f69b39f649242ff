#include "app/gui/UsageBarWidget.h"

#include <QPainter>
#include <QPointer>
#include <array>
#include <cmath>

namespace velto::gui {

namespace {

// Neighbouring slots take different colours, so each one stands out.
constexpr std::array<QRgb, 8> kSegmentColours{0x2E7D32, 0x1565C0, 0xEF6C00, 0x6A1B9A,
                                              0x00838F, 0xC62828, 0x9E9D24, 0x4E342E};
constexpr QRgb kFreeColour = 0xBDBDBD;

}  // namespace

UsageBarWidget::UsageBarWidget(ui::UsageBar& bar, QWidget* parent) : QWidget(parent), bar_(bar) {
    setObjectName(QString::fromStdString(bar.Name()));
    QPointer<UsageBarWidget> self(this);
    bar_.Subscribe([self] {
        if (self) {
            self->setToolTip(QString::fromStdString(self->bar_.Summary()));
            self->update();
        }
    });
}

QColor UsageBarWidget::SegmentColour(int number, bool empty) {
    const QColor colour(
        kSegmentColours[static_cast<std::size_t>(number - 1) % kSegmentColours.size()]);
    return empty ? colour.lighter(170) : colour;
}

void UsageBarWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(area, QColor(kFreeColour));
    const double width = area.width();
    for (const UsageSegment& segment : bar_.Usage().Segments) {
        const int left = area.left() + static_cast<int>(std::lround(segment.Start * width));
        const int right =
            area.left() + static_cast<int>(std::lround((segment.Start + segment.Width) * width));
        // However small, a slot keeps one pixel: the picture never hides a slot.
        const QRect box(left, area.top(), std::max(right - left, 1), area.height() + 1);
        painter.fillRect(box, SegmentColour(segment.SlotNumber, segment.Empty));
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(area);
}

}  // namespace velto::gui
