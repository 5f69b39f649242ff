// The write log as the window shows it: from the slot list's pop-up menu, read-only.

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

#include "GuiFixture.h"
#include "app/gui/WriteLogDialog.h"

namespace velto {
namespace {

using testing::GuiFixture;
using testing::PutSlots;

gui::WriteLogDialog* OpenFromTheMenu(GuiFixture& f) {
    auto* grid = f.Find<QTableWidget>("SlotGrid");
    const QPoint at = grid->viewport()->rect().center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &rightClick);
    QMenu* menu = f.Window().GridMenu();
    EXPECT_TRUE(menu->isVisible());
    auto* item = menu->findChild<QAction*>("WriteLogAction");
    EXPECT_NE(item, nullptr);
    if (item == nullptr) {
        return nullptr;
    }
    EXPECT_EQ(item->text().toStdString(), "Write Log");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return f.Window().findChild<gui::WriteLogDialog*>("WriteLogDialog");
}

TEST(WriteLogWindow, TheMenuShowsTheDeleteJustDone) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 2);
    ASSERT_TRUE(f.Start());
    auto* grid = f.Find<QTableWidget>("SlotGrid");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualItemRect(grid->item(0, 0)).center());
    f.prompter.Expect(MsgKind::Warning, "", "Are you sure you want to delete entry 1",
                      MsgButtons::YesNo, MsgResult::Yes);
    f.prompter.Expect(MsgKind::Information, "", "Program deleted successfully", MsgButtons::Ok,
                      MsgResult::Ok);
    f.Click("DeleteSlotButton");
    EXPECT_TRUE(f.prompter.AllShown());

    gui::WriteLogDialog* dialog = OpenFromTheMenu(f);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    QTableWidget* table = dialog->Table();
    ASSERT_EQ(table->rowCount(), 1);
    const auto cell = [table](int column) { return table->item(0, column)->text().toStdString(); };
    EXPECT_EQ(table->horizontalHeaderItem(2)->text().toStdString(), "Command");
    EXPECT_EQ(cell(1), "ZRMA");
    EXPECT_EQ(cell(2), "delete");
    EXPECT_EQ(cell(3), "1");
    EXPECT_EQ(cell(6), "Program 1");
    EXPECT_EQ(cell(9), "done");
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(dialog->Note()->isVisible());
    testing::SaveScreenshot(*dialog, "write-log-dialog");
    dialog->close();
}

TEST(WriteLogWindow, AnEmptyLogSaysSo) {
    GuiFixture f(3);
    ASSERT_TRUE(f.Start());
    gui::WriteLogDialog* dialog = OpenFromTheMenu(f);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Table()->rowCount(), 0);
    EXPECT_EQ(dialog->Note()->text().toStdString(), kNothingLogged);
    dialog->close();
}

}  // namespace
}  // namespace velto
