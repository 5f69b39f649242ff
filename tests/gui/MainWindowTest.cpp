#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <stdexcept>

#include "GuiFixture.h"
#include "contents/SlotDirectory.h"

namespace velto {
namespace {

using testing::GuiFixture;
using testing::PutSlots;

constexpr const char* kNoUsb = "No USB devices found!";
constexpr const char* kPortableTitle = "Velto USB Portable Programmer Loader v5.0.0";
constexpr const char* kHandheldTitle = "Velto USB Handheld Programmer Loader v5.0.0";

// Every control of the main window, by the name its widget carries.
const char* const kControlNames[] = {
    "Label20",       "Label1",        "Edit1",
    "Button1",       "family",        "Device",
    "deviceList",    "Button2",       "PortButton",
    "upload",        "Button3",       "matchDeviceID",
    "VerifyConfig",  "unusedFuses",   "progUserID",
    "DataSave",      "bootSave",      "GroupBox1",
    "ProgramOps",    "Label5",        "GroupBox2",
    "progMode",      "Progmodelabel", "BulkErase",
    "Label2",        "Label3",        "Label4",
    "VDD_Voltage",   "Label19",       "Panel2",
    "Label18",       "LoadProfile",   "SaveProfile",
    "limitPrograms", "Label7",        "ProgCount",
    "Label14",       "DataFlashDel",  "Label15",
    "HalfDelay",     "Label8",        "ComboBox1",
    "StringGrid1",   "BitBtn1",       "Label10",
    "Label9",        "Label12",       "Label13",
    "ProgCaption",   "Label16",       "ProgCaption2",
    "Label11",       "Button4",       "Button5",
    "Label6",        "SpinEdit1",     "DeleteProgramButton",
    "editButton",    "NewButton",     "ReadProgButton",
    "Panel1",        "Label17",       "EraseButton",
    "FindButton",    "CopyButton",    "LoadButton",
    "cancel",
};

TEST(MainWindow, EveryControlHasItsWidgetInsideTheWindow) {
    GuiFixture f(3);
    f.Session();
    const QRect inside(0, 0, gui::kMainWidth, gui::kMainHeight);
    for (const char* name : kControlNames) {
        QWidget* widget = f.Find<QWidget>(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_TRUE(inside.contains(widget->geometry())) << name;
    }
    for (const char* item : {"CopyToClipboard1", "ShowDetails1", "CopyCell1"}) {
        EXPECT_NE(f.Window().GridMenu()->findChild<QAction*>(item), nullptr) << item;
    }
    EXPECT_EQ(f.Window().size(), QSize(gui::kMainWidth, gui::kMainHeight));
    EXPECT_EQ(f.Window().minimumSize(), f.Window().maximumSize()) << "fixed size";
}

// What a good start-up Read shows for each programmer type.
struct StartupCase {
    const char* name;
    int type;
    int slotCount;
    const char* title;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
};

class StartupPerType : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupPerType, ShowsTheTitleTheControlsAndTheSlotsOfTheType) {
    const StartupCase& c = GetParam();
    GuiFixture f(c.type);
    PutSlots(f.bridge.State(), c.slotCount);
    ASSERT_TRUE(f.Start());
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_TRUE(f.Window().isVisible());
    EXPECT_EQ(f.Window().windowTitle().toStdString(), c.title);

    auto* grid = f.Find<QTableWidget>("StringGrid1");
    ASSERT_EQ(grid->rowCount(), c.slotCount);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Description");
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Device");
    for (int k = 0; k < c.slotCount; ++k) {
        EXPECT_TRUE(grid->item(k, 0)->text().startsWith(
            QString::fromStdString(testing::SlotDescription(k))))
            << grid->item(k, 0)->text().toStdString();
        EXPECT_EQ(grid->item(k, 2)->text(), "PIC18F452");
    }
    for (const char* name : c.shown) {
        EXPECT_TRUE(f.Shown(name)) << name << " should show";
    }
    for (const char* name : c.hidden) {
        EXPECT_FALSE(f.Shown(name)) << name << " should be hidden";
    }
    testing::SaveScreenshot(f.Window(), std::string("main-window-") + c.name);
}

const std::vector<const char*> kAlwaysHidden = {"PortButton", "Button2",      "upload",   "Button3",
                                                "BulkErase",  "Button4",      "Button5",  "Label11",
                                                "ComboBox1",  "DataFlashDel", "HalfDelay"};

std::vector<const char*> With(std::vector<const char*> names) {
    names.insert(names.end(), kAlwaysHidden.begin(), kAlwaysHidden.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, StartupPerType,
    ::testing::Values(
        StartupCase{"type0-black-box",
                    0,
                    1,
                    kHandheldTitle,
                    {"SpinEdit1", "Label6", "ProgCount", "NewButton", "ReadProgButton", "cancel"},
                    With({"FindButton", "EraseButton", "LoadButton", "CopyButton", "Panel1",
                          "DeleteProgramButton", "editButton", "ProgCaption2"})},
        StartupCase{"type1-yellow-box",
                    1,
                    1,
                    kHandheldTitle,
                    {"SpinEdit1", "Label6", "ProgCount", "StringGrid1", "LoadProfile"},
                    With({"FindButton", "EraseButton", "LoadButton", "CopyButton", "Label17",
                          "DeleteProgramButton", "editButton"})},
        StartupCase{"type2-8-way",
                    2,
                    3,
                    kHandheldTitle,
                    {"LoadButton", "CopyButton", "EraseButton", "Panel1", "SpinEdit1", "Label6",
                     "ProgCount", "DeleteProgramButton", "editButton", "ProgCaption2"},
                    With({"FindButton"})},
        StartupCase{"type3-portable",
                    3,
                    4,
                    kPortableTitle,
                    {"FindButton", "LoadButton", "CopyButton", "EraseButton", "Panel1", "Label17",
                     "DeleteProgramButton", "editButton", "ProgCaption2"},
                    With({"SpinEdit1", "Label6", "ProgCount", "limitPrograms"})}),
    [](const ::testing::TestParamInfo<StartupCase>& p) {
        std::string name = p.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(MainWindow, IgnoreWithoutAProgrammerStartsDemoModeForTheChosenType) {
    GuiFixture f(0);
    f.bridge.Devices().clear();
    f.typeDialog.choice = 3;
    f.prompter.Expect(MsgKind::Error, "", kNoUsb, MsgButtons::AbortRetryIgnore, MsgResult::Ignore);
    ASSERT_TRUE(f.Start());
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.typeDialog.asked, 1);
    EXPECT_EQ(f.Find<QLabel>("Label9")->text(), "Demo Mode - No Programmer");
    EXPECT_EQ(f.Find<QTableWidget>("StringGrid1")->rowCount(), 0);
    EXPECT_EQ(f.Window().windowTitle().toStdString(), kPortableTitle);
    EXPECT_TRUE(f.Shown("FindButton"));
    EXPECT_FALSE(f.Shown("SpinEdit1"));
    EXPECT_FALSE(f.Shown("Label6"));

    // The whole-unit commands refuse to run without a programmer.
    f.prompter.Expect(MsgKind::Information, "", "No Programmer Detected. Read Programmer First",
                      MsgButtons::Ok, MsgResult::Ok);
    f.Click("LoadButton");
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.Session().ProgressWindows().opened, 0);
}

TEST(MainWindow, AbortAtStartUpEndsWithoutShowingTheWindowOrWritingSettings) {
    GuiFixture f(2);
    f.bridge.Devices().clear();
    f.prompter.Expect(MsgKind::Error, "", kNoUsb, MsgButtons::AbortRetryIgnore, MsgResult::Abort);
    EXPECT_FALSE(f.Start());
    EXPECT_FALSE(f.Window().isVisible());
    EXPECT_TRUE(f.prompter.AllShown()) << "no Unplug message";
    EXPECT_EQ(f.prompter.ShownBoxes().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(f.settingsFolder / "setting.ini"));
}

TEST(MainWindow, AFirmwareUpdateOfferedAtStartUpRunsInTheProgressWindow) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 2);
    sim::SetFirmwareVersion(f.bridge.State(), 0x80);
    f.updater.newVersion = 0x82;
    f.prompter.Expect(MsgKind::Information, "",
                      "Programmer Needs Firmware update\rPress OK to Update\rVersion:$82\r"
                      "Firmware:" +
                          f.programFolder.string() +
                          "FirmWare/brennick.upd\rClick Cancel to Exit and check battery or OK "
                          "to do Update",
                      MsgButtons::OkCancel, MsgResult::Ok);
    ASSERT_TRUE(f.Start());
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.updater.runs, 1);
    EXPECT_EQ(f.Session().ProgressWindows().opened, 1);
    EXPECT_EQ(f.Find<QTableWidget>("StringGrid1")->rowCount(), 2) << "read after the update";
}

TEST(MainWindow, RefusingTheFirmwareUpdateEndsTheProgram) {
    GuiFixture f(2);
    sim::SetFirmwareVersion(f.bridge.State(), 0x80);
    f.prompter.Expect(MsgKind::Information, "",
                      "Programmer Needs Firmware update\rPress OK to Update\rVersion:$C1\r"
                      "Firmware:" +
                          f.programFolder.string() +
                          "FirmWare/zrmpicusb.upd\rClick Cancel to Exit and check battery or OK "
                          "to do Update",
                      MsgButtons::OkCancel, MsgResult::Cancel);
    EXPECT_FALSE(f.Start());
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.updater.runs, 0);
    EXPECT_FALSE(f.Window().isVisible());
}

TEST(MainWindow, AStartWithAFileLoadsTheUnitAndEndsWithoutTheWindow) {
    GuiFixture f(2);
    const std::string unit = std::string(VELTO_TEST_DATA) + "/unit/type2-three-slots.prg";
    f.prompter
        .Expect(MsgKind::Warning, "",
                "This Operation will replace ALL existing programs\r\rDo you want to continue?",
                MsgButtons::YesNo, MsgResult::Yes)
        .Expect(MsgKind::Information, "", "Programmer Loaded successfully\r" + unit, MsgButtons::Ok,
                MsgResult::Ok);
    EXPECT_FALSE(f.Start({"load", unit}));
    EXPECT_TRUE(f.prompter.AllShown()) << "no Unplug message";
    EXPECT_EQ(f.Session().StartOutcome().State, ReadState::Unattended);
    EXPECT_EQ(f.Session().StartOutcome().Load, CommandOutcome::Done);
    EXPECT_FALSE(f.Window().isVisible());
    EXPECT_EQ(f.Session().ProgressWindows().opened, 1);
    EXPECT_FALSE(std::filesystem::exists(f.settingsFolder / "setting.ini"));

    // The programmer now holds the file's three slots.
    f.Identify();
    TProgramEntryList entries;
    ReadProgramList(f.link, entries);
    f.link.DisconnectUsb();
    EXPECT_EQ(entries.EntryCount(), 3);
}

TEST(MainWindow, AStartWithOneParameterOffersNoDemoMode) {
    GuiFixture f(2);
    f.bridge.Devices().clear();
    f.prompter.Expect(MsgKind::Error, "", kNoUsb, MsgButtons::AbortRetry, MsgResult::Abort);
    EXPECT_FALSE(f.Start({"load"}));
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.typeDialog.asked, 0);
}

// Ctrl+Shift+F1..F5 reveal service controls.
struct ServiceKeyCase {
    const char* name;
    Qt::Key key;
    std::vector<const char*> revealed;
};

class ServiceKeys : public ::testing::TestWithParam<ServiceKeyCase> {};

TEST_P(ServiceKeys, RevealTheirControls) {
    const ServiceKeyCase& c = GetParam();
    GuiFixture f(1);
    PutSlots(f.bridge.State(), 1);
    ASSERT_TRUE(f.Start());
    for (const char* name : c.revealed) {
        ASSERT_FALSE(f.Shown(name)) << name;
    }
    QApplication::setActiveWindow(&f.Window());
    QTest::keyClick(&f.Window(), c.key, Qt::ControlModifier | Qt::ShiftModifier);
    for (const char* name : c.revealed) {
        EXPECT_TRUE(f.Shown(name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, ServiceKeys,
    ::testing::Values(ServiceKeyCase{"F1_force_update", Qt::Key_F1, {"Button4"}},
                      ServiceKeyCase{"F2_link_tuning",
                                     Qt::Key_F2,
                                     {"HalfDelay", "DataFlashDel", "Label8", "Label14", "Label15",
                                      "ComboBox1"}},
                      ServiceKeyCase{"F3_copy_and_load", Qt::Key_F3, {"CopyButton", "LoadButton"}},
                      ServiceKeyCase{"F4_erase", Qt::Key_F4, {"EraseButton"}},
                      ServiceKeyCase{"F5_load_lots", Qt::Key_F5, {"Button5"}}),
    [](const ::testing::TestParamInfo<ServiceKeyCase>& p) { return p.param.name; });

TEST(MainWindow, ForceUpdateTogglesWithItsButton) {
    GuiFixture f(3);
    ASSERT_TRUE(f.Start());
    QApplication::setActiveWindow(&f.Window());
    QTest::keyClick(&f.Window(), Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
    f.Click("Button4");
    EXPECT_EQ(f.Find<QPushButton>("Button4")->text(), "Force Update On");
    EXPECT_TRUE(f.Session().Link().ForceUpdate);
    f.Click("Button4");
    EXPECT_EQ(f.Find<QPushButton>("Button4")->text(), "Force Update Off");
    EXPECT_FALSE(f.Session().Link().ForceUpdate);
}

TEST(MainWindow, EscapePressesCloseAndTheUserIsToldToUnplug) {
    GuiFixture f(3);
    ASSERT_TRUE(f.Start());
    f.prompter.Expect(MsgKind::Information, "", "Unplug Programmer to exit Loader Mode",
                      MsgButtons::Ok, MsgResult::Ok);
    QApplication::setActiveWindow(&f.Window());
    QTest::keyClick(&f.Window(), Qt::Key_Escape);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_FALSE(f.Window().isVisible());
}

TEST(MainWindow, AnExceptionEscapingAHandlerIsShownAndTheWindowGoesOn) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 1);
    ASSERT_TRUE(f.Start());
    f.Form().Window.BitBtn1.OnClick = [] { throw std::runtime_error("Access violation"); };
    f.prompter.Expect(MsgKind::Error, "", "Application access Error -Access violation",
                      MsgButtons::Ok, MsgResult::Ok);
    f.Click("BitBtn1");
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_TRUE(f.Window().isVisible());
}

TEST(MainWindow, ReadAgainAfterTheProgrammerWasUnpluggedCanEndTheProgram) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 2);
    ASSERT_TRUE(f.Start());
    f.bridge.Devices().clear();
    f.prompter.Expect(MsgKind::Error, "", kNoUsb, MsgButtons::AbortRetryIgnore, MsgResult::Abort);
    f.Click("ReadProgButton");
    EXPECT_TRUE(f.prompter.AllShown()) << "quitting shows no Unplug message";
    EXPECT_FALSE(f.Window().isVisible());
}

}  // namespace
}  // namespace velto
