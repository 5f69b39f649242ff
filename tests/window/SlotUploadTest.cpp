#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/SimBridge.h"
#include "slot/SlotBuildFixture.h"
#include "window/SlotUpload.h"
#include "window/UnitCommandsFixture.h"
#include "window/WriteLog.h"
#include "window/WriteLogTable.h"

namespace velto::testing {
namespace {

constexpr const char* kLoaded = "Program loaded successfully";
constexpr const char* kReplaced = "Program replaced successfully";

// The main window with the upload attached, over a simulated programmer that was read.
class UploadFixture : public UnitCommandsFixture {
  public:
    explicit UploadFixture(int type, int slots = 0, std::uint32_t pagesUsed = 258,
                           LinkPath path = LinkPath::Sim)
        : UnitCommandsFixture(type, {}, path),
          slotUpload(UploadPorts{main, state, data, link, prompter, progress, window}) {
        WriteTextFile(programFolder / "DEVICES.INI", kTestDevicesIni);
        if (slots > 0) {
            PutSlots(bridge.State(), slots, pagesUsed);
        }
        ReadOk();
        Select("PIC18F4550", PicFamily::Pic18F, BuildData("pic18f4550_blink.hex"));
        main.DescriptionEdit.SetText("Blink");
        window.calls.clear();
    }

    void Select(const std::string& device, PicFamily family, const std::filesystem::path& hex) {
        data.DeviceName = device;
        data.Family = family;
        data.HexFileName = hex.string();
    }
    // A copy of the assembled program under another file name.
    std::filesystem::path HexNamed(const std::string& name) {
        const auto path = dir / name;
        std::filesystem::copy_file(BuildData("pic18f4550_blink.hex"), path,
                                   std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    void SelectRow(std::int32_t row) {
        main.SlotGrid.SetRowCount(std::max(row + 1, main.SlotGrid.RowCount()));
        main.SlotGrid.SetRow(row);
    }
    std::vector<std::uint8_t> Page(std::uint32_t page, std::uint32_t count) {
        const std::uint32_t pageSize = sim::DataFlashOf(bridge.State().type).pageSize;
        const auto& flash = bridge.State().dataFlash;
        return {flash.begin() + page * pageSize, flash.begin() + page * pageSize + count};
    }
    void ExpectSuccess(const char* text) {
        prompter.Expect(MsgKind::Information, "", text, MsgButtons::Ok, MsgResult::Ok);
    }
    // The check's summary that New and Replace show before they build, answered with OK.
    void ExpectSummary(const std::string& file = "pic18f4550_blink.hex",
                       const std::string& device = "PIC18F4550 (PIC18F)") {
        prompter.ExpectStartingWith(MsgKind::Information, "Program Check",
                                    file + " for " + device + "\r", MsgButtons::OkCancel,
                                    MsgResult::Ok);
    }

    ui::MainWindowModel main;
    SlotBuildRecord data;
    SlotUpload slotUpload;
};

std::vector<std::uint8_t> HeaderOf(const SlotEntry& entry) {
    return {entry.Header().begin(), entry.Header().end()};
}

// New and Replace run over the real bridge's code too.
class UploadOverBothPaths : public ::testing::TestWithParam<LinkPath> {};
INSTANTIATE_TEST_SUITE_P(Paths, UploadOverBothPaths,
                         ::testing::Values(LinkPath::Sim, LinkPath::Ftdi),
                         [](const ::testing::TestParamInfo<LinkPath>& param) {
                             return LinkPathName(param.param);
                         });

TEST_P(UploadOverBothPaths, NewOnAPortableProgrammerAppendsAndWritesTheSlot) {
    UploadFixture f(3, 0, 258, GetParam());
    f.ExpectSummary();
    f.ExpectSuccess(kLoaded);
    f.main.NewSlotButton.Click();
    EXPECT_TRUE(f.prompter.AllShown());
    ASSERT_EQ(f.state.Entries.EntryCount(), 1);
    const SlotEntry& entry = f.state.Entries.Get(0);
    EXPECT_EQ(entry.StartPage(), 0);
    EXPECT_EQ(entry.NextPage(), 258);
    EXPECT_EQ(f.Page(0, 128), HeaderOf(entry));
    // The code follows the header on page 0; the data EEPROM is on page 33.
    EXPECT_EQ(f.Page(0, 134).back(), 0xD7);
    EXPECT_EQ(f.Page(33, 4), (std::vector<std::uint8_t>{0x5A, 0xA5, 0x01, 0x02}));
    EXPECT_EQ(f.main.SelectedDescriptionEdit.Text(), "001 Blink                       ");
    EXPECT_EQ(f.window.calls, (std::vector<std::string>{"ShowSlotList:1"}));
    EXPECT_EQ(f.link.Geometry.SavedProgrammerType, 3);
}

TEST(Upload, SecondSlotStartsAtTheFirstSlotsNextPage) {
    UploadFixture f(3, 1);
    f.ExpectSummary();
    f.ExpectSuccess(kLoaded);
    EXPECT_EQ(f.slotUpload.NewSlot(), CommandOutcome::Done);
    ASSERT_EQ(f.state.Entries.EntryCount(), 2);
    const SlotEntry& entry = f.state.Entries.Get(1);
    EXPECT_EQ(entry.StartPage(), 258);
    EXPECT_EQ(entry.NextPage(), 516);
    EXPECT_EQ(entry.Description().substr(0, 10), "002 Blink ");
    EXPECT_EQ(f.Page(258, 128), HeaderOf(entry));
}

TEST_P(UploadOverBothPaths, ReplaceKeepsTheSlotsPagesAndPlace) {
    UploadFixture f(3, 3, 258, GetParam());
    f.SelectRow(2);
    f.main.DescriptionEdit.SetText("Again");
    f.ExpectSummary();
    f.ExpectSuccess(kReplaced);
    f.main.ReplaceSlotButton.Click();
    EXPECT_TRUE(f.prompter.AllShown());
    ASSERT_EQ(f.state.Entries.EntryCount(), 3);
    EXPECT_EQ(f.state.Entries.SelectedIndex(), 1);
    const SlotEntry& entry = f.state.Entries.Get(1);
    EXPECT_EQ(entry.StartPage(), 258);
    EXPECT_EQ(entry.NextPage(), 516);
    EXPECT_EQ(entry.PageCount(), 258);
    EXPECT_EQ(entry.Description().substr(0, 10), "002 Again ");
    EXPECT_EQ(f.state.Entries.Get(2).Description().substr(0, 13), "003 Program 3");
    EXPECT_EQ(f.Page(258, 128), HeaderOf(entry));
    EXPECT_EQ(f.window.calls, (std::vector<std::string>{"ShowSlotList:3"}));
}

TEST(Upload, ReplaceIntoASlotTooSmallIsRefusedWithTheSlotSize) {
    UploadFixture f(3, 2, 2);
    const auto before = f.bridge.State().dataFlash;
    f.SelectRow(1);
    f.ExpectSummary();
    f.prompter.Expect(MsgKind::Warning, "File Size Warning",
                      "Code is bigger than slot Size.\rSlot Size is 264192", MsgButtons::Ok,
                      MsgResult::Ok);
    EXPECT_EQ(f.slotUpload.ReplaceSlot(), CommandOutcome::Failed);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.state.Entries.Get(0).Description().substr(0, 13), "001 Program 1");
    EXPECT_TRUE(f.bridge.State().dataFlash == before);
    EXPECT_EQ(f.progress.record.opened, 0);
}

struct DuplicateCase {
    const char* name;
    bool replace;
    const char* file;
    const char* typed;
    std::string question;  // empty: none asked
};

class Duplicates : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(Duplicates, AreAskedAboutOnAPortableProgrammer) {
    const auto& c = GetParam();
    UploadFixture f(3, 5);
    f.state.Entries.Delete(1);
    SlotHeaderBytes header{};
    f.state.Entries.Insert(1, std::make_unique<SlotEntry>(
                                  258, 516, 258, "Empty" + std::string(27, ' '), "", "", header));
    f.data.HexFileName = f.HexNamed(c.file).string();
    f.main.DescriptionEdit.SetText(c.typed);
    f.SelectRow(3);
    if (!c.question.empty()) {
        f.prompter.Expect(MsgKind::Warning, "", c.question + "\r\rDo you want to continue?",
                          MsgButtons::YesNo, MsgResult::No);
    } else {
        f.ExpectSummary(c.file);
        f.ExpectSuccess(c.replace ? kReplaced : kLoaded);
    }
    const CommandOutcome outcome = c.replace ? f.slotUpload.ReplaceSlot() : f.slotUpload.NewSlot();
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(outcome, c.question.empty() ? CommandOutcome::Done : CommandOutcome::Declined);
    if (!c.question.empty()) {
        EXPECT_EQ(f.progress.record.opened, 0);
        EXPECT_EQ(f.state.Entries.EntryCount(), 5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Duplicates,
    ::testing::Values(DuplicateCase{"ReplaceWithTheReplacedSlotsOwnName", true, "prog3.hex",
                                    "New text", ""},
                      DuplicateCase{"ReplaceWithAnotherSlotsName", true, "prog5.hex", "New text",
                                    "This filename already exists\rSlot number 005"},
                      DuplicateCase{"NewWithAnExistingName", false, "prog3.hex", "New text",
                                    "This filename already exists\rSlot number 003"},
                      DuplicateCase{"NewWithAnExistingDescription", false, "fresh.hex", "Program 4",
                                    "This Description already exists\rSlot number 004"},
                      DuplicateCase{"DescriptionFoundInAnEmptySlot", false, "fresh.hex", "mpt",
                                    "This Description already exists\rSlot number 002"},
                      DuplicateCase{"NewWithNothingInCommon", false, "fresh.hex", "Fresh", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Upload, AWriteCutShortWithTheCablePulledLeavesNoListUntilTheNextRead) {
    UploadFixture f(3, 1);
    // Past the read of the page the journal records as it was.
    f.bridge.Faults().unplugAfterBytes = f.bridge.BytesWritten() + 9000;
    // With the cable pulled the new slot cannot be taken out of the chain now: the next Read
    // does it, and until then the window cannot say which slots the programmer lists.
    f.ExpectSummary();
    f.prompter.Expect(MsgKind::Error, "",
                      "Programmer not responding - USB read timed out\rSlot 002 was not written "
                      "completely and could not be repaired yet: the next Read of the "
                      "programmer repairs it",
                      MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.slotUpload.NewSlot(), CommandOutcome::Failed);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.state.Entries.EntryCount(), 0);
    EXPECT_TRUE(f.state.ListUnknown);
    EXPECT_EQ(f.window.calls, (std::vector<std::string>{"ClearSlotRows"}));
    // Nothing is written on a list the window cannot vouch for.
    f.prompter.Expect(MsgKind::Information, "", kUnknownListText, MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.slotUpload.NewSlot(), CommandOutcome::Failed);
    EXPECT_TRUE(f.prompter.AllShown());
}

TEST(Upload, AWriteThatFailsBeforeItsFirstPageKeepsTheListAndTheSelectedSlot) {
    UploadFixture f(3, 1);
    // The link goes while the programmer is checked: nothing was written.
    f.bridge.Faults().unplugAfterBytes = f.bridge.BytesWritten() + 10;
    f.main.SlotGrid.SetRowCount(2);
    f.main.SlotGrid.SetRow(1);
    f.ExpectSummary();
    f.prompter.ExpectStartingWith(MsgKind::Error, "", "", MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.slotUpload.NewSlot(), CommandOutcome::Failed);
    EXPECT_FALSE(f.state.ListUnknown);
    ASSERT_EQ(f.state.Entries.EntryCount(), 1);
    // The box names the selected slot again, not the slot 002 that was never written.
    EXPECT_EQ(f.main.SelectedDescriptionEdit.Text().substr(0, 10), "Program 1 ");
}

constexpr const char* kOverwriteProgram1 =
    "The programmer holds 001 Program 1\rLoading replaces this program\r\rDo you want to "
    "continue?";

TEST(Upload, SingleProgramProgrammerReplacesTheWholeList) {
    UploadFixture f(0, 1, 2);
    // In the window, Load writes over the one program only once asked, as a replace.
    f.state.ConfirmOneProgramOverwrite = true;
    f.prompter.Expect(MsgKind::Warning, "", kOverwriteProgram1, MsgButtons::YesNo, MsgResult::Yes);
    f.ExpectSummary();
    f.ExpectSuccess(kLoaded);
    EXPECT_EQ(f.slotUpload.NewSlot(), CommandOutcome::Done);
    ASSERT_EQ(f.state.Entries.EntryCount(), 1);
    const SlotEntry& entry = f.state.Entries.Get(0);
    EXPECT_EQ(entry.Description().substr(0, 10), "001 Blink ");
    EXPECT_EQ(entry.StartPage(), 0);
    EXPECT_EQ(entry.PageCount(), 1024);
    const auto header = f.Page(0, 128);
    EXPECT_EQ(std::vector<std::uint8_t>(header.begin(), header.begin() + 3),
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0x00}));
    // The data EEPROM start in bytes: 32768 + 128 on 264-byte pages.
    EXPECT_EQ(std::vector<std::uint8_t>(header.begin() + 90, header.begin() + 93),
              (std::vector<std::uint8_t>{0xE8, 0x80, 0x00}));
    EXPECT_EQ(f.window.calls, (std::vector<std::string>{"ShowSingleSlot:1"}));
}

TEST(Upload, NoToTheOverwriteQuestionOfAOneProgramProgrammerWritesNothing) {
    UploadFixture f(1, 1, 2);
    f.state.ConfirmOneProgramOverwrite = true;
    const auto before = f.Page(0, 128);
    f.prompter.Expect(MsgKind::Warning, "", kOverwriteProgram1, MsgButtons::YesNo, MsgResult::No);
    EXPECT_EQ(f.slotUpload.NewSlot(), CommandOutcome::Declined);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.prompter.ShownBoxes().back().defaultButton, MsgResult::No);
    EXPECT_EQ(f.Page(0, 128), before);
    EXPECT_EQ(f.progress.record.opened, 0);
}

TEST(Upload, HandheldMultiSlotProgrammerAppends) {
    UploadFixture f(2, 1, 2);
    f.ExpectSummary();
    f.ExpectSuccess(kLoaded);
    EXPECT_EQ(f.slotUpload.NewSlot(), CommandOutcome::Done);
    ASSERT_EQ(f.state.Entries.EntryCount(), 2);
    EXPECT_EQ(f.state.Entries.Get(1).StartPage(), 512);
    EXPECT_EQ(f.Page(512, 128), HeaderOf(f.state.Entries.Get(1)));
    EXPECT_EQ(f.window.calls, (std::vector<std::string>{"ShowSlotList:2"}));
}

TEST(Upload, DemoModeWithAMultiSlotTypeNeedsAProgrammer) {
    UploadFixture f(3);
    f.state.DemoMode = true;
    f.prompter.Expect(MsgKind::Information, "", "No Programmer Data. Read Programmer First",
                      MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.slotUpload.NewSlot(), CommandOutcome::Failed);
}

TEST(Upload, DemoModeWithASingleProgramTypeBuildsOn264BytePages) {
    UploadFixture f(3);
    f.state.DemoMode = true;
    f.link.Geometry.ProgrammerType = 0;
    // The simulated programmer is a portable one: the write finds another type.
    f.ExpectSummary();
    f.prompter.Expect(MsgKind::Error, "",
                      "Programmer type has changed. Please use Read button before Programming",
                      MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.slotUpload.NewSlot(), CommandOutcome::Failed);
    const MemoryImage& slot = f.slotUpload.SlotImage();
    EXPECT_EQ(slot.Size(), 0x42000u);
    EXPECT_EQ(Bytes(slot, 90, 3), (std::vector<std::uint8_t>{0xE8, 0x80, 0x00}));
    EXPECT_EQ(Bytes(slot, 3, 3), (std::vector<std::uint8_t>{0x00, 0x04, 0x00}));
}

TEST(Upload, LoadLotsRunsNewForEachIndexWithOneMessageAtTheEnd) {
    UploadFixture f(3);
    f.main.LedRepeatSpin.SetValue(2);
    f.prompter.Expect(MsgKind::Information, "", "Load Lots: 3 programs loaded", MsgButtons::Ok,
                      MsgResult::Ok);
    f.main.LoadLotsButton.SetVisible(true);
    f.main.LoadLotsButton.SetEnabled(true);
    f.main.LoadLotsButton.Click();
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_FALSE(f.state.BatchNew);
    ASSERT_EQ(f.state.Entries.EntryCount(), 3);
    EXPECT_EQ(f.state.Entries.Get(2).StartPage(), 516);
    EXPECT_EQ(f.state.Entries.Get(2).Header()[86], 2);
}

TEST(Upload, LoadLotsStopsAtTheLastSlot) {
    UploadFixture f(3, 30);
    f.state.Entries.SetSelectedIndex(29);
    f.main.LedRepeatSpin.SetValue(3);
    f.prompter.Expect(MsgKind::Information, "", "Programmer is full", MsgButtons::Ok,
                      MsgResult::Ok);
    f.prompter.Expect(MsgKind::Information, "", "Load Lots: 1 program loaded", MsgButtons::Ok,
                      MsgResult::Ok);
    f.slotUpload.LoadLots();
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.state.Entries.EntryCount(), 31);
}

TEST(Upload, NewOnAFullProgrammerIsRefused) {
    UploadFixture f(2, 8, 2);
    f.prompter.Expect(MsgKind::Information, "", "Programmer is full", MsgButtons::Ok,
                      MsgResult::Ok);
    EXPECT_EQ(f.slotUpload.NewSlot(), CommandOutcome::Failed);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.progress.record.opened, 0);
}

// The write log's records, oldest first: command, outcome and message each.
std::vector<std::string> Logged(const UploadFixture& f) {
    std::vector<std::string> lines;
    for (const auto& record : ReadWriteLog(f.settingsFolder, {}).Records) {
        lines.push_back(record["command"].get<std::string>() + " " +
                        record["outcome"].get<std::string>() + " " +
                        record["message"].get<std::string>());
    }
    return lines;
}

TEST(Upload, LoadLotsRecordsEverySlotItWritesAndWhyItStopped) {
    UploadFixture f(3, 30);
    f.state.Entries.SetSelectedIndex(29);
    f.main.LedRepeatSpin.SetValue(3);
    f.prompter.Expect(MsgKind::Information, "", "Programmer is full", MsgButtons::Ok,
                      MsgResult::Ok);
    f.prompter.Expect(MsgKind::Information, "", "Load Lots: 1 program loaded", MsgButtons::Ok,
                      MsgResult::Ok);
    f.slotUpload.LoadLots();
    EXPECT_TRUE(f.prompter.AllShown());
    // The log says what each write did, though the batch showed no box for it.
    EXPECT_EQ(Logged(f), (std::vector<std::string>{"load-lots done Program loaded successfully",
                                                   "load-lots refused Programmer is full"}));
    const auto written = ReadWriteLog(f.settingsFolder, {}).Records.front();
    EXPECT_EQ(written["slot"], 31);
    EXPECT_EQ(written["serial"], "ZRMA");
    EXPECT_EQ(written["device"], "PIC18F4550");
    EXPECT_EQ(written["options"]["family"], "PIC18F");
}

// A slot the slot layer cannot make is recorded with the box the user saw.
TEST(Upload, ARefusedBuildIsRecordedWithItsMessage) {
    UploadFixture f(3, 2, 2);
    f.SelectRow(1);
    f.ExpectSummary();
    f.prompter.Expect(MsgKind::Warning, "File Size Warning",
                      "Code is bigger than slot Size.\rSlot Size is 264192", MsgButtons::Ok,
                      MsgResult::Ok);
    EXPECT_EQ(f.slotUpload.ReplaceSlot(), CommandOutcome::Failed);
    EXPECT_EQ(Logged(f),
              (std::vector<std::string>{
                  "replace refused Code is bigger than slot Size.\nSlot Size is 264192"}));
}

struct RefusalCase {
    const char* name;
    int programmerType;
    void (*setUp)(UploadFixture&);
    bool replace;
    std::string message;  // empty: nothing shown
    MsgKind kind;
    MsgButtons buttons;
    // The build ran as far as the check's summary before it was refused.
    bool summaryShown = false;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, StopsBeforeAnythingIsWritten) {
    const auto& c = GetParam();
    UploadFixture f(c.programmerType, c.programmerType >= 2 ? 2 : 0);
    c.setUp(f);
    if (c.summaryShown) {
        f.ExpectSummary();
    }
    if (!c.message.empty()) {
        f.prompter.Expect(c.kind, "", c.message, c.buttons,
                          c.buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Ok);
    }
    const CommandOutcome outcome = c.replace ? f.slotUpload.ReplaceSlot() : f.slotUpload.NewSlot();
    EXPECT_NE(outcome, CommandOutcome::Done);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.progress.record.opened, 0);
    EXPECT_TRUE(f.window.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    ::testing::Values(
        RefusalCase{"NoDevice", 3, [](UploadFixture& f) { f.data.DeviceName.clear(); }, false,
                    "No device selected. Please choose the device", MsgKind::Information,
                    MsgButtons::Ok},
        RefusalCase{"NoHexFile", 3, [](UploadFixture& f) { f.data.HexFileName.clear(); }, false,
                    "No filename set", MsgKind::Information, MsgButtons::Ok},
        RefusalCase{"NewOverAnEmptySlotCaption", 3,
                    [](UploadFixture& f) { f.main.SelectedDescriptionEdit.SetText("Empty slot"); },
                    false, "To load Empty slot, Please use Replace Program", MsgKind::Information,
                    MsgButtons::Ok},
        RefusalCase{"NewWithAnEmptiedSlotSelected", 3,
                    [](UploadFixture& f) {
                        SlotHeaderBytes h{};
                        f.state.Entries.Delete(1);
                        f.state.Entries.Add(std::make_unique<SlotEntry>(
                            258, 516, 258, "Empty" + std::string(27, ' '), "", "", h));
                        f.SelectRow(2);
                    },
                    false, "To load Empty slot, Please use Replace Program", MsgKind::Information,
                    MsgButtons::Ok},
        RefusalCase{"ReplaceWithEmptyInTheDescription", 3,
                    [](UploadFixture& f) { f.main.DescriptionEdit.SetText("Empty slot"); }, true,
                    "Please enter a new description", MsgKind::Information, MsgButtons::Ok},
        RefusalCase{"NewWithEmptyInTheDescription", 3,
                    [](UploadFixture& f) { f.main.DescriptionEdit.SetText("Empty slot"); }, false,
                    "Please enter a Program Description", MsgKind::Information, MsgButtons::Ok,
                    true},
        RefusalCase{"OldProgrammerAndA9VoltDevice", 1,
                    [](UploadFixture& f) { f.data.Algorithm = 12; }, false,
                    "Device needs 9V VPP\rOld type programmer only supplies 12.5V\r\rDo you "
                    "want to continue?",
                    MsgKind::Warning, MsgButtons::YesNo},
        RefusalCase{"DeviceValuesThatCannotBeUsed", 3,
                    [](UploadFixture& f) { f.data.DeviceName = "PIC18F4550 SLOW"; }, false,
                    "DEVICES.INI, device PIC18F4550 SLOW: ProgTime 300 cannot be used (0 to "
                    "255)",
                    MsgKind::Error, MsgButtons::Ok}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Upload, RereadsTheDeviceThroughItsHandlerAndTheOptionsThroughTheirs) {
    UploadFixture f(3);
    std::vector<std::string> handlers;
    f.main.DeviceCombo.OnChange = [&] {
        handlers.push_back("OnDeviceChanged");
        f.data.DeviceName = "PIC18F45K22";
    };
    f.main.ProgModeGroup.OnClick = [&] { handlers.push_back("OnProgModeChanged"); };
    f.main.PreserveDataCheck.OnClick = [&] { handlers.push_back("OnPreserveDataChanged"); };
    f.data.EraseBlocks = 0;
    f.ExpectSummary("pic18f4550_blink.hex", "PIC18F45K22 (PIC18F)");
    f.ExpectSuccess(kLoaded);
    EXPECT_EQ(f.slotUpload.NewSlot(), CommandOutcome::Done);
    EXPECT_EQ(handlers, (std::vector<std::string>{"OnDeviceChanged", "OnProgModeChanged",
                                                  "OnPreserveDataChanged"}));
    const SlotEntry& entry = f.state.Entries.Get(0);
    EXPECT_EQ(entry.Device(), "PIC18F45K22");
    EXPECT_EQ(entry.Header()[76], 5);  // read from the database again
}

// New shows what the check of the HEX file found before it builds anything: the summary, with
// OK and Cancel. The checksum, by hand: the ten program bytes sum to 1796, the 32758 blank ones
// to 8353290, the configuration bytes masked with the test database's masks to 925: 8356011,
// 0x80AB in 16 bits.
TEST(Upload, NewShowsTheCheckSummaryFirstAndCancelWritesNothing) {
    UploadFixture f(3);
    const auto before = f.bridge.State().dataFlash;
    f.prompter.Expect(MsgKind::Information, "Program Check",
                      "pic18f4550_blink.hex for PIC18F4550 (PIC18F)\r"
                      "Program memory: 10 of 32768 bytes used\r"
                      "Data EEPROM: 4 of 256 bytes used\r"
                      "Configuration: 0x300000-0x30000D = 24 0E 3E 1E -- 81 81 -- 0F C0 0F E0 0F "
                      "40\r"
                      "ID locations: 0x200000-0x200007 = 11 22 33 44 55 66 77 88\r"
                      "Checksum: 0x80AB\r\r"
                      "Nothing in the file that does not fit PIC18F4550.\r\r"
                      "Build the slot?",
                      MsgButtons::OkCancel, MsgResult::Cancel);
    EXPECT_EQ(f.slotUpload.NewSlot(), CommandOutcome::Declined);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.state.Entries.EntryCount(), 0);
    EXPECT_TRUE(f.bridge.State().dataFlash == before);
    EXPECT_EQ(f.progress.record.opened, 0);
}

// A program whose configuration has no place in the device is refused with an error naming
// the mismatch; the write log records why.
TEST(Upload, AProgramForAnotherCoreIsRefusedAndRecorded) {
    UploadFixture f(3);
    const auto before = f.bridge.State().dataFlash;
    f.Select("PIC16F877A", PicFamily::Pic16F, BuildData("pic18f4550_blink.hex"));
    f.prompter.ExpectStartingWith(MsgKind::Error, "Program Check",
                                  "The slot is not built.\r"
                                  "Refused: pic18f4550_blink.hex holds configuration at 0x300000, "
                                  "where a PIC18 keeps it; PIC16F877A keeps its configuration "
                                  "word at 0x2007\r",
                                  MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.slotUpload.NewSlot(), CommandOutcome::Failed);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_TRUE(f.bridge.State().dataFlash == before);
    const auto logged = Logged(f);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].substr(0, 35), "new refused The slot is not built.\n");
}

// A file without configuration is asked about once, by the check: No writes nothing, Yes
// builds the slot with the database's defaults and the conversion does not ask again.
TEST(Upload, AFileWithoutConfigurationIsAskedAboutOnce) {
    UploadFixture f(3);
    const auto hex = f.dir / "code.hex";
    WriteTextFile(hex, HexRecord(0, {0x12, 0x34, 0x56, 0x78}) + "\r\n:00000001FF\r\n");
    f.Select("PIC18F4550", PicFamily::Pic18F, hex);
    const std::string question = "code.hex for PIC18F4550 (PIC18F)\r";
    f.prompter.ExpectStartingWith(MsgKind::Warning, "Program Check", question, MsgButtons::YesNo,
                                  MsgResult::No);
    EXPECT_EQ(f.slotUpload.NewSlot(), CommandOutcome::Declined);
    EXPECT_EQ(f.state.Entries.EntryCount(), 0);

    f.prompter.ExpectStartingWith(MsgKind::Warning, "Program Check", question, MsgButtons::YesNo,
                                  MsgResult::Yes);
    f.ExpectSuccess(kLoaded);
    EXPECT_EQ(f.slotUpload.NewSlot(), CommandOutcome::Done);
    EXPECT_TRUE(f.prompter.AllShown());
    ASSERT_EQ(f.state.Entries.EntryCount(), 1);
    const auto& header = f.state.Entries.Get(0).Header();
    EXPECT_EQ(std::vector<std::uint8_t>(header.begin() + 56, header.begin() + 64),
              (std::vector<std::uint8_t>{0x00, 0x05, 0x1F, 0x1F, 0xFF, 0x83, 0x85, 0xFF}));
}

}  // namespace
}  // namespace velto::testing
