#include "window/SlotListPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "window/SettingsFixture.h"
#include "window/UnitCommandsFixture.h"

namespace velto {
namespace {

using testing::CaseName;
using testing::MakeHeader;
using testing::ModelFixture;
using testing::RecordingProgressFactory;

class RecordingClipboard : public Clipboard {
  public:
    void SetText(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

std::string Padded(std::string text, std::size_t length) {
    text.resize(length, ' ');
    return text;
}

// The slot list over a window model whose device selection is a fake, with entries made in
// memory and the geometry of a portable programmer.
class SlotListTest : public ::testing::Test, public ModelFixture {
  protected:
    SlotListTest() {
        link.Geometry.ProgrammerType = 3;
        link.Geometry.DataFlashSize = 8388608;
        link.Geometry.PageSize = 1024;
        link.Geometry.SlotBlockSize = 258 * 1024;
        link.Geometry.MaxSlots = 31;
        for (std::size_t c = 0; c < kSlotGridTitles.size(); ++c) {
            window.SlotGrid.SetCell(static_cast<std::int32_t>(c), 0, kSlotGridTitles[c]);
        }
    }

    // Appends slot k (0-based) at the portable programmer's slot positions.
    SlotHeaderBytes& AddSlot(const std::string& text, const std::string& file,
                             const std::string& device) {
        const auto k = state.Entries.EntryCount();
        const std::string number = std::string(k < 9 ? "00" : "0") + std::to_string(k + 1);
        const std::string description = Padded(number + " " + text, 32);
        const auto start = k * 258;
        const SlotHeaderBytes h =
            MakeHeader(static_cast<std::uint16_t>(start + 258), 2, description, file, device);
        state.Entries.Add(std::make_unique<SlotEntry>(start, start + 258, 2, description,
                                                      Padded(file, 20), Padded(device, 12), h));
        headers.push_back(h);
        return headers.back();
    }
    // Rebuilds entry `index` with the header as modified by the test.
    void Commit(std::int32_t index) {
        const SlotEntry& e = state.Entries.Get(index);
        auto copy = std::make_unique<SlotEntry>(e.StartPage(), e.NextPage(), e.PageCount(),
                                                e.Description(), e.Filename(), e.Device(),
                                                headers[static_cast<std::size_t>(index)]);
        state.Entries.Delete(index);
        state.Entries.Insert(index, std::move(copy));
    }
    void AddEmptySlot() {
        const auto k = state.Entries.EntryCount();
        const SlotEntry placeholder(k * 258, k * 258 + 258, 2, "", "", "", {});
        state.Entries.Add(std::make_unique<SlotEntry>(EmptySlotEntry(placeholder)));
        headers.push_back(state.Entries.Get(k).Header());
    }

    // Kept apart from the entries so that a test can change a header and commit it.
    std::deque<SlotHeaderBytes> headers;
    RecordingProgressFactory progress;
    RecordingClipboard clipboard;
    SlotListPanel slots{SlotListPorts{window, state, data, link, prompter, progress, clipboard}};
};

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

// --- Slot details ----------------------------------------------------------------------------

TEST_F(SlotListTest, ShowDetailsTogglesTheModeWithItsGlyphHintAndLabel) {
    state.ProgramFolder = "/opt/velto/";
    slots.ToggleSlotDetails();
    EXPECT_FALSE(slots.DetailsMode()) << "no slot rows";

    AddSlot("Widget A", "widgeta.hex", "PIC18F452");
    slots.ShowSlotList(state.Entries);
    window.ShowDetailsButton.Click();
    EXPECT_TRUE(slots.DetailsMode());
    EXPECT_TRUE(window.ShowDetailsAction.Checked());
    EXPECT_EQ(window.StoredFileNameLabel.Caption(), "Read Filename (No path) : ");
    EXPECT_EQ(window.ShowDetailsButton.Glyph(), "/opt/velto/tick16.bmp");
    EXPECT_EQ(window.ShowDetailsButton.Hint(), "Click on Slot Above to Show Details on Left");

    window.ShowDetailsAction.Click();
    EXPECT_FALSE(slots.DetailsMode());
    EXPECT_FALSE(window.ShowDetailsAction.Checked());
    EXPECT_EQ(window.StoredFileNameLabel.Caption(), "");
    EXPECT_EQ(window.ShowDetailsButton.Glyph(), "/opt/velto/notick.bmp");
    EXPECT_EQ(window.ShowDetailsButton.Hint(), "Click to Update Settings from Slot Details");
}

struct OpsCase {
    const char* name;
    friend void PrintTo(const OpsCase& c, std::ostream* os) { *os << c.name; }
    std::uint8_t byte46;
    std::int32_t ops;
};

class ProgramOpsDetailsTest : public SlotListTest, public ::testing::WithParamInterface<OpsCase> {};

TEST_P(ProgramOpsDetailsTest, APic16SlotSetsTheProgramOptions) {
    SlotHeaderBytes& h = AddSlot("Lamp", "lamp.hex", "PIC16F877A");
    h[45] = 0x04;
    h[46] = GetParam().byte46;
    Commit(0);
    window.ProgramOpsGroup.SetItemIndex(ui::kProgramCodeOnly);
    slots.ShowSlotList(state.Entries);
    fake.calls.clear();
    ASSERT_TRUE(slots.ApplySlotDetails(1));
    EXPECT_EQ(window.FamilyGroup.ItemIndex(), ui::kFamily16F);
    EXPECT_EQ(window.DeviceCombo.Text(), "PIC16F877A");
    EXPECT_EQ(window.ProgramOpsGroup.ItemIndex(), GetParam().ops);
    EXPECT_EQ(fake.calls.back(), "ProgramOpsGroup");
}

INSTANTIATE_TEST_SUITE_P(
    SlotListPanel, ProgramOpsDetailsTest,
    ::testing::Values(OpsCase{"Byte1FProgramAll", 0x1F, ui::kProgramAll},
                      OpsCase{"Byte1AProgramDataOnly", 0x1A, ui::kProgramDataOnly},
                      OpsCase{"Byte14ProgramCodeOnly", 0x14, ui::kProgramCodeOnly},
                      OpsCase{"Byte10LeavesTheChoice", 0x10, ui::kProgramCodeOnly}),
    CaseName());

struct FamilyBitsCase {
    const char* name;
    friend void PrintTo(const FamilyBitsCase& c, std::ostream* os) { *os << c.name; }
    std::uint8_t byte45;
    std::uint8_t byte47;
    std::int32_t family;
    const char* device;
};

class FamilyDetailsTest : public SlotListTest,
                          public ::testing::WithParamInterface<FamilyBitsCase> {};

TEST_P(FamilyDetailsTest, TheHeaderNamesTheFamily) {
    window.FamilyGroup.AddItem("PIC18 K ");
    window.FamilyGroup.SetItemIndex(ui::kFamily18K);
    SlotHeaderBytes& h = AddSlot("Board", "board.hex", GetParam().device);
    h[45] = GetParam().byte45;
    h[47] = GetParam().byte47;
    Commit(0);
    slots.ShowSlotList(state.Entries);
    fake.calls.clear();
    ASSERT_TRUE(slots.ApplySlotDetails(1));
    EXPECT_EQ(window.FamilyGroup.ItemIndex(), GetParam().family);
    EXPECT_EQ(fake.calls.at(0), "family:" + std::to_string(GetParam().family));
    EXPECT_EQ(window.DeviceCombo.Text(), GetParam().device);
}

INSTANTIATE_TEST_SUITE_P(
    SlotListPanel, FamilyDetailsTest,
    ::testing::Values(FamilyBitsCase{"Pic18F", 0x00, 0x00, ui::kFamily18F, "PIC18F4520"},
                      FamilyBitsCase{"Pic16WinsOverJ", 0x04, 0x80, ui::kFamily16F, "PIC16LF88"},
                      FamilyBitsCase{"Pic18J", 0x00, 0x80, ui::kFamily18J, "PIC18F45J10"},
                      FamilyBitsCase{"Pic18JWinsOverK", 0x00, 0xA0, ui::kFamily18J, "PIC18F25J10"},
                      FamilyBitsCase{"Pic18K", 0x00, 0x20, ui::kFamily18K, "PIC18F45K22"}),
    CaseName());

TEST_F(SlotListTest, DetailsSetTheOptionsCountLimitAndLabels) {
    SlotHeaderBytes& h = AddSlot("Motor controller", "motor.hex", "PIC18F452");
    h[45] = 0x80 | 0x40 | 0x20 | 0x10;  // match ID, HV, user ID, bulk erase, verify config
    h[47] = 0x40 | 0x02;                // keep data, keep boot block
    h[81] = 0x01;                       // 3.3 V
    h[82] = 0x01;
    h[83] = 0x02;  // programmed 258 times
    h[84] = 0x01;
    h[85] = 0x2C;  // limit 300
    h[86] = 7;
    Commit(0);
    window.PreserveBootCheck.Show();
    window.ProgModeGroup.SetItemIndex(ui::kLowVoltage);
    window.BulkEraseCheck.SetChecked(false);
    slots.ShowSlotList(state.Entries);
    window.DescriptionEdit.SetText("typed");
    ASSERT_TRUE(slots.ApplySlotDetails(1));

    const ui::MainWindowModel& w = window;
    EXPECT_EQ(w.DescriptionEdit.Text(), "Motor controller");
    EXPECT_TRUE(w.MatchDeviceIdCheck.Checked());
    EXPECT_EQ(w.ProgModeGroup.ItemIndex(), ui::kHighVoltage);
    EXPECT_TRUE(w.ProgramUserIdCheck.Checked());
    EXPECT_TRUE(w.BulkEraseCheck.Checked());
    EXPECT_TRUE(w.VerifyConfigCheck.Checked());
    EXPECT_TRUE(w.PreserveDataCheck.Checked());
    EXPECT_TRUE(w.PreserveBootCheck.Checked());
    EXPECT_TRUE(w.Vdd3V3Check.Checked());
    EXPECT_EQ(data.SupplyFlag, 0);
    EXPECT_EQ(w.ProgramCountSpin.Value(), 300);
    EXPECT_TRUE(w.LimitProgramsCheck.Checked());
    EXPECT_TRUE(w.SlotUseCountLabel.Visible());
    EXPECT_EQ(w.SlotUseCountLabel.Caption(), "Current : 258");
    EXPECT_EQ(w.StoredFileNameLabel.Caption(), "Filename Read (No path) : motor.hex");
    EXPECT_EQ(w.StoredFileNameLabel.Colour(), ui::TextColour::Red);
    EXPECT_EQ(w.LedRepeatSpin.Value(), 7);

    // No limit, 5 V, options off; disabled options keep their state.
    h[45] = 0x08;
    h[47] = 0x00;
    h[81] = 0xFF;
    h[84] = 0xFF;
    h[85] = 0xFF;
    Commit(0);
    window.PreserveDataCheck.SetEnabled(false);
    fake.calls.clear();
    ASSERT_TRUE(slots.ApplySlotDetails(1));
    EXPECT_FALSE(w.MatchDeviceIdCheck.Checked());
    EXPECT_EQ(w.ProgModeGroup.ItemIndex(), ui::kLowVoltage);
    EXPECT_FALSE(w.ProgramUserIdCheck.Checked());
    EXPECT_FALSE(w.VerifyConfigCheck.Checked());
    EXPECT_TRUE(w.PreserveDataCheck.Checked()) << "disabled";
    EXPECT_FALSE(w.Vdd3V3Check.Checked());
    EXPECT_EQ(data.SupplyFlag, 1);
    EXPECT_FALSE(w.LimitProgramsCheck.Checked());
    EXPECT_FALSE(w.SlotUseCountLabel.Visible());
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "LimitProgramsCheck"), 1);
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "ProgModeGroup"), 1);
}

TEST_F(SlotListTest, APic18JSlotSetsTheUnusedFusesMask) {
    SlotHeaderBytes& h = AddSlot("J board", "j.hex", "PIC18F25J10");
    h[47] = 0x80;
    const std::uint8_t unmasked[] = {0xFF, 0xF7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::copy(std::begin(unmasked), std::end(unmasked), h.begin() + 56);
    Commit(0);
    window.MaskUnusedFusesCheck.SetChecked(true);
    slots.ShowSlotList(state.Entries);
    ASSERT_TRUE(slots.ApplySlotDetails(1));
    EXPECT_FALSE(window.MaskUnusedFusesCheck.Checked());
    h[57] = 0xF5;
    Commit(0);
    ASSERT_TRUE(slots.ApplySlotDetails(1));
    EXPECT_TRUE(window.MaskUnusedFusesCheck.Checked());
}

TEST_F(SlotListTest, AnUnknownDeviceSelectsTheFirstOne) {
    SlotHeaderBytes& h = AddSlot("Lamp", "lamp.hex", "PIC16F999");
    h[45] = 0x04;
    Commit(0);
    slots.ShowSlotList(state.Entries);
    ASSERT_TRUE(slots.ApplySlotDetails(1));
    EXPECT_EQ(window.DeviceCombo.ItemIndex(), 0);
}

TEST_F(SlotListTest, AK18SlotWithoutThatFamilyAppliesNothing) {
    SlotHeaderBytes& h = AddSlot("K board", "k.hex", "PIC18F45K22");
    h[47] = 0x20;
    Commit(0);
    window.FamilyGroup.SetItemIndex(1);
    slots.ShowSlotList(state.Entries);
    window.DescriptionEdit.SetText("typed");
    fake.calls.clear();
    prompter.Expect(MsgKind::Information, "",
                    "This slot is for a PIC18 K device: the PIC18 K family is not available for "
                    "this programmer",
                    MsgButtons::Ok, MsgResult::Ok);
    EXPECT_FALSE(slots.ApplySlotDetails(1));
    EXPECT_EQ(window.FamilyGroup.ItemIndex(), 1);
    EXPECT_EQ(window.DescriptionEdit.Text(), "typed");
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(prompter.AllShown());
}

TEST_F(SlotListTest, RowClicksApplyDetailsOnlyInDetailsModeAndNeverForEmptySlots) {
    SlotHeaderBytes& h = AddSlot("Lamp", "lamp.hex", "PIC16F628A");
    h[45] = 0x04;
    Commit(0);
    AddEmptySlot();
    slots.ShowSlotList(state.Entries);

    window.SlotGrid.UserClick(0, 1);
    EXPECT_EQ(window.FamilyGroup.ItemIndex(), 0) << "details mode is off";
    EXPECT_EQ(window.DescriptionSlotNumberLabel.Caption(), "001");

    window.ShowDetailsButton.Click();
    window.SlotGrid.UserClick(0, 1);
    EXPECT_EQ(window.FamilyGroup.ItemIndex(), 1);
    EXPECT_EQ(window.DeviceCombo.Text(), "PIC16F628A");

    fake.calls.clear();
    window.SlotGrid.UserClick(0, 2);
    EXPECT_EQ(window.DescriptionSlotNumberLabel.Caption(), "002");
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_FALSE(slots.ApplySlotDetails(2));
    EXPECT_FALSE(slots.ApplySlotDetails(0));
    EXPECT_FALSE(slots.ApplySlotDetails(3));
}

TEST_F(SlotListTest, DetailsSummaryOfAHeader) {
    SlotHeaderBytes& h = AddSlot("Lamp", "lamp.hex", "PIC16F628A");
    h[45] = 0x04 | 0x80 | 0x40;
    h[46] = 0x1A;
    h[81] = 0xFF;
    h[82] = 0x00;
    h[83] = 0x2A;
    h[84] = 0x00;
    h[85] = 0x64;
    h[86] = 3;
    Commit(0);
    EXPECT_EQ(
        SlotDetailsLines(DecodeSlotDetails(state.Entries.Get(0))),
        (std::vector<std::string>{
            "Family: PIC16F-PIC12F", "Device: PIC16F628A",
            "Programming Mode: High Voltage Programming", "Match Device ID: on",
            "Program User ID: off", "Bulk Erase: off", "Verify Configuration Bytes: on",
            "Preserve Data Memory: off", "Preserve Boot Block: off", "3.3V VDD Voltage Output: off",
            "Program Options: Program Data Only", "Count Limit: 100", "Current Count: 42",
            "LED (Error) Repeat No.: 3", "Filename: lamp.hex"}));
}

}  // namespace
}  // namespace velto
