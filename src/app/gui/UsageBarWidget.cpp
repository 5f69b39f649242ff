#include "app/gui/UsageBarWidget.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace velto::gui {

namespace {

// Neighbouring slots take different colours, so each one stands out.
constexpr std::array<QRgb, 8> kSegmentColours{0x2E7D32, 0x1565C0, 0xEF6C00, 0x6A1B9A,
                                              0x00838F, 0xC62828, 0x9E9D24, 0x4E342E};
constexpr QRgb kFreeColour = 0xBDBDBD;
// The portable programmer holds up to 31 slots: past the first eight, colours are spread round
// the hue circle by the golden angle, with saturation and value varied, so none repeats.
constexpr int kMostSlots = 32;
// A slot of a few pages on a large DataFlash still shows as a box one can see and point at.
constexpr int kMinSegmentWidth = 4;

QColor ColourOfSlot(int number) {
    if (number >= 1 && number <= static_cast<int>(kSegmentColours.size())) {
        return QColor(kSegmentColours[static_cast<std::size_t>(number - 1)]);
    }
    const int n = (number - 1) % kMostSlots;
    return QColor::fromHsv((n * 137 + 20) % 360, 255 - (n % 3) * 50, 140 + (n % 2) * 60);
}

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
    const QColor colour = ColourOfSlot(number);
    return empty ? colour.lighter(170) : colour;
}

void UsageBarWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(area, QColor(kFreeColour));
    const double width = area.width();
    const auto& segments = bar_.Usage().Segments;
    // However small, a slot keeps its minimum width, pushing the ones behind it along; the
    // last ones are pulled back in so that every slot stays inside the bar.
    std::vector<int> lefts;
    std::vector<int> rights;
    int reached = area.left();
    for (const UsageSegment& segment : segments) {
        const int left =
            std::max(reached, area.left() + static_cast<int>(std::lround(segment.Start * width)));
        const int right = std::max(
            left + kMinSegmentWidth,
            area.left() + static_cast<int>(std::lround((segment.Start + segment.Width) * width)));
        lefts.push_back(left);
        rights.push_back(right);
        reached = right;
    }
    int limit = area.right() + 1;
    for (std::size_t i = segments.size(); i-- > 0;) {
        rights[i] = std::min(rights[i], limit);
        lefts[i] = std::min(lefts[i], rights[i] - kMinSegmentWidth);
        limit = lefts[i];
    }
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const QRect box(lefts[i], area.top(), std::max(rights[i] - lefts[i], 1), area.height() + 1);
        painter.fillRect(box, SegmentColour(segments[i].SlotNumber, segments[i].Empty));
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(area);
}

}  // namespace velto::gui
