// Every way a row of the slot grid becomes current (a left or right click, a drag, the arrow
// keys, Home and End, Find Name) makes it the slot the window acts on: the labels beside the
// grid, Delete, Replace and Copy Cell all take the row the user sees highlighted.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <string>

#include "GuiFixture.h"
#include "store/IniFile.h"

namespace velto {
namespace {

using testing::GuiFixture;
using testing::PutSlots;

QPoint RowCentre(QTableWidget* grid, int row) {
    return grid->visualItemRect(grid->item(row, 0)).center();
}

void LeftClick(QTableWidget* grid, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, RowCentre(grid, row));
}

// A right click as the platform delivers it: the press and release, then the pop-up's event.
void RightClick(QTableWidget* grid, int row) {
    const QPoint at = RowCentre(grid, row);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &menu);
}

void Drag(QTableWidget* grid, int from, int to) {
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, RowCentre(grid, from));
    QMouseEvent move(QEvent::MouseMove, RowCentre(grid, to),
                     grid->viewport()->mapToGlobal(RowCentre(grid, to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, RowCentre(grid, to));
}

struct Way {
    const char* name;
    // Rows are 0-based grid rows; slot N is row N - 1. Row 2 (slot 003) is current before.
    std::function<void(GuiFixture&, QTableWidget*)> act;
    int slot;
};

class RowBecomesCurrent : public ::testing::TestWithParam<Way> {};

TEST_P(RowBecomesCurrent, ThatSlotIsTheOneActedOn) {
    const Way& way = GetParam();
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 4);
    ASSERT_TRUE(f.Start());
    auto* grid = f.Find<QTableWidget>("SlotGrid");
    LeftClick(grid, 2);
    ASSERT_EQ(f.Find<QLabel>("DescriptionSlotNumberLabel")->text().toStdString(), "003");

    way.act(f, grid);
    if (QMenu* menu = f.Window().GridMenu(); menu->isVisible()) {
        menu->hide();
    }

    const std::string number = "00" + std::to_string(way.slot);
    EXPECT_EQ(grid->currentRow(), way.slot - 1) << "highlighted";
    EXPECT_EQ(f.Find<QLabel>("DescriptionSlotNumberLabel")->text().toStdString(), number);
    EXPECT_EQ(f.Find<QLineEdit>("DescriptionEdit")->text().toStdString(),
              "Program " + std::to_string(way.slot))
        << "the description box holds the slot's text without the grid's padding";

    f.Controller().Slots().CopyCell();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString().substr(0, 3), number);

    f.prompter.Expect(MsgKind::Warning, "",
                      "Are you sure you want to delete entry " + std::to_string(way.slot),
                      MsgButtons::YesNo, MsgResult::No);
    f.Click("DeleteSlotButton");
    EXPECT_TRUE(f.prompter.AllShown());
}

INSTANTIATE_TEST_SUITE_P(
    Grid, RowBecomesCurrent,
    ::testing::Values(
        Way{"left_click", [](GuiFixture&, QTableWidget* g) { LeftClick(g, 0); }, 1},
        Way{"right_click", [](GuiFixture&, QTableWidget* g) { RightClick(g, 1); }, 2},
        Way{"drag", [](GuiFixture&, QTableWidget* g) { Drag(g, 0, 3); }, 4},
        Way{"arrow_up", [](GuiFixture&, QTableWidget* g) { QTest::keyClick(g, Qt::Key_Up); }, 2},
        Way{"arrow_down", [](GuiFixture&, QTableWidget* g) { QTest::keyClick(g, Qt::Key_Down); },
            4},
        Way{"home", [](GuiFixture&, QTableWidget* g) { QTest::keyClick(g, Qt::Key_Home); }, 1},
        Way{"end", [](GuiFixture&, QTableWidget* g) { QTest::keyClick(g, Qt::Key_End); }, 4},
        Way{"find_name",
            [](GuiFixture& f, QTableWidget*) {
                f.Click("FindNameButton");
                gui::FindDialog* find = f.Window().Find();
                QTest::keyClicks(find->TextEdit(), "prog2.hex");
                QTest::mouseClick(find->FindNextButton(), Qt::LeftButton);
                find->hide();
            },
            2}),
    [](const ::testing::TestParamInfo<Way>& p) { return std::string(p.param.name); });

// The slot replaced is the one highlighted by the last click, whichever button made it.
TEST(GridSelection, ReplaceWritesTheRowRightClickedLast) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 3, testing::PagesPerSlot(3));
    ASSERT_TRUE(f.Start());
    auto* grid = f.Find<QTableWidget>("SlotGrid");
    LeftClick(grid, 0);
    RightClick(grid, 1);
    f.Window().GridMenu()->hide();
    f.prompter.ExpectFile(std::string(VELTO_TEST_DATA) + "/slot/pic18f4550_blink.hex");
    f.Click("BrowseHexButton");
    auto* caption = f.Find<QLineEdit>("DescriptionEdit");
    caption->selectAll();
    QTest::keyClicks(caption, "Replaced");
    f.prompter.ExpectStartingWith(MsgKind::Information, "Program Check",
                                  "pic18f4550_blink.hex for PIC18F2455 (PIC18F)\r",
                                  MsgButtons::OkCancel, MsgResult::Ok);
    f.prompter.Expect(MsgKind::Information, "", "Program replaced successfully", MsgButtons::Ok,
                      MsgResult::Ok);
    f.Click("ReplaceSlotButton");
    EXPECT_TRUE(f.prompter.AllShown());
    f.Click("ReadButton");
    EXPECT_EQ(grid->item(0, 0)->text().trimmed().toStdString(), "001 Program 1");
    EXPECT_EQ(grid->item(1, 0)->text().trimmed().toStdString(), "002 Replaced");
}

// A slot's description taken into the box saves as a profile, and a typed one with blanks
// around it is stored without them.
TEST(GridSelection, AProfileSavesAfterASlotWasSelected) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 2);
    ASSERT_TRUE(f.Start());
    LeftClick(f.Find<QTableWidget>("SlotGrid"), 1);
    const std::string profile = (f.settingsFolder / "board.prj").string();
    f.prompter.ExpectFile(profile);
    f.Click("SaveProfileButton");
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(IniFile(profile).ReadString("Progprofile", "Description", "?"), "Program 2");

    auto* caption = f.Find<QLineEdit>("DescriptionEdit");
    caption->selectAll();
    QTest::keyClicks(caption, "  Board  ");
    f.prompter.ExpectFile(profile);
    f.Click("SaveProfileButton");
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(IniFile(profile).ReadString("Progprofile", "Description", "?"), "Board");
}

// A failed write in the window is shown as such and never as "successfully".
TEST(GridSelection, ANewWhosePageFailsShowsTheFailure) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 2);
    ASSERT_TRUE(f.Start());
    const int firstPage = 2 * static_cast<int>(testing::PagesPerSlot(3));
    f.bridge.Faults().failWritePage = static_cast<std::uint32_t>(firstPage + 2);
    f.prompter.ExpectFile(std::string(VELTO_TEST_DATA) + "/slot/pic18f4550_blink.hex");
    f.Click("BrowseHexButton");
    auto* caption = f.Find<QLineEdit>("DescriptionEdit");
    caption->selectAll();
    QTest::keyClicks(caption, "Fails");
    f.prompter.ExpectStartingWith(MsgKind::Information, "Program Check",
                                  "pic18f4550_blink.hex for PIC18F2455 (PIC18F)\r",
                                  MsgButtons::OkCancel, MsgResult::Ok);
    f.prompter.Expect(MsgKind::Error, "",
                      "Verify failed at page " + std::to_string(firstPage + 2) +
                          "\rSlot 003 was not written completely and has been taken out of "
                          "the list",
                      MsgButtons::Ok, MsgResult::Ok);
    f.Click("NewSlotButton");
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.Find<QTableWidget>("SlotGrid")->rowCount(), 2);
}

}  // namespace
}  // namespace velto
