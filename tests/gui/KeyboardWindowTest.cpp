// The main window from the keyboard alone: Tab visits every control once, the slot list is one
// stop, the buttons have access keys, and Escape closes the write log.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <map>
#include <string>

#include "GuiFixture.h"
#include "app/gui/WriteLogDialog.h"

namespace velto {
namespace {

using testing::GuiFixture;
using testing::PutSlots;

// The control a focused widget belongs to: a radio button counts as its group.
std::string ControlOf(const QWidget* widget) {
    const std::string name = widget->objectName().toStdString();
    const auto underscore = name.rfind('_');
    return underscore == std::string::npos ? name : name.substr(0, underscore);
}

TEST(KeyboardWindow, TabVisitsEveryControlOnceAndLeavesTheSlotList) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 3);
    ASSERT_TRUE(f.Start());
    f.Window().show();
    QApplication::setActiveWindow(&f.Window());
    auto* start = f.Find<QLineEdit>("HexFileEdit");
    start->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(start->hasFocus());

    std::map<std::string, int> visits;
    const int selectedRow = f.Find<QTableWidget>("SlotGrid")->currentRow();
    for (int i = 0; i < 80; ++i) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        ++visits[ControlOf(focused)];
        if (focused->objectName() == "SlotGrid") {
            testing::SaveScreenshot(f.Window(), "keyboard-focus-on-slot-list");
        }
        QTest::keyClick(focused, Qt::Key_Tab);
        if (QApplication::focusWidget() == start) {
            break;
        }
    }
    ASSERT_EQ(QApplication::focusWidget(), start) << "Tab never came back to File Name";
    for (const char* name :
         {"HexFileEdit", "BrowseHexButton", "FamilyGroup", "DeviceCombo", "MatchDeviceIdCheck",
          "SlotGrid", "ShowDetailsButton", "DescriptionEdit", "NewSlotButton", "ReplaceSlotButton",
          "DeleteSlotButton", "ReadButton", "FindNameButton", "LoadUnitButton", "CloseButton",
          "LoadProfileButton", "SaveProfileButton"}) {
        EXPECT_EQ(visits[name], 1) << name;
    }
    for (const auto& [name, count] : visits) {
        EXPECT_EQ(count, 1) << name;
    }
    // Passing through the list does not move the slot Delete and Replace act on.
    EXPECT_EQ(f.Find<QTableWidget>("SlotGrid")->currentRow(), selectedRow);
}

TEST(KeyboardWindow, ButtonsCarryAccessKeysAndKeepTheirCaptions) {
    GuiFixture f(3);
    ASSERT_TRUE(f.Start());
    const std::map<std::string, std::string> texts{
        {"NewSlotButton", "&New"},       {"ReplaceSlotButton", "Re&place"},
        {"DeleteSlotButton", "&Delete"}, {"ReadButton", "&Read"},
        {"CloseButton", "Clo&se"},       {"LoadUnitButton", "Load &Unit"},
        {"BrowseHexButton", "&Browse"},  {"FindNameButton", "&Find Name"}};
    for (const auto& [name, text] : texts) {
        auto* button = f.Find<QPushButton>(name.c_str());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().toStdString(), text) << name;
    }
    // Alt with the underlined letter presses the button.
    EXPECT_EQ(QKeySequence::mnemonic(f.Find<QPushButton>("ReadButton")->text()),
              QKeySequence(Qt::ALT | Qt::Key_R));
}

TEST(KeyboardWindow, EscapeClosesTheWriteLog) {
    GuiFixture f(3);
    ASSERT_TRUE(f.Start());
    f.Window().show();
    f.Controller().Window.WriteLogAction.Click();
    auto* log = f.Window().findChild<gui::WriteLogDialog*>();
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(log->isVisible());
    QApplication::setActiveWindow(log);
    QTest::keyClick(log->Table(), Qt::Key_Escape);
    EXPECT_FALSE(log->isVisible());
    EXPECT_TRUE(f.Window().isVisible()) << "Escape in the log closed the main window";
}

}  // namespace
}  // namespace velto
