// The slot commands as a user reaches them: New and Replace through the buttons, Find Name
// through its dialog, Show Slot Details and the grid's pop-up menu.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <string>

#include "GuiFixture.h"

namespace velto {
namespace {

using testing::GuiFixture;
using testing::PutSlots;

std::string BuildHex(const char* name) {
    return std::string(VELTO_TEST_DATA) + "/slot/" + name;
}

// Picks an item of a drop-down list as a user does: opens the list and clicks the item.
void Choose(QComboBox* combo, const char* text) {
    const int index = combo->findText(QString::fromLatin1(text));
    ASSERT_GE(index, 0) << text;
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex item = view->model()->index(index, combo->modelColumn());
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    ASSERT_EQ(combo->currentText(), text);
}

void ClickRow(GuiFixture& f, int row) {
    auto* grid = f.Find<QTableWidget>("SlotGrid");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualItemRect(grid->item(row, 0)).center());
}

void TypeInto(QLineEdit* edit, const char* text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Browse for a HEX file, then the family and the device, as the user sets up an upload.
void SetUpUpload(GuiFixture& f, const char* hexFile, int family, const char* device,
                 const char* description) {
    f.prompter.ExpectFile(BuildHex(hexFile));
    f.Click("BrowseHexButton");
    EXPECT_EQ(f.Find<QLineEdit>("HexFileEdit")->text().toStdString(), hexFile);
    auto* families = f.Find<gui::RadioGroupBox>("FamilyGroup");
    QTest::mouseClick(families->Item(family), Qt::LeftButton);
    Choose(f.Find<QComboBox>("DeviceCombo"), device);
    TypeInto(f.Find<QLineEdit>("DescriptionEdit"), description);
}

constexpr const char* kLoaded = "Program loaded successfully";

void ExpectInformation(GuiFixture& f, const std::string& text) {
    f.prompter.Expect(MsgKind::Information, "", text, MsgButtons::Ok, MsgResult::Ok);
}

// The check's summary that New and Replace show before they build, answered with OK.
void ExpectSummary(GuiFixture& f, const std::string& hexFile, const std::string& device) {
    f.prompter.ExpectStartingWith(MsgKind::Information, "Program Check",
                                  hexFile + " for " + device + " (", MsgButtons::OkCancel,
                                  MsgResult::Ok);
}

// A New through the buttons, from the HEX file to the slot read back from the programmer.
struct NewCase {
    const char* name;
    int type;
    int slotsBefore;
    const char* hexFile;
    int family;
    const char* device;
    const char* typed;
    // The questions New asks before it writes, each answered Yes.
    std::vector<std::string> questions;
    // How the window reaches the programmer.
    testing::LinkPath path = testing::LinkPath::Sim;
};

class NewThroughTheWindow : public ::testing::TestWithParam<NewCase> {};

TEST_P(NewThroughTheWindow, AddsTheSlotBehindTheOthers) {
    const NewCase& c = GetParam();
    GuiFixture f(c.type, {}, c.path);
    PutSlots(f.bridge.State(), c.slotsBefore);
    ASSERT_TRUE(f.Start());
    SetUpUpload(f, c.hexFile, c.family, c.device, c.typed);
    for (const std::string& question : c.questions) {
        f.prompter.Expect(MsgKind::Warning, "", question + "\r\rDo you want to continue?",
                          MsgButtons::YesNo, MsgResult::Yes);
    }
    ExpectSummary(f, c.hexFile, c.device);
    ExpectInformation(f, kLoaded);
    f.Click("NewSlotButton");
    EXPECT_TRUE(f.prompter.AllShown());

    auto* grid = f.Find<QTableWidget>("SlotGrid");
    const int row = c.slotsBefore;
    const std::string number =
        QStringLiteral("%1").arg(row + 1, 3, 10, QLatin1Char('0')).toStdString();
    auto expectNewRow = [&] {
        ASSERT_EQ(grid->rowCount(), c.slotsBefore + 1);
        EXPECT_EQ(grid->item(row, 0)->text().trimmed().toStdString(), number + " " + c.typed);
        EXPECT_EQ(grid->item(row, 1)->text().toStdString(), c.hexFile);
        EXPECT_EQ(grid->item(row, 2)->text().toStdString(), c.device);
        EXPECT_EQ(grid->currentRow(), row) << "the new slot is selected";
        EXPECT_EQ(f.Find<QLabel>("DescriptionSlotNumberLabel")->text().toStdString(), number);
        EXPECT_EQ(f.Find<QLineEdit>("SelectedDescriptionEdit")->text().trimmed().toStdString(),
                  c.typed);
    };
    expectNewRow();
    if (c.type == 3 && c.path == testing::LinkPath::Sim) {
        testing::SaveScreenshot(f.Window(), "main-window-after-new-type3");
    }

    // The programmer holds it: a Read shows the same list.
    f.Click("ReadButton");
    EXPECT_TRUE(f.prompter.AllShown());
    expectNewRow();
}

INSTANTIATE_TEST_SUITE_P(
    SlotCommands, NewThroughTheWindow,
    ::testing::Values(NewCase{"PIC18_on_a_portable_programmer_asking_about_a_description_in_use",
                              3,
                              2,
                              "pic18f4550_blink.hex",
                              ui::kFamily18F,
                              "PIC18F4550",
                              "Program 2",
                              {"This Description already exists\rSlot number 002"}},
                      NewCase{"PIC16_on_an_8_way_programmer",
                              2,
                              1,
                              "pic16f877a_blink.hex",
                              ui::kFamily16F,
                              "PIC16F877A",
                              "Blink 16F",
                              {}},
                      NewCase{"PIC18_on_a_portable_programmer_over_the_USB_bridge_code",
                              3,
                              1,
                              "pic18f4550_blink.hex",
                              ui::kFamily18F,
                              "PIC18F4550",
                              "Blink over USB",
                              {},
                              testing::LinkPath::Ftdi}),
    [](const ::testing::TestParamInfo<NewCase>& p) { return std::string(p.param.name); });

TEST(SlotCommands, ReplaceOverwritesTheChosenSlotInItsPlace) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 3, testing::PagesPerSlot(3));
    ASSERT_TRUE(f.Start());
    ClickRow(f, 1);
    SetUpUpload(f, "pic18f4550_blink.hex", ui::kFamily18F, "PIC18F4550", "Blink again");
    ExpectSummary(f, "pic18f4550_blink.hex", "PIC18F4550");
    ExpectInformation(f, "Program replaced successfully");
    f.Click("ReplaceSlotButton");
    EXPECT_TRUE(f.prompter.AllShown());

    f.Click("ReadButton");
    auto* grid = f.Find<QTableWidget>("SlotGrid");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(1, 0)->text().trimmed().toStdString(), "002 Blink again");
    EXPECT_EQ(grid->item(1, 1)->text().toStdString(), "pic18f4550_blink.hex");
    EXPECT_EQ(grid->item(1, 2)->text().toStdString(), "PIC18F4550");
    EXPECT_EQ(grid->item(0, 0)->text().trimmed().toStdString(), "001 Program 1");
    EXPECT_EQ(grid->item(2, 0)->text().trimmed().toStdString(), "003 Program 3");
}

TEST(SlotCommands, ShowSlotDetailsPutsAnUploadedSlotsSettingsBackOnTheControls) {
    GuiFixture f(2);
    PutSlots(f.bridge.State(), 1);
    ASSERT_TRUE(f.Start());
    SetUpUpload(f, "pic16f877a_blink.hex", ui::kFamily16F, "PIC16F877A", "Counted");
    auto* limit = f.Find<QCheckBox>("LimitProgramsCheck");
    auto* count = f.Find<QSpinBox>("ProgramCountSpin");
    auto* match = f.Find<QCheckBox>("MatchDeviceIdCheck");
    auto* ops = f.Find<gui::RadioGroupBox>("ProgramOpsGroup");
    QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(6, limit->height() / 2));
    count->setValue(7);
    if (match->isChecked()) {
        QTest::mouseClick(match, Qt::LeftButton, {}, QPoint(6, match->height() / 2));
    }
    QTest::mouseClick(ops->Item(ui::kProgramCodeOnly), Qt::LeftButton);
    ExpectSummary(f, "pic16f877a_blink.hex", "PIC16F877A");
    ExpectInformation(f, kLoaded);
    f.Click("NewSlotButton");
    ASSERT_TRUE(f.prompter.AllShown());

    // The controls move away from the slot's settings...
    auto* families = f.Find<gui::RadioGroupBox>("FamilyGroup");
    QTest::mouseClick(families->Item(ui::kFamily18F), Qt::LeftButton);
    QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(6, limit->height() / 2));
    QTest::mouseClick(match, Qt::LeftButton, {}, QPoint(6, match->height() / 2));
    TypeInto(f.Find<QLineEdit>("DescriptionEdit"), "something else");
    ASSERT_FALSE(limit->isChecked());
    ASSERT_TRUE(match->isChecked());
    EXPECT_FALSE(f.Shown("ProgramOpsGroup")) << "the PIC18F family has no program options";

    // ...and come back from the slot's header.
    auto* details = f.Find<QPushButton>("ShowDetailsButton");
    ASSERT_FALSE(details->isChecked());
    f.Click("ShowDetailsButton");
    EXPECT_TRUE(details->isChecked()) << "the toggle shows it is on";
    // The slot the New left highlighted applies at once, as a click on it would.
    EXPECT_EQ(f.Find<QLabel>("StoredFileNameLabel")->text().toStdString(),
              "Filename Read (No path) : pic16f877a_blink.hex");
    EXPECT_EQ(families->CheckedIndex(), ui::kFamily16F);
    EXPECT_FALSE(f.Find<QLabel>("SlotUseCountLabel")->geometry().intersects(details->geometry()));
    ClickRow(f, 1);
    EXPECT_EQ(families->CheckedIndex(), ui::kFamily16F);
    EXPECT_EQ(f.Find<QComboBox>("DeviceCombo")->currentText(), "PIC16F877A");
    EXPECT_TRUE(f.Shown("ProgramOpsGroup"));
    EXPECT_EQ(ops->CheckedIndex(), ui::kProgramCodeOnly);
    EXPECT_TRUE(limit->isChecked());
    EXPECT_EQ(count->value(), 7);
    EXPECT_TRUE(count->isEnabled());
    EXPECT_FALSE(match->isChecked());
    EXPECT_EQ(f.Find<QLineEdit>("DescriptionEdit")->text().trimmed().toStdString(), "Counted");
    EXPECT_TRUE(f.Shown("SlotUseCountLabel"));
    EXPECT_EQ(f.Find<QLabel>("SlotUseCountLabel")->text().toStdString(), "Current : 0");
    EXPECT_EQ(f.Find<QLabel>("StoredFileNameLabel")->text().toStdString(),
              "Filename Read (No path) : pic16f877a_blink.hex");
    testing::SaveScreenshot(f.Window(), "main-window-slot-details-type2");
}

TEST(SlotCommands, LoadOnAOneProgramProgrammerAsksBeforeWritingOverItsProgram) {
    GuiFixture f(0);
    PutSlots(f.bridge.State(), 1);
    ASSERT_TRUE(f.Start());
    SetUpUpload(f, "pic18f4550_blink.hex", ui::kFamily18F, "PIC18F4550", "Other");
    const auto before = f.bridge.State().dataFlash;
    f.prompter.Expect(MsgKind::Warning, "",
                      "The programmer holds 001 Program 1\rLoading replaces this program\r\rDo "
                      "you want to continue?",
                      MsgButtons::YesNo, MsgResult::No);
    f.Click("NewSlotButton");
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.prompter.ShownBoxes().back().defaultButton, MsgResult::No);
    EXPECT_TRUE(f.bridge.State().dataFlash == before);
}

TEST(SlotCommands, FindNameSelectsEachMatchInTurnThenReportsNoMore) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 4);
    ASSERT_TRUE(f.Start());
    f.Click("FindNameButton");
    gui::FindDialog* find = f.Window().Find();
    ASSERT_TRUE(find->isVisible());
    QTest::keyClicks(find->TextEdit(), "PROGRAM 3");
    QTest::mouseClick(find->FindNextButton(), Qt::LeftButton);
    auto* grid = f.Find<QTableWidget>("SlotGrid");
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(f.Find<QLineEdit>("DescriptionEdit")->text().trimmed().toStdString(), "Program 3");

    // Find Next goes on after the hit; with no further match it says so and starts over.
    ExpectInformation(f, "PROGRAM 3 Not Found");
    QTest::mouseClick(find->FindNextButton(), Qt::LeftButton);
    EXPECT_TRUE(f.prompter.AllShown());
    QTest::mouseClick(find->MatchCase(), Qt::LeftButton, {},
                      QPoint(6, find->MatchCase()->height() / 2));
    ASSERT_TRUE(find->MatchCase()->isChecked());
    ExpectInformation(f, "PROGRAM 3 Not Found");
    QTest::mouseClick(find->FindNextButton(), Qt::LeftButton);
    EXPECT_TRUE(f.prompter.AllShown()) << "case matters once asked for";
    find->TextEdit()->selectAll();
    QTest::keyClicks(find->TextEdit(), "prog1.hex");
    QTest::mouseClick(find->FindNextButton(), Qt::LeftButton);
    EXPECT_EQ(grid->currentRow(), 0) << "the file name matches too";
}

TEST(SlotCommands, ThePopUpCopiesTheWholeGridToTheClipboard) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 2);
    ASSERT_TRUE(f.Start());
    QGuiApplication::clipboard()->clear();
    auto* grid = f.Find<QTableWidget>("SlotGrid");
    const QPoint at = grid->visualItemRect(grid->item(0, 1)).center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &rightClick);
    QMenu* menu = f.Window().GridMenu();
    ASSERT_TRUE(menu->isVisible());
    auto* copyAll = menu->findChild<QAction*>("CopyAllAction");
    ASSERT_NE(copyAll, nullptr);
    EXPECT_EQ(copyAll->text().toStdString(), "Copy All To Clipboard");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copyAll).center());
    EXPECT_FALSE(menu->isVisible());

    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "Description\tFilename\tDevice\r\n"
              "001 Program 1                   \tprog1.hex\tPIC18F452\r\n"
              "002 Program 2                   \tprog2.hex\tPIC18F452");
}

}  // namespace
}  // namespace velto
