// The bar beside the slot list that pictures how full the programmer is, and the selected
// slot's fingerprint read from the list's pop-up menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QTableWidget>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "GuiFixture.h"
#include "app/gui/UsageBarWidget.h"
#include "dataflash/SlotFingerprint.h"

namespace velto {
namespace {

using testing::GuiFixture;
using testing::PutSlots;

TEST(UsageBarWindow, ShowsASegmentPerSlotAndTheFreePagesGrey) {
    GuiFixture f(2);
    // Four slots of 512 pages each: half of the 4096 pages.
    PutSlots(f.bridge.State(), 4, 512);
    ASSERT_TRUE(f.Start());
    f.Window().show();

    auto* bar = f.Find<gui::UsageBarWidget>("SlotUsageBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->toolTip().toStdString(),
              "Used: 4 of 8 slots, 2048 of 4096 pages (2048 pages free)");

    // The picture: slot k's colour in the k-th eighth, grey in the free half.
    const QImage picture = bar->grab().toImage();
    const int y = picture.height() / 2;
    for (int k = 1; k <= 4; ++k) {
        const int x = picture.width() * (2 * k - 1) / 16;
        EXPECT_EQ(picture.pixelColor(x, y), gui::UsageBarWidget::SegmentColour(k, false))
            << "slot " << k;
    }
    EXPECT_EQ(picture.pixelColor(picture.width() * 3 / 4, y), QColor(0xBDBDBD)) << "free pages";

    testing::SaveScreenshot(f.Window(), "main-window-usage-bar-type2");
}

TEST(UsageBarWindow, SlotsOfAFewPagesStillShowEachInItsOwnColour) {
    GuiFixture f(2);
    // Eight slots of 3 pages on 4,096: under half a pixel each in proportion.
    PutSlots(f.bridge.State(), 8, 3);
    ASSERT_TRUE(f.Start());
    f.Window().show();
    auto* bar = f.Find<gui::UsageBarWidget>("SlotUsageBar");
    ASSERT_NE(bar, nullptr);
    const QImage picture = bar->grab().toImage();
    const int y = picture.height() / 2;
    // Walk the bar: each slot's colour shows as a run of pixels one can see, in slot order (the
    // bar's outline takes the first one's left column).
    std::vector<std::pair<QColor, int>> runs;
    for (int x = 1; x < picture.width() - 1; ++x) {
        const QColor c = picture.pixelColor(x, y);
        if (c == QColor(0xBDBDBD)) {
            continue;  // free pages between the slots
        }
        if (!runs.empty() && runs.back().first == c) {
            ++runs.back().second;
        } else {
            runs.emplace_back(c, 1);
        }
    }
    ASSERT_EQ(runs.size(), 8u);
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(runs[static_cast<std::size_t>(k - 1)].first,
                  gui::UsageBarWidget::SegmentColour(k, false))
            << "slot " << k;
        EXPECT_GE(runs[static_cast<std::size_t>(k - 1)].second, 3) << "slot " << k;
    }
    testing::SaveScreenshot(f.Window(), "main-window-usage-bar-small-slots");
}

TEST(UsageBarWindow, NoColourRepeatsWithinThePortableProgrammersSlots) {
    for (int a = 1; a <= 31; ++a) {
        EXPECT_NE(gui::UsageBarWidget::SegmentColour(a, false), QColor(0xBDBDBD)) << a;
        for (int b = a + 1; b <= 31; ++b) {
            EXPECT_NE(gui::UsageBarWidget::SegmentColour(a, false),
                      gui::UsageBarWidget::SegmentColour(b, false))
                << a << " and " << b;
        }
    }
}

TEST(UsageBarWindow, ReadFingerprintShowsTheSelectedSlotsFingerprint) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 2);
    ASSERT_TRUE(f.Start());
    auto* label = f.Find<QLabel>("SlotFingerprintLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), "Fingerprint: right-click the list to read it");

    // The fingerprint of slot 002 as the simulated DataFlash holds it.
    const std::vector<std::uint8_t>& flash = f.bridge.State().dataFlash;
    SlotHeaderBytes header{};
    std::copy_n(flash.begin() + 258 * 1024, header.size(), header.begin());
    const auto used = static_cast<std::size_t>(SlotUsedLength(header, 3, 1024));
    const std::string expected =
        FingerprintText(SlotFingerprint(std::span(flash).subspan(258 * 1024, used)));

    f.Controller().Slots().SelectSlot(2);
    auto* action = f.Window().findChild<QAction*>(QStringLiteral("ReadFingerprintAction"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(label->text().toStdString(), "Fingerprint: " + expected);
    f.Window().show();
    testing::SaveScreenshot(f.Window(), "main-window-fingerprint-type3");

    // Known from now on: selecting the slot again shows it without reading.
    f.Controller().Slots().SelectSlot(1);
    EXPECT_EQ(label->text().toStdString(), "Fingerprint: right-click the list to read it");
    f.Controller().Slots().SelectSlot(2);
    EXPECT_EQ(label->text().toStdString(), "Fingerprint: " + expected);
}

}  // namespace
}  // namespace velto
