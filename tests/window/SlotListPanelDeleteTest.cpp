#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataflash/EmptySlot.h"
#include "window/SlotListPanel.h"
#include "window/UnitCommandsFixture.h"

namespace velto {
namespace {

using testing::PagesPerSlot;
using testing::PutSlots;
using testing::UnitCommandsFixture;

// Slot k's description as the header holds it.
std::string SlotDescription(int k) {
    std::string text = testing::SlotDescription(k);
    text.resize(32, ' ');
    return text;
}

class NoClipboard : public Clipboard {
  public:
    void SetText(const std::string&) override {}
};

// A programmer with four slots, read into the window's list and shown in the grid.
class SlotDeleteTest : public ::testing::Test {
  protected:
    explicit SlotDeleteTest(int type = 3, sim::SimFaults faults = {},
                            testing::LinkPath path = testing::LinkPath::Sim)
        : f(type, faults, path) {
        PutSlots(f.bridge.State(), 4);
        f.ReadOk();
        slots.ShowSlotList(f.state.Entries);
    }

    std::vector<std::uint8_t> Page(std::uint32_t page) const {
        const std::uint32_t size = sim::DataFlashOf(f.bridge.State().type).pageSize;
        const auto& flash = f.bridge.State().dataFlash;
        return {flash.begin() + page * size, flash.begin() + (page + 1) * size};
    }
    void ExpectDeleteQuestion(int row, MsgResult answer) {
        f.prompter.Expect(MsgKind::Warning, "",
                          "Are you sure you want to delete entry " + std::to_string(row),
                          MsgButtons::YesNo, answer);
    }

    UnitCommandsFixture f;
    ui::MainWindowModel window;
    SlotBuildRecord data;
    NoClipboard clipboard;
    SlotListPanel slots{
        SlotListPorts{window, f.state, data, f.link, f.prompter, f.progress, clipboard}};
};

// Delete runs over the real bridge's code too.
class SlotDeleteOverBothPaths : public SlotDeleteTest,
                                public ::testing::WithParamInterface<testing::LinkPath> {
  protected:
    SlotDeleteOverBothPaths()
        : SlotDeleteTest(3, {}, ::testing::WithParamInterface<testing::LinkPath>::GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(Paths, SlotDeleteOverBothPaths,
                         ::testing::Values(testing::LinkPath::Sim, testing::LinkPath::Ftdi),
                         [](const ::testing::TestParamInfo<testing::LinkPath>& param) {
                             return testing::LinkPathName(param.param);
                         });

TEST_P(SlotDeleteOverBothPaths, DeletingSlot2Of4LeavesAnEmptySlotAndTheOthersInPlace) {
    const std::uint32_t pps = PagesPerSlot(3);
    const std::vector<std::uint8_t> slot3 = Page(2 * pps);
    window.SlotGrid.UserClick(0, 2);
    ExpectDeleteQuestion(2, MsgResult::Yes);
    f.prompter.Expect(MsgKind::Information, "", "Program deleted successfully", MsgButtons::Ok,
                      MsgResult::Ok);
    window.DeleteSlotButton.Click();
    ASSERT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.state.LastUpload, UploadMode::Delete);

    // The list: four slots, the second empty with its pages, the others as they were.
    const SlotDirectory& entries = f.state.Entries;
    ASSERT_EQ(entries.EntryCount(), 4);
    const SlotEntry& empty = entries.Get(1);
    EXPECT_EQ(empty.Description(), EmptySlotDescription());
    EXPECT_EQ(empty.StartPage(), static_cast<std::int32_t>(pps));
    EXPECT_EQ(empty.NextPage(), static_cast<std::int32_t>(2 * pps));
    EXPECT_EQ(empty.PageCount(), 2);
    for (int k : {2, 3}) {
        EXPECT_EQ(entries.Get(k).Description(), SlotDescription(k));
        EXPECT_EQ(entries.Get(k).StartPage(), static_cast<std::int32_t>(k * pps));
        EXPECT_EQ(entries.Get(k).NextPage(), static_cast<std::int32_t>((k + 1) * pps));
    }

    // The grid: row 2 is the empty slot with its number, still selected.
    ASSERT_EQ(window.SlotGrid.RowCount(), 5);
    EXPECT_EQ(window.SlotGrid.RowCells(2),
              (std::vector<std::string>{EmptySlotDescription() + " 002", "", ""}));
    EXPECT_EQ(window.SlotGrid.Cell(0, 3).substr(0, 3), "003");
    EXPECT_EQ(window.SlotGrid.Cell(0, 4).substr(0, 3), "004");
    EXPECT_EQ(window.SlotGrid.Row(), 2);
    EXPECT_EQ(window.DescriptionSlotNumberLabel.Caption(), "002");

    // The programmer: the empty header in the slot's first page, blank after it; the next
    // slot untouched.
    const std::vector<std::uint8_t> header = Page(pps);
    EXPECT_EQ(header[0], (2 * pps) & 0xFF);
    EXPECT_EQ(header[1], (2 * pps) >> 8);
    EXPECT_EQ(header[2], 0x00);
    EXPECT_EQ(header[3], 2);
    EXPECT_EQ(header[4], 0);
    EXPECT_EQ(header[5], 0x00);
    EXPECT_EQ(std::string(header.begin() + 6, header.begin() + 38), EmptySlotDescription());
    EXPECT_TRUE(std::all_of(header.begin() + 38, header.end(), [](auto b) { return b == 0xFF; }));
    const std::vector<std::uint8_t> body = Page(pps + 1);
    EXPECT_TRUE(std::all_of(body.begin(), body.end(), [](auto b) { return b == 0xFF; }));
    EXPECT_EQ(Page(2 * pps), slot3);

    // A new Read finds the same four slots.
    f.ReadOk();
    ASSERT_EQ(f.state.Entries.EntryCount(), 4);
    EXPECT_EQ(f.state.Entries.Get(1).Description(), EmptySlotDescription());
    EXPECT_EQ(f.state.Entries.Get(3).Description(), SlotDescription(3));
}

TEST_F(SlotDeleteTest, NoToTheQuestionDeletesNothing) {
    const std::vector<std::uint8_t> before = Page(PagesPerSlot(3));
    window.SlotGrid.UserClick(0, 3);
    ExpectDeleteQuestion(3, MsgResult::No);
    EXPECT_FALSE(slots.DeleteSelectedSlot());
    EXPECT_EQ(f.progress.record.opened, 0);
    EXPECT_EQ(f.state.Entries.Get(2).Description(), SlotDescription(2));
    EXPECT_EQ(Page(PagesPerSlot(3)), before);
}

TEST_F(SlotDeleteTest, DemoModeAsksForARead) {
    f.state.DemoMode = true;
    f.prompter.Expect(MsgKind::Information, "", "No Programmer Data. Read Programmer First",
                      MsgButtons::Ok, MsgResult::Ok);
    EXPECT_FALSE(slots.DeleteSelectedSlot());
    EXPECT_TRUE(f.prompter.AllShown());
}

TEST_F(SlotDeleteTest, WithoutASlotRowNothingHappens) {
    f.state.Entries.Clear();
    slots.ShowSlotList(f.state.Entries);
    EXPECT_FALSE(slots.DeleteSelectedSlot());
    EXPECT_EQ(f.state.LastUpload, UploadMode::New);
}

class FailingSlotDeleteTest : public SlotDeleteTest {
  protected:
    FailingSlotDeleteTest() : SlotDeleteTest(2, Faults()) {}
    static sim::SimFaults Faults() {
        sim::SimFaults faults;
        faults.writeFailsAfter = 0;
        return faults;
    }
};

TEST_F(FailingSlotDeleteTest, AWriteThatCouldNotBeRepairedLeavesNoListUntilTheNextRead) {
    window.SlotGrid.UserClick(0, 2);
    ExpectDeleteQuestion(2, MsgResult::Yes);
    // Every write fails, the repair's too: what the programmer lists is known again only
    // after the next Read, so the window shows no slots and refuses the slot commands.
    f.prompter.Expect(MsgKind::Error, "",
                      "Dataflash verify fail\rSlot 002 was not written completely and could "
                      "not be repaired yet: the next Read of the programmer repairs it",
                      MsgButtons::Ok, MsgResult::Ok);
    EXPECT_FALSE(slots.DeleteSelectedSlot());
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.state.Entries.EntryCount(), 0);
    EXPECT_TRUE(f.state.ListUnknown);
    EXPECT_EQ(window.SlotGrid.RowCount(), 1);
    EXPECT_EQ(window.SelectedSlotNumberLabel.Caption(), "");
    EXPECT_EQ(window.SelectedDescriptionEdit.Text(), "");
    for (const ui::Button* b : {&window.NewSlotButton, &window.ReplaceSlotButton,
                                &window.DeleteSlotButton, &window.CopyUnitButton}) {
        EXPECT_FALSE(b->Enabled()) << b->Name();
    }
    EXPECT_EQ(f.progress.record.closed, f.progress.record.opened);

    f.prompter.Expect(MsgKind::Information, "", kUnknownListText, MsgButtons::Ok, MsgResult::Ok);
    slots.StartFindName();
    EXPECT_TRUE(f.prompter.AllShown());
    // A good Read lists the slots and lets the commands work again.
    slots.ShowSlotList(f.state.Entries);
    EXPECT_FALSE(f.state.ListUnknown);
    EXPECT_TRUE(window.NewSlotButton.Enabled());
}

}  // namespace
}  // namespace velto
