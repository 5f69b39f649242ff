// The main window at other sizes: it opens inside the screen, whatever the scale factor, and
// draws its 100 % layout at the scale of its size. The suite also runs under QT_SCALE_FACTOR=1.5
// on a 1280-pixel screen (see CMakeLists.txt).

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <string>

#include "GuiFixture.h"
#include "app/gui/Bindings.h"

namespace velto {
namespace {

using testing::GuiFixture;
using testing::PutSlots;

std::string ScaleName() {
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    return factor.isEmpty() ? std::string("1") : factor.toStdString();
}

TEST(ScaledWindow, OpensInsideTheScreenAndDrawsItsLayoutAtItsOwnScale) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 4);
    ASSERT_TRUE(f.Start());
    gui::MainWindowWidget& w = f.Window();
    const QScreen* screen = w.screen();
    ASSERT_NE(screen, nullptr);
    gui::FitToScreen(w, screen, 1.0);
    w.show();

    const QRect room = screen->availableGeometry();
    EXPECT_TRUE(room.contains(w.geometry()))
        << "window " << w.x() << "," << w.y() << " " << w.width() << "x" << w.height() << " on "
        << room.width() << "x" << room.height();
    const double scale = w.ContentScale();
    EXPECT_LE(scale, 1.0);
    EXPECT_NEAR(
        scale, std::min(w.width() / double(gui::kMainWidth), w.height() / double(gui::kMainHeight)),
        1e-9);
    for (const char* name : {"HexFileEdit", "FamilyGroup", "SlotGrid", "NewSlotButton",
                             "LoadUnitButton", "CloseButton"}) {
        QWidget* widget = f.Find<QWidget>(name);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(w.rect().contains(widget->geometry())) << name;
    }
    testing::SaveScreenshot(w, "main-window-fitted-at-scale-" + ScaleName());

    // Resizable: drawn larger, the layout keeps its proportions and the font grows with it.
    const double before = w.font().pointSizeF();
    w.resize(gui::kMainWidth * 6 / 5, gui::kMainHeight * 6 / 5);
    EXPECT_NEAR(w.ContentScale(), 1.2, 0.01);
    auto* newButton = f.Find<QPushButton>("NewSlotButton");
    EXPECT_NEAR(newButton->x(), 650 * 1.2, 1.0);
    EXPECT_NEAR(newButton->width(), 112 * 1.2, 1.0);
    EXPECT_GT(w.font().pointSizeF(), before);
    // Radio items never run into each other.
    auto* family = f.Find<gui::RadioGroupBox>("FamilyGroup");
    for (int a = 0; a < family->ItemCount(); ++a) {
        for (int b = a + 1; b < family->ItemCount(); ++b) {
            EXPECT_FALSE(family->Item(a)->geometry().intersects(family->Item(b)->geometry()));
        }
    }
    testing::SaveScreenshot(w, "main-window-resized-at-scale-" + ScaleName());
}

TEST(ScaledWindow, ALargerDesktopFontAsksForALargerWindow) {
    const QVariant kept = qApp->property("velto_desktop_point_size");
    qApp->setProperty("velto_desktop_point_size", 13.5);
    EXPECT_DOUBLE_EQ(gui::DesktopFontScale(), 1.5);
    qApp->setProperty("velto_desktop_point_size", 7.0);
    EXPECT_DOUBLE_EQ(gui::DesktopFontScale(), 1.0) << "never smaller than 100 %";
    qApp->setProperty("velto_desktop_point_size", kept);
}

}  // namespace
}  // namespace velto
