/*
 * Tests SlotList, which shows the programmer's slot entries in StringGrid1 and its labels. It also
 * finds slots by file name or description, copies grid text to a clipboard and applies a slot
 * header's settings back to the window controls. SlotListTest builds entries in memory with
 * AddSlot and keeps their headers in a separate deque. A test edits header bytes there and then
 * calls Commit to rebuild the entry. ShowSlotList runs before the row-based calls so the grid
 * holds the rows they address. The fake device selection from ModelFixture records which handlers
 * applying details ran.
 */
#include "build/SlotList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "build/SettingsFixture.h"
#include "contents/ContentsFixture.h"

namespace velto {
namespace {

using testing::CaseName;
using testing::MakeHeader;
using testing::ModelFixture;
using testing::RecordingProgressFactory;

// A clipboard that keeps every text it is given, in order, so tests can check what was copied.
class RecordingClipboard : public Clipboard {
  public:
    void SetText(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Cuts or pads with blanks to exactly length; for example, Padded("Lamp", 6) gives "Lamp  ".
std::string Padded(std::string text, std::size_t length) {
    text.resize(length, ' ');
    return text;
}

// The slot list over a window model whose device selection is a fake, with entries made in
// memory and the geometry of a portable programmer.
class SlotListTest : public ::testing::Test, public ModelFixture {
  protected:
    SlotListTest() {
        // 8388608 bytes in 1024-byte pages is 8192 pages. Each slot is 258 pages (258*1024 bytes),
        // with at most 31 slots.
        link.Geometry.ProgrammerType = 3;
        link.Geometry.DataFlashSize = 8388608;
        link.Geometry.PageSize = 1024;
        link.Geometry.SlotBlockSize = 258 * 1024;
        link.Geometry.MaxSlots = 31;
        // Titles go into row 0 so the grid has its title row before any slot list is shown.
        for (std::size_t c = 0; c < kSlotGridTitles.size(); ++c) {
            window.StringGrid1.SetCell(static_cast<std::int32_t>(c), 0, kSlotGridTitles[c]);
        }
    }

    // Appends slot k (0-based) at the portable programmer's slot positions.
    TSlotHeaderBytes& AddSlot(const std::string& text, const std::string& file,
                              const std::string& device) {
        // k is the number of entries already present, so slot k starts at page k*258 and its
        // header records the next page as start+258.
        const auto k = state.Entries.EntryCount();
        // A three-digit slot number: k=0 gives "001" and k=9 gives "010".
        const std::string number = std::string(k < 9 ? "00" : "0") + std::to_string(k + 1);
        // The description is padded to 32 characters as the grid shows it, the file to 20 and the
        // device to 12.
        const std::string description = Padded(number + " " + text, 32);
        const auto start = k * 258;
        const TSlotHeaderBytes h =
            MakeHeader(static_cast<std::uint16_t>(start + 258), 2, description, file, device);
        state.Entries.Add(std::make_unique<TProgramEntry>(start, start + 258, 2, description,
                                                          Padded(file, 20), Padded(device, 12), h));
        // push_back on a deque leaves existing elements in place, so references returned for
        // earlier slots stay valid as slots are added.
        headers.push_back(h);
        // Returns a reference into headers, not into the entry, so edits take effect only after
        // Commit.
        return headers.back();
    }
    // Rebuilds entry `index` with the header as modified by the test.
    void Commit(std::int32_t index) {
        // The replacement is built from e's fields before Delete removes the entry that e refers
        // to. Insert at the same index keeps the list order.
        const TProgramEntry& e = state.Entries.Get(index);
        auto copy = std::make_unique<TProgramEntry>(e.StartPage(), e.NextPage(), e.PageCount(),
                                                    e.Description(), e.Filename(), e.Device(),
                                                    headers[static_cast<std::size_t>(index)]);
        state.Entries.Delete(index);
        state.Entries.Insert(index, std::move(copy));
    }
    void AddEmptySlot() {
        const auto k = state.Entries.EntryCount();
        // EmptySlotEntry turns a blank entry at slot k's pages into the empty-slot form. Its
        // header is kept too, so indices into headers match entry indices.
        const TProgramEntry placeholder(k * 258, k * 258 + 258, 2, "", "", "", {});
        state.Entries.Add(std::make_unique<TProgramEntry>(EmptySlotEntry(placeholder)));
        headers.push_back(state.Entries.Get(k).Header());
    }

    // Kept apart from the entries so that a test can change a header and commit it.
    std::deque<TSlotHeaderBytes> headers;
    RecordingProgressFactory progress;
    RecordingClipboard clipboard;
    // Declared after progress and clipboard, and built after the base classes, so every port it is
    // given already exists.
    SlotList slots{SlotListPorts{window, state, data, link, prompter, progress, clipboard}};
};

TEST_F(SlotListTest, ShowSlotListFillsTheGridAndSelectsTheLastSlotAfterNew) {
    AddSlot("Widget A", "widgeta.hex", "PIC18F452");
    AddSlot("Widget B", "widgetb.hex", "PIC16F877A");
    AddEmptySlot();
    // With UploadMode at its default, the last row is selected, which here is the empty slot.
    slots.ShowSlotList(state.Entries);

    const ui::MainWindow& w = window;
    // A title row plus three slots.
    ASSERT_EQ(w.StringGrid1.RowCount(), 4);
    EXPECT_EQ(w.StringGrid1.RowCells(1),
              (std::vector<std::string>{Padded("001 Widget A", 32), "widgeta.hex", "PIC18F452"}));
    EXPECT_EQ(w.StringGrid1.RowCells(3),
              (std::vector<std::string>{EmptySlotDescription() + " 003", "", ""}));
    EXPECT_EQ(w.StringGrid1.Row(), 3);
    EXPECT_EQ(w.Label13.Caption(), "003");
    EXPECT_EQ(w.Label16.Caption(), "003");
    EXPECT_EQ(w.ProgCaption.Text(), "Empty");
    EXPECT_EQ(w.ProgCaption2.Text(), "Empty");
    EXPECT_EQ(w.Label9.Caption(), "Set up Files, Device etc then");
    EXPECT_EQ(w.Label10.Caption(), "Click New or Replace Program");
    // Label19 sits at x 346 in the multi-slot layout; the single-slot view moves it to 555.
    EXPECT_EQ(w.Label19.Left(), 346);
    EXPECT_EQ(w.NewButton.Caption(), "New");
    EXPECT_EQ(w.editButton.Caption(), "Replace");
    EXPECT_TRUE(w.editButton.Enabled());
    EXPECT_TRUE(w.DeleteProgramButton.Enabled());
    EXPECT_TRUE(w.NewButton.Enabled());

    // After Replace or Delete the selected slot stays selected.
    window.StringGrid1.UserClick(0, 2);
    EXPECT_EQ(w.Label13.Caption(), "002");
    // The description box holds the text without the grid's padding.
    EXPECT_EQ(w.ProgCaption.Text(), "Widget B");
    // With UploadMode 1, the refresh keeps row 2 selected instead of jumping to the last row.
    state.UploadMode = 1;
    slots.ShowSlotList(state.Entries);
    EXPECT_EQ(w.StringGrid1.Row(), 2);
    // ProgCaption2 holds the description without number or padding, padded again to 28 characters.
    EXPECT_EQ(w.ProgCaption2.Text(), Padded("Widget B", 28));
}

TEST_F(SlotListTest, ShowSlotListOfNoSlots) {
    AddSlot("Widget A", "widgeta.hex", "PIC18F452");
    slots.ShowSlotList(state.Entries);
    // Clears after a first display, so the refresh has to remove rows already present in the grid.
    state.Entries.Clear();
    state.UploadMode = 2;
    slots.ShowSlotList(state.Entries);
    const ui::MainWindow& w = window;
    // Only the title row remains, and its titles are untouched.
    EXPECT_EQ(w.StringGrid1.RowCount(), 1);
    EXPECT_EQ(w.StringGrid1.Cell(0, 0), "Description");
    EXPECT_EQ(w.Label9.Caption(), "Empty, Use New Button");
    EXPECT_EQ(w.Label10.Caption(), "");
    // With no slots, both number labels show 001.
    EXPECT_EQ(w.Label13.Caption(), "001");
    EXPECT_EQ(w.Label16.Caption(), "001");
    EXPECT_EQ(w.ProgCaption.Text(), "");
    EXPECT_FALSE(w.editButton.Enabled());
    EXPECT_FALSE(w.DeleteProgramButton.Enabled());
    EXPECT_TRUE(w.NewButton.Enabled());
    // Showing an empty list resets UploadMode to 0.
    EXPECT_EQ(state.UploadMode, 0);
}

// Slot count, the last slot's NextPage and MaxSlots, plus whether the programmer counts as full
// and New is disabled.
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
    TProgramEntry& last = state.Entries.Get(c.slots - 1);
    // Overrides the last slot's NextPage; AddSlot would have set it to 258 times the slot count.
    last.SetNextPage(c.lastNextPage);
    slots.ShowSlotList(state.Entries);
    EXPECT_EQ(window.Label9.Caption(),
              c.full ? "Programmer is full" : "Set up Files, Device etc then");
    EXPECT_EQ(window.Label10.Caption(), c.full ? "" : "Click New or Replace Program");
    EXPECT_EQ(window.NewButton.Enabled(), !c.full);
}

// 8192 is the page count from the fixture's geometry, so a NextPage of 8192 fills the memory and
// 8191 leaves room. 2064 and 1806 are the natural ends of 8 and 7 slots (8*258 and 7*258), so in
// those cases only the slot count against MaxSlots decides.
INSTANTIATE_TEST_SUITE_P(SlotList, ProgrammerFullTest,
                         ::testing::Values(FullCase{"NextPage8192Of8192Pages", 3, 8192, 31, true},
                                           FullCase{"NextPage8191Of8192Pages", 3, 8191, 31, false},
                                           FullCase{"AllSlotsUsed", 8, 2064, 8, true},
                                           FullCase{"OneSlotLeft", 7, 1806, 8, false}),
                         CaseName());

TEST_F(SlotListTest, ShowSingleSlotShowsTheOneProgram) {
    AddSlot("Handheld job", "job.hex", "PIC16F628A");
    // In the single-slot layout, Label19 moves to 555, Replace and Delete are hidden, and New
    // becomes Load.
    slots.ShowSingleSlot(state.Entries);
    const ui::MainWindow& w = window;
    EXPECT_EQ(w.Label19.Left(), 555);
    EXPECT_FALSE(w.editButton.Visible());
    EXPECT_FALSE(w.DeleteProgramButton.Visible());
    EXPECT_EQ(w.NewButton.Caption(), "Load");
    EXPECT_EQ(w.Label9.Caption(), "Loaded");
    EXPECT_EQ(w.Label10.Caption(), "");
    ASSERT_EQ(w.StringGrid1.RowCount(), 2);
    EXPECT_EQ(w.StringGrid1.Row(), 1);
    // Cell takes the column first: column 1 of row 1 is the file name.
    EXPECT_EQ(w.StringGrid1.Cell(1, 1), "job.hex");
    EXPECT_EQ(w.Label13.Caption(), "001");
    EXPECT_EQ(w.ProgCaption2.Text(), Padded("Handheld job", 28));

    state.Entries.Clear();
    state.UploadMode = 1;
    // An emptied list in the single-slot view shows Empty and, as ShowSlotList does, resets
    // UploadMode.
    slots.ShowSingleSlot(state.Entries);
    EXPECT_EQ(w.Label9.Caption(), "Empty");
    EXPECT_EQ(w.StringGrid1.RowCount(), 1);
    EXPECT_EQ(state.UploadMode, 0);
}

TEST_F(SlotListTest, DemoModeAndClearedRowsKeepTheTitleRow) {
    AddSlot("Widget A", "widgeta.hex", "PIC18F452");
    slots.ShowSlotList(state.Entries);
    slots.ShowDemoMode();
    // ClearSlotRows drops the slot rows but keeps row 0's titles, while demo mode blanks the slot
    // labels.
    slots.ClearSlotRows();
    EXPECT_EQ(window.Label9.Caption(), "Demo Mode - No Programmer");
    EXPECT_EQ(window.Label16.Caption(), "");
    EXPECT_EQ(window.ProgCaption2.Text(), "");
    EXPECT_EQ(window.StringGrid1.RowCount(), 1);
    EXPECT_EQ(window.StringGrid1.RowCells(0),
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
    // Three slots that overlap on purpose: "motor" appears in slot 0's file name and in the
    // descriptions of slots 0 and 2.
    void SetUp() override {
        AddSlot("Motor controller", "motor.hex", "PIC18F452");
        AddSlot("Lamp driver", "lamp_v2.hex", "PIC16F628A");
        AddSlot("Motor spare", "spare.hex", "PIC18F452");
        slots.ShowSlotList(state.Entries);
    }
};

TEST_P(FindTest, SearchesFileNamesThenDescriptions) {
    const FindCase& c = GetParam();
    // A miss must show exactly this information message, which is scripted before the search runs.
    if (c.found < 0) {
        prompter.Expect(MsgKind::Information, "", std::string(c.text) + " Not Found",
                        MsgButtons::Ok, MsgResult::Ok);
    }
    // Returns the entry index found; the grid row is one higher because row 0 holds the titles.
    EXPECT_EQ(slots.FindDialog1Find(c.text, c.matchCase, c.wholeWord), c.found);
    if (c.found >= 0) {
        EXPECT_EQ(window.StringGrid1.Row(), c.found + 1);
        // After a hit, FindStart becomes found+1, where the next search goes on; after a miss it
        // is back at 0.
        EXPECT_EQ(slots.FindStart(), c.found + 1);
    } else {
        EXPECT_EQ(slots.FindStart(), 0);
    }
    EXPECT_TRUE(prompter.AllShown());
}

// Whole word needs the entire file name or the entire description without its padding, number
// included, so "lamp" misses lamp_v2.hex while "003 Motor spare" hits. Match case turns the
// upper-case MOTOR.HEX into a miss.
INSTANTIATE_TEST_SUITE_P(
    SlotList, FindTest,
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
    // Replaces the dialog display with a counter, so the Find button can be clicked without a real
    // dialog.
    slots.ShowFindDialog = [&dialogs] { ++dialogs; };

    window.FindButton.Click();
    EXPECT_EQ(dialogs, 1);
    // Repeated "motor" searches: a hit at 0, then at 2 (skipping the lamp slot), then a miss that
    // shows the message, then a new start at 0.
    EXPECT_EQ(slots.FindDialog1Find("motor", false, false), 0);
    EXPECT_EQ(slots.FindDialog1Find("motor", false, false), 2);
    prompter.Expect(MsgKind::Information, "", "motor Not Found", MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(slots.FindDialog1Find("motor", false, false), -1);
    EXPECT_EQ(slots.FindDialog1Find("motor", false, false), 0);

    EXPECT_EQ(slots.FindDialog1Find("spare", false, false), 2);
    // Pressing Find resets the start to 0, and so does FindDialog1Show, so the next "spare" search
    // starts over.
    window.FindButton.Click();
    EXPECT_EQ(slots.FindStart(), 0);
    EXPECT_EQ(slots.FindDialog1Find("spare", false, false), 2);
    slots.FindDialog1Show();
    EXPECT_EQ(slots.FindStart(), 0);
    EXPECT_TRUE(prompter.AllShown());
}

TEST_F(SlotListTest, TheSlotFoundIsShownAsTheSelectedSlot) {
    AddSlot("Motor controller", "motor.hex", "PIC18F452");
    AddSlot("Lamp driver", "lamp.hex", "PIC16F628A");
    AddSlot("Motor spare", "spare.hex", "PIC18F452");
    slots.ShowSlotList(state.Entries);
    ASSERT_EQ(window.Label13.Caption(), "003");

    // The number and description beside the grid name the row found, the slot that Delete
    // and Replace then work on.
    EXPECT_EQ(slots.FindDialog1Find("lamp", false, false), 1);
    EXPECT_EQ(window.Label13.Caption(), "002");
    EXPECT_EQ(window.Label16.Caption(), "002");
    EXPECT_EQ(window.ProgCaption.Text(), "Lamp driver");
    // "Lamp driver" is 11 characters, padded with blanks to 28.
    EXPECT_EQ(window.ProgCaption2.Text(), "Lamp driver                 ");
}

// --- Clipboard -----------------------------------------------------------------------------

TEST_F(SlotListTest, CopyAllPutsEveryRowWithTabsAndLineEnds) {
    AddSlot("Widget A", "widgeta.hex", "PIC18F452");
    AddSlot("Widget B", "widgetb.hex", "PIC16F877A");
    slots.ShowSlotList(state.Entries);
    // Copies every grid row: cells joined by tabs and rows by CR LF, with the padding kept and no
    // line end after the last row.
    window.CopyToClipboard1.Click();
    const std::string expected = "Description\tFilename\tDevice\r\n" + Padded("001 Widget A", 32) +
                                 "\twidgeta.hex\tPIC18F452\r\n" + Padded("002 Widget B", 32) +
                                 "\twidgetb.hex\tPIC16F877A";
    ASSERT_EQ(clipboard.texts.size(), 1u);
    EXPECT_EQ(clipboard.texts[0], expected);
    // EntryListClipboardText builds the same text directly from the entries, without the grid.
    EXPECT_EQ(EntryListClipboardText(state.Entries), expected);

    // Selects column 1 of row 2, so CopyCell1 copies only that cell, the second slot's file name.
    window.StringGrid1.UserClick(1, 2);
    window.CopyCell1.Click();
    EXPECT_EQ(clipboard.texts.back(), "widgetb.hex");
}

TEST(ClipboardTextTest, RowsAndCells) {
    EXPECT_EQ(ClipboardText({}), "");
    EXPECT_EQ(ClipboardText({{"a"}}), "a");
    // Empty cells still get their tab, so a row of three blanks becomes two tabs; an empty table
    // gives an empty string.
    EXPECT_EQ(ClipboardText({{"a", "", "c"}, {"", "", ""}}), "a\t\tc\r\n\t\t");
}

// --- Slot details ----------------------------------------------------------------------------

TEST_F(SlotListTest, ShowDetailsTogglesTheModeWithItsGlyphHintAndLabel) {
    // The button glyph paths are built from ProgramFolder, so a fixed folder makes them
    // predictable.
    state.ProgramFolder = "/opt/velto/";
    // With no slot rows, the toggle leaves details mode off.
    slots.ShowDetails1Click();
    EXPECT_FALSE(slots.DetailsMode()) << "no slot rows";

    AddSlot("Widget A", "widgeta.hex", "PIC18F452");
    slots.ShowSlotList(state.Entries);
    // BitBtn1 and the ShowDetails1 menu item toggle the same mode, each flipping it.
    window.BitBtn1.Click();
    EXPECT_TRUE(slots.DetailsMode());
    EXPECT_TRUE(window.ShowDetails1.Checked());
    EXPECT_EQ(window.Label20.Caption(), "Read Filename (No path) : ");
    EXPECT_EQ(window.BitBtn1.Glyph(), "/opt/velto/tick16.bmp");
    EXPECT_EQ(window.BitBtn1.Hint(), "Click on Slot Above to Show Details on Left");

    window.ShowDetails1.Click();
    EXPECT_FALSE(slots.DetailsMode());
    EXPECT_FALSE(window.ShowDetails1.Checked());
    EXPECT_EQ(window.Label20.Caption(), "");
    EXPECT_EQ(window.BitBtn1.Glyph(), "/opt/velto/notick.bmp");
    EXPECT_EQ(window.BitBtn1.Hint(), "Click to Update Settings from Slot Details");
}

struct OpsCase {
    const char* name;
    friend void PrintTo(const OpsCase& c, std::ostream* os) { *os << c.name; }
    // The value of header byte 46 and the ProgramOps index it should select.
    std::uint8_t byte46;
    std::int32_t ops;
};

class ProgramOpsDetailsTest : public SlotListTest, public ::testing::WithParamInterface<OpsCase> {};

TEST_P(ProgramOpsDetailsTest, APic16SlotSetsTheProgramOptions) {
    TSlotHeaderBytes& h = AddSlot("Lamp", "lamp.hex", "PIC16F877A");
    // 0x04 in byte 45 makes this a PIC16 slot, for which byte 46 sets the program options.
    h[45] = 0x04;
    h[46] = GetParam().byte46;
    Commit(0);
    // Starts at code-only, so a byte that matches no option shows that choice unchanged.
    window.ProgramOps.SetItemIndex(ui::kProgramCodeOnly);
    slots.ShowSlotList(state.Entries);
    fake.calls.clear();
    ASSERT_TRUE(slots.ApplySlotDetails(1));
    EXPECT_EQ(window.family.ItemIndex(), ui::kFamily16F);
    EXPECT_EQ(window.deviceList.Text(), "PIC16F877A");
    EXPECT_EQ(window.ProgramOps.ItemIndex(), GetParam().ops);
    // ProgramOps' handler runs after the family and device handlers.
    EXPECT_EQ(fake.calls.back(), "ProgramOps");
}

// 0x1F selects all, 0x1A data only and 0x14 code only; 0x10 matches none of these and leaves the
// starting choice.
INSTANTIATE_TEST_SUITE_P(
    SlotList, ProgramOpsDetailsTest,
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
    // Adds the PIC18 K item and selects it, so a slot of any other family has to move the
    // selection away from it.
    window.family.AddItem("PIC18 K ");
    window.family.SetItemIndex(ui::kFamily18K);
    TSlotHeaderBytes& h = AddSlot("Board", "board.hex", GetParam().device);
    h[45] = GetParam().byte45;
    h[47] = GetParam().byte47;
    Commit(0);
    slots.ShowSlotList(state.Entries);
    fake.calls.clear();
    ASSERT_TRUE(slots.ApplySlotDetails(1));
    EXPECT_EQ(window.family.ItemIndex(), GetParam().family);
    // The first handler run is the change to the slot's family, so the fake refills the device
    // list before the device is looked up.
    EXPECT_EQ(fake.calls.at(0), "family:" + std::to_string(GetParam().family));
    EXPECT_EQ(window.deviceList.Text(), GetParam().device);
}

// Bit 0x04 in byte 45 wins over byte 47. Within byte 47, 0x80 wins over 0x20, and with neither bit
// set the family is PIC18F.
INSTANTIATE_TEST_SUITE_P(
    SlotList, FamilyDetailsTest,
    ::testing::Values(FamilyBitsCase{"Pic18F", 0x00, 0x00, ui::kFamily18F, "PIC18F4520"},
                      FamilyBitsCase{"Pic16WinsOverJ", 0x04, 0x80, ui::kFamily16F, "PIC16LF88"},
                      FamilyBitsCase{"Pic18J", 0x00, 0x80, ui::kFamily18J, "PIC18F45J10"},
                      FamilyBitsCase{"Pic18JWinsOverK", 0x00, 0xA0, ui::kFamily18J, "PIC18F25J10"},
                      FamilyBitsCase{"Pic18K", 0x00, 0x20, ui::kFamily18K, "PIC18F45K22"}),
    CaseName());

TEST_F(SlotListTest, DetailsSetTheOptionsCountLimitAndLabels) {
    TSlotHeaderBytes& h = AddSlot("Motor controller", "motor.hex", "PIC18F452");
    h[45] = 0x80 | 0x40 | 0x20 | 0x10;  // match ID, HV, user ID, bulk erase, verify config
    h[47] = 0x40 | 0x02;                // keep data, keep boot block
    h[81] = 0x01;                       // 3.3 V
    h[82] = 0x01;
    h[83] = 0x02;  // programmed 258 times
    h[84] = 0x01;
    h[85] = 0x2C;  // limit 300
    h[86] = 7;
    Commit(0);
    // bootSave is shown, and progMode and BulkErase start opposite to what the header asks, so the
    // checks below see real changes.
    window.bootSave.Show();
    window.progMode.SetItemIndex(ui::kLowVoltage);
    window.BulkErase.SetChecked(false);
    slots.ShowSlotList(state.Entries);
    // The typed text is replaced by the slot's description without number or padding.
    window.ProgCaption.SetText("typed");
    ASSERT_TRUE(slots.ApplySlotDetails(1));

    const ui::MainWindow& w = window;
    EXPECT_EQ(w.ProgCaption.Text(), "Motor controller");
    EXPECT_TRUE(w.matchDeviceID.Checked());
    EXPECT_EQ(w.progMode.ItemIndex(), ui::kHighVoltage);
    EXPECT_TRUE(w.progUserID.Checked());
    EXPECT_TRUE(w.BulkErase.Checked());
    EXPECT_TRUE(w.VerifyConfig.Checked());
    EXPECT_TRUE(w.DataSave.Checked());
    EXPECT_TRUE(w.bootSave.Checked());
    EXPECT_TRUE(w.VDD_Voltage.Checked());
    // The 3.3 V byte sets SupplyFlag to 0; the second pass, with 0xFF in byte 81, gives 1.
    EXPECT_EQ(data.SupplyFlag, 0);
    // Count bytes are high byte first: 0x01 0x2C is 300 and 0x01 0x02 is 258.
    EXPECT_EQ(w.ProgCount.Value(), 300);
    EXPECT_TRUE(w.limitPrograms.Checked());
    EXPECT_TRUE(w.Label11.Visible());
    EXPECT_EQ(w.Label11.Caption(), "Current : 258");
    // Label20 shows the file name stored in the header and turns red.
    EXPECT_EQ(w.Label20.Caption(), "Filename Read (No path) : motor.hex");
    EXPECT_EQ(w.Label20.Colour(), ui::TextColour::Red);
    // Byte 86 sets SpinEdit1.
    EXPECT_EQ(w.SpinEdit1.Value(), 7);

    // No limit, 5 V, options off; disabled options keep their state.
    h[45] = 0x08;
    h[47] = 0x00;
    h[81] = 0xFF;
    // 0xFF in both limit bytes means no limit, so limitPrograms is unchecked and the current count
    // label is hidden.
    h[84] = 0xFF;
    h[85] = 0xFF;
    Commit(0);
    // A disabled DataSave keeps its checked state even though byte 47 no longer asks for it.
    window.DataSave.SetEnabled(false);
    fake.calls.clear();
    ASSERT_TRUE(slots.ApplySlotDetails(1));
    EXPECT_FALSE(w.matchDeviceID.Checked());
    EXPECT_EQ(w.progMode.ItemIndex(), ui::kLowVoltage);
    EXPECT_FALSE(w.progUserID.Checked());
    EXPECT_FALSE(w.VerifyConfig.Checked());
    EXPECT_TRUE(w.DataSave.Checked()) << "disabled";
    EXPECT_FALSE(w.VDD_Voltage.Checked());
    EXPECT_EQ(data.SupplyFlag, 1);
    EXPECT_FALSE(w.limitPrograms.Checked());
    EXPECT_FALSE(w.Label11.Visible());
    // Each option that changes runs its handler exactly once during the apply.
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "limitPrograms"), 1);
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "progMode"), 1);
}

TEST_F(SlotListTest, APic18JSlotSetsTheUnusedFusesMask) {
    TSlotHeaderBytes& h = AddSlot("J board", "j.hex", "PIC18F25J10");
    // 0x80 in byte 47 makes this a PIC18 J slot.
    h[47] = 0x80;
    const std::uint8_t unmasked[] = {0xFF, 0xF7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Eight bytes from offset 56. Whether unusedFuses ends up checked depends on them: byte 57 at
    // 0xF7 leaves it unchecked, and 0xF5 checks it.
    std::copy(std::begin(unmasked), std::end(unmasked), h.begin() + 56);
    Commit(0);
    window.unusedFuses.SetChecked(true);
    slots.ShowSlotList(state.Entries);
    ASSERT_TRUE(slots.ApplySlotDetails(1));
    EXPECT_FALSE(window.unusedFuses.Checked());
    // Only byte 57 changes between the two applies.
    h[57] = 0xF5;
    Commit(0);
    ASSERT_TRUE(slots.ApplySlotDetails(1));
    EXPECT_TRUE(window.unusedFuses.Checked());
}

TEST_F(SlotListTest, AnUnknownDeviceSelectsTheFirstOne) {
    TSlotHeaderBytes& h = AddSlot("Lamp", "lamp.hex", "PIC16F999");
    h[45] = 0x04;
    Commit(0);
    slots.ShowSlotList(state.Entries);
    // PIC16F999 is not in family 1's fake list, so the device index falls back to 0.
    ASSERT_TRUE(slots.ApplySlotDetails(1));
    EXPECT_EQ(window.deviceList.ItemIndex(), 0);
}

TEST_F(SlotListTest, AK18SlotWithoutThatFamilyAppliesNothing) {
    TSlotHeaderBytes& h = AddSlot("K board", "k.hex", "PIC18F45K22");
    h[47] = 0x20;
    Commit(0);
    // The family list has no K item here, and family 1 is selected, so an unchanged family shows
    // that nothing was applied.
    window.family.SetItemIndex(1);
    slots.ShowSlotList(state.Entries);
    window.ProgCaption.SetText("typed");
    fake.calls.clear();
    prompter.Expect(MsgKind::Information, "",
                    "This slot is for a PIC18 K device: the PIC18 K family is not available for "
                    "this programmer",
                    MsgButtons::Ok, MsgResult::Ok);
    // The slot is refused with a message and a false result before any control changes: no handler
    // runs, and both the family and the typed caption stay as they were.
    EXPECT_FALSE(slots.ApplySlotDetails(1));
    EXPECT_EQ(window.family.ItemIndex(), 1);
    EXPECT_EQ(window.ProgCaption.Text(), "typed");
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(prompter.AllShown());
}

TEST_F(SlotListTest, RowClicksApplyDetailsOnlyInDetailsModeAndNeverForEmptySlots) {
    TSlotHeaderBytes& h = AddSlot("Lamp", "lamp.hex", "PIC16F628A");
    h[45] = 0x04;
    Commit(0);
    AddEmptySlot();
    slots.ShowSlotList(state.Entries);

    // Clicking row 1 selects slot 001, but with details mode off the family stays at 0.
    window.StringGrid1.UserClick(0, 1);
    EXPECT_EQ(window.family.ItemIndex(), 0) << "details mode is off";
    EXPECT_EQ(window.Label13.Caption(), "001");

    // Turns details mode on, so a row click now applies that slot's details.
    window.BitBtn1.Click();
    window.StringGrid1.UserClick(0, 1);
    EXPECT_EQ(window.family.ItemIndex(), 1);
    EXPECT_EQ(window.deviceList.Text(), "PIC16F628A");

    fake.calls.clear();
    // Row 2 is the empty slot: it becomes selected, but no handler runs.
    window.StringGrid1.UserClick(0, 2);
    EXPECT_EQ(window.Label13.Caption(), "002");
    EXPECT_TRUE(fake.calls.empty());
    // ApplySlotDetails takes a grid row. The empty slot's row, the title row 0 and row 3 past the
    // last slot all return false.
    EXPECT_FALSE(slots.ApplySlotDetails(2));
    EXPECT_FALSE(slots.ApplySlotDetails(0));
    EXPECT_FALSE(slots.ApplySlotDetails(3));
}

TEST_F(SlotListTest, DetailsSummaryOfAHeader) {
    TSlotHeaderBytes& h = AddSlot("Lamp", "lamp.hex", "PIC16F628A");
    h[45] = 0x04 | 0x80 | 0x40;
    h[46] = 0x1A;
    h[81] = 0xFF;
    h[82] = 0x00;
    h[83] = 0x2A;
    h[84] = 0x00;
    h[85] = 0x64;
    h[86] = 3;
    Commit(0);
    // DecodeSlotDetails reads one entry's header and SlotDetailsLines turns it into labelled
    // lines. Here 0x1A in byte 46 gives Program Data Only, count bytes 0x002A and 0x0064 give 42
    // and 100, and 0xFF in byte 81 turns 3.3 V off.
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
