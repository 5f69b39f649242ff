#include "app/gui/ResponsiveClock.h"

#include <QCoreApplication>
#include <algorithm>

namespace velto::gui {

void ResponsiveClock::Sleep(std::uint32_t milliseconds) {
    std::uint32_t left = milliseconds;
    do {
        const std::uint32_t slice = std::min(left, kSliceMs);
        inner_.Sleep(slice);
        left -= slice;
        if (pump_) {
            pump_();
        }
    } while (left > 0);
}

void PumpWithoutInput() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace velto::gui
