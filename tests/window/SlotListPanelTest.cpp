#include "window/SlotListPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "dataflash/EmptySlot.h"
#include "window/SlotListPanelFixture.h"
#include "window/SlotRows.h"

namespace velto {
namespace {

using testing::CaseName;
using testing::Padded;
using testing::SlotListTest;

TEST_F(SlotListTest, ShowSlotListFillsTheGridAndSelectsTheLastSlotAfterNew) {
    AddSlot("Widget A", "widgeta.hex", "PIC18F452");
    AddSlot("Widget B", "widgetb.hex", "PIC16F877A");
    AddEmptySlot();
    slots.ShowSlotList(state.Entries);

    const ui::MainWindowModel& w = window;
    ASSERT_EQ(w.SlotGrid.RowCount(), 4);
    EXPECT_EQ(w.SlotGrid.RowCells(1),
              (std::vector<std::string>{Padded("001 Widget A", 32), "widgeta.hex", "PIC18F452"}));
    EXPECT_EQ(w.SlotGrid.RowCells(3),
              (std::vector<std::string>{EmptySlotDescription() + " 003", "", ""}));
    EXPECT_EQ(w.SlotGrid.Row(), 3);
    EXPECT_EQ(w.DescriptionSlotNumberLabel.Caption(), "003");
    EXPECT_EQ(w.SelectedSlotNumberLabel.Caption(), "003");
    EXPECT_EQ(w.DescriptionEdit.Text(), "Empty");
    EXPECT_EQ(w.SelectedDescriptionEdit.Text(), "Empty");
    EXPECT_EQ(w.SlotStatusLabel.Caption(), "Set up Files, Device etc then");
    EXPECT_EQ(w.SlotHintLabel.Caption(), "Click New or Replace Program");
    EXPECT_EQ(w.SlotListTitle.Left(), 346);
    EXPECT_EQ(w.NewSlotButton.Caption(), "New");
    EXPECT_EQ(w.ReplaceSlotButton.Caption(), "Replace");
    EXPECT_TRUE(w.ReplaceSlotButton.Enabled());
    EXPECT_TRUE(w.DeleteSlotButton.Enabled());
    EXPECT_TRUE(w.NewSlotButton.Enabled());

    // After Replace or Delete the selected slot stays selected.
    window.SlotGrid.UserClick(0, 2);
    EXPECT_EQ(w.DescriptionSlotNumberLabel.Caption(), "002");
    // The description box holds the text without the grid's padding.
    EXPECT_EQ(w.DescriptionEdit.Text(), "Widget B");
    state.LastUpload = UploadMode::Replace;
    slots.ShowSlotList(state.Entries);
    EXPECT_EQ(w.SlotGrid.Row(), 2);
    EXPECT_EQ(w.SelectedDescriptionEdit.Text(), Padded("Widget B", 28));
}

TEST_F(SlotListTest, ShowSlotListOfNoSlots) {
    AddSlot("Widget A", "widgeta.hex", "PIC18F452");
    slots.ShowSlotList(state.Entries);
    state.Entries.Clear();
    state.LastUpload = UploadMode::Delete;
    slots.ShowSlotList(state.Entries);
    const ui::MainWindowModel& w = window;
    EXPECT_EQ(w.SlotGrid.RowCount(), 1);
    EXPECT_EQ(w.SlotGrid.Cell(0, 0), "Description");
    EXPECT_EQ(w.SlotStatusLabel.Caption(), "Empty, Use New Button");
    EXPECT_EQ(w.SlotHintLabel.Caption(), "");
    EXPECT_EQ(w.DescriptionSlotNumberLabel.Caption(), "001");
    EXPECT_EQ(w.SelectedSlotNumberLabel.Caption(), "001");
    EXPECT_EQ(w.DescriptionEdit.Text(), "");
    EXPECT_FALSE(w.ReplaceSlotButton.Enabled());
    EXPECT_FALSE(w.DeleteSlotButton.Enabled());
    EXPECT_TRUE(w.NewSlotButton.Enabled());
    EXPECT_EQ(state.LastUpload, UploadMode::New);
}

struct FullCase {
    const char* name;
    friend void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }
    int slots;
    std::uint16_t lastNextPage;
    std::int32_t maxSlots;
    bool full;
};

class ProgrammerFullTest : public SlotListTest, public ::testing::WithParamInterface<FullCase> {};

TEST_P(ProgrammerFullTest, FullWhenTheLastSlotEndsAtTheLastPageOrAllSlotsAreUsed) {
    const FullCase& c = GetParam();
    link.Geometry.MaxSlots = c.maxSlots;
    for (int k = 0; k < c.slots; ++k) {
        AddSlot("Board " + std::to_string(k), "b.hex", "PIC18F452");
    }
    SlotEntry& last = state.Entries.Get(c.slots - 1);
    last.SetNextPage(c.lastNextPage);
    slots.ShowSlotList(state.Entries);
    EXPECT_EQ(window.SlotStatusLabel.Caption(),
              c.full ? "Programmer is full" : "Set up Files, Device etc then");
    EXPECT_EQ(window.SlotHintLabel.Caption(), c.full ? "" : "Click New or Replace Program");
    EXPECT_EQ(window.NewSlotButton.Enabled(), !c.full);
}

INSTANTIATE_TEST_SUITE_P(SlotListPanel, ProgrammerFullTest,
                         ::testing::Values(FullCase{"NextPage8192Of8192Pages", 3, 8192, 31, true},
                                           FullCase{"NextPage8191Of8192Pages", 3, 8191, 31, false},
                                           FullCase{"AllSlotsUsed", 8, 2064, 8, true},
                                           FullCase{"OneSlotLeft", 7, 1806, 8, false}),
                         CaseName());

TEST_F(SlotListTest, ShowSingleSlotShowsTheOneProgram) {
    AddSlot("Handheld job", "job.hex", "PIC16F628A");
    slots.ShowSingleSlot(state.Entries);
    const ui::MainWindowModel& w = window;
    EXPECT_EQ(w.SlotListTitle.Left(), 555);
    EXPECT_FALSE(w.ReplaceSlotButton.Visible());
    EXPECT_FALSE(w.DeleteSlotButton.Visible());
    EXPECT_EQ(w.NewSlotButton.Caption(), "Load");
    EXPECT_EQ(w.SlotStatusLabel.Caption(), "Loaded");
    EXPECT_EQ(w.SlotHintLabel.Caption(), "");
    ASSERT_EQ(w.SlotGrid.RowCount(), 2);
    EXPECT_EQ(w.SlotGrid.Row(), 1);
    EXPECT_EQ(w.SlotGrid.Cell(1, 1), "job.hex");
    EXPECT_EQ(w.DescriptionSlotNumberLabel.Caption(), "001");
    EXPECT_EQ(w.SelectedDescriptionEdit.Text(), Padded("Handheld job", 28));

    state.Entries.Clear();
    state.LastUpload = UploadMode::Replace;
    slots.ShowSingleSlot(state.Entries);
    EXPECT_EQ(w.SlotStatusLabel.Caption(), "Empty");
    EXPECT_EQ(w.SlotGrid.RowCount(), 1);
    EXPECT_EQ(state.LastUpload, UploadMode::New);
}

TEST_F(SlotListTest, DemoModeAndClearedRowsKeepTheTitleRow) {
    AddSlot("Widget A", "widgeta.hex", "PIC18F452");
    slots.ShowSlotList(state.Entries);
    slots.ShowDemoMode();
    slots.ClearSlotRows();
    EXPECT_EQ(window.SlotStatusLabel.Caption(), "Demo Mode - No Programmer");
    EXPECT_EQ(window.SelectedSlotNumberLabel.Caption(), "");
    EXPECT_EQ(window.SelectedDescriptionEdit.Text(), "");
    EXPECT_EQ(window.SlotGrid.RowCount(), 1);
    EXPECT_EQ(window.SlotGrid.RowCells(0),
              (std::vector<std::string>{"Description", "Filename", "Device"}));
}

// --- Find Name -----------------------------------------------------------------------------

struct FindCase {
    const char* name;
    friend void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }
    const char* text;
    bool matchCase;
    bool wholeWord;
    std::int32_t found;  // entry index, -1 for none
};

class FindTest : public SlotListTest, public ::testing::WithParamInterface<FindCase> {
  protected:
    void SetUp() override {
        AddSlot("Motor controller", "motor.hex", "PIC18F452");
        AddSlot("Lamp driver", "lamp_v2.hex", "PIC16F628A");
        AddSlot("Motor spare", "spare.hex", "PIC18F452");
        slots.ShowSlotList(state.Entries);
    }
};

TEST_P(FindTest, SearchesFileNamesThenDescriptions) {
    const FindCase& c = GetParam();
    if (c.found < 0) {
        prompter.Expect(MsgKind::Information, "", std::string(c.text) + " Not Found",
                        MsgButtons::Ok, MsgResult::Ok);
    }
    EXPECT_EQ(slots.FindNext(c.text, c.matchCase, c.wholeWord), c.found);
    if (c.found >= 0) {
        EXPECT_EQ(window.SlotGrid.Row(), c.found + 1);
        EXPECT_EQ(slots.FindStart(), c.found + 1);
    } else {
        EXPECT_EQ(slots.FindStart(), 0);
    }
    EXPECT_TRUE(prompter.AllShown());
}

INSTANTIATE_TEST_SUITE_P(
    SlotListPanel, FindTest,
    ::testing::Values(FindCase{"FileNamePart", "lamp", false, false, 1},
                      FindCase{"DescriptionPart", "driver", false, false, 1},
                      FindCase{"IgnoresCase", "MOTOR.HEX", false, false, 0},
                      FindCase{"MatchCaseMisses", "MOTOR.HEX", true, false, -1},
                      FindCase{"MatchCaseHits", "spare.hex", true, false, 2},
                      FindCase{"WholeFileName", "lamp_v2.hex", false, true, 1},
                      FindCase{"WholeWordNeedsTheWholeName", "lamp", false, true, -1},
                      FindCase{"WholeDescription", "003 Motor spare", false, true, 2},
                      FindCase{"Miss", "relay", false, false, -1}),
    CaseName());

TEST_F(SlotListTest, FindNextGoesOnAfterTheLastHitAndAMissStartsAgain) {
    AddSlot("Motor controller", "motor.hex", "PIC18F452");
    AddSlot("Lamp driver", "lamp.hex", "PIC16F628A");
    AddSlot("Motor spare", "spare.hex", "PIC18F452");
    slots.ShowSlotList(state.Entries);
    int dialogs = 0;
    slots.ShowFindDialog = [&dialogs] { ++dialogs; };

    window.FindNameButton.Click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(slots.FindNext("motor", false, false), 0);
    EXPECT_EQ(slots.FindNext("motor", false, false), 2);
    prompter.Expect(MsgKind::Information, "", "motor Not Found", MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(slots.FindNext("motor", false, false), -1);
    EXPECT_EQ(slots.FindNext("motor", false, false), 0);

    EXPECT_EQ(slots.FindNext("spare", false, false), 2);
    window.FindNameButton.Click();
    EXPECT_EQ(slots.FindStart(), 0);
    EXPECT_EQ(slots.FindNext("spare", false, false), 2);
    slots.OnFindDialogShown();
    EXPECT_EQ(slots.FindStart(), 0);
    EXPECT_TRUE(prompter.AllShown());
}

TEST_F(SlotListTest, TheSlotFoundIsShownAsTheSelectedSlot) {
    AddSlot("Motor controller", "motor.hex", "PIC18F452");
    AddSlot("Lamp driver", "lamp.hex", "PIC16F628A");
    AddSlot("Motor spare", "spare.hex", "PIC18F452");
    slots.ShowSlotList(state.Entries);
    ASSERT_EQ(window.DescriptionSlotNumberLabel.Caption(), "003");

    // The number and description beside the grid name the row found, the slot that Delete
    // and Replace then work on.
    EXPECT_EQ(slots.FindNext("lamp", false, false), 1);
    EXPECT_EQ(window.DescriptionSlotNumberLabel.Caption(), "002");
    EXPECT_EQ(window.SelectedSlotNumberLabel.Caption(), "002");
    EXPECT_EQ(window.DescriptionEdit.Text(), "Lamp driver");
    EXPECT_EQ(window.SelectedDescriptionEdit.Text(), "Lamp driver                 ");
}

// --- Clipboard -----------------------------------------------------------------------------

TEST_F(SlotListTest, CopyAllPutsEveryRowWithTabsAndLineEnds) {
    AddSlot("Widget A", "widgeta.hex", "PIC18F452");
    AddSlot("Widget B", "widgetb.hex", "PIC16F877A");
    slots.ShowSlotList(state.Entries);
    window.CopyAllAction.Click();
    const std::string expected = "Description\tFilename\tDevice\r\n" + Padded("001 Widget A", 32) +
                                 "\twidgeta.hex\tPIC18F452\r\n" + Padded("002 Widget B", 32) +
                                 "\twidgetb.hex\tPIC16F877A";
    ASSERT_EQ(clipboard.texts.size(), 1u);
    EXPECT_EQ(clipboard.texts[0], expected);
    EXPECT_EQ(SlotRowsAsTsv(state.Entries), expected);

    window.SlotGrid.UserClick(1, 2);
    window.CopyCellAction.Click();
    EXPECT_EQ(clipboard.texts.back(), "widgetb.hex");
}

TEST(ClipboardTextTest, RowsAndCells) {
    EXPECT_EQ(ClipboardText({}), "");
    EXPECT_EQ(ClipboardText({{"a"}}), "a");
    EXPECT_EQ(ClipboardText({{"a", "", "c"}, {"", "", ""}}), "a\t\tc\r\n\t\t");
}

}  // namespace
}  // namespace velto
