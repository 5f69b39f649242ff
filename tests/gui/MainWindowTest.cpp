#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <stdexcept>

#include "GuiFixture.h"
#include "dataflash/ReadSlotDirectory.h"

namespace velto {
namespace {

using testing::GuiFixture;
using testing::PutSlots;

constexpr const char* kNoUsb = "No USB devices found!";
constexpr const char* kPortableTitle = "Velto USB Portable Programmer Loader v5.0.0";
constexpr const char* kHandheldTitle = "Velto USB Handheld Programmer Loader v5.0.0";

// Every control of the main window, by the name its widget carries.
const char* const kControlNames[] = {
    "StoredFileNameLabel",
    "HexFileCaption",
    "HexFileEdit",
    "BrowseHexButton",
    "FamilyGroup",
    "DeviceCaption",
    "DeviceCombo",
    "EraseOptionsButton",
    "PrinterPortButton",
    "UploadButton",
    "HelpButton",
    "MatchDeviceIdCheck",
    "VerifyConfigCheck",
    "MaskUnusedFusesCheck",
    "ProgramUserIdCheck",
    "PreserveDataCheck",
    "PreserveBootCheck",
    "ProgramOpsFrame",
    "ProgramOpsGroup",
    "DataOnlyNoteLabel",
    "ProgModeFrame",
    "ProgModeGroup",
    "LvpNoteLabel",
    "BulkEraseCheck",
    "TargetSupplyLabel",
    "BulkEraseNote1Label",
    "BulkEraseNote2Label",
    "Vdd3V3Check",
    "SlotListTitle",
    "ProfilePanel",
    "ProfilePanelTitle",
    "LoadProfileButton",
    "SaveProfileButton",
    "LimitProgramsCheck",
    "ProgramCountCaption",
    "ProgramCountSpin",
    "PageDelayCaption",
    "PageDelaySpin",
    "HalfDelayCaption",
    "HalfDelaySpin",
    "SpeedCaption",
    "LinkSpeedCombo",
    "SlotGrid",
    "ShowDetailsButton",
    "SlotHintLabel",
    "SlotStatusLabel",
    "DescriptionCaption",
    "DescriptionSlotNumberLabel",
    "DescriptionEdit",
    "SelectedSlotNumberLabel",
    "SelectedDescriptionEdit",
    "SlotUseCountLabel",
    "ForceUpdateButton",
    "LoadLotsButton",
    "LedRepeatCaption",
    "LedRepeatSpin",
    "DeleteSlotButton",
    "ReplaceSlotButton",
    "NewSlotButton",
    "ReadButton",
    "WholeUnitPanel",
    "WholeUnitTitle",
    "EraseUnitButton",
    "FindNameButton",
    "CopyUnitButton",
    "LoadUnitButton",
    "CloseButton",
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
    for (const char* item : {"CopyAllAction", "ShowDetailsAction", "CopyCellAction"}) {
        EXPECT_NE(f.Window().GridMenu()->findChild<QAction*>(item), nullptr) << item;
    }
    EXPECT_EQ(f.Window().size(), QSize(gui::kMainWidth, gui::kMainHeight));
    // Resizable, so that it fits screens and scale factors the 100 % layout does not.
    EXPECT_LT(f.Window().minimumSize().width(), f.Window().maximumSize().width()) << "resizable";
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

    auto* grid = f.Find<QTableWidget>("SlotGrid");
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

const std::vector<const char*> kAlwaysHidden = {
    "PrinterPortButton", "EraseOptionsButton", "UploadButton",   "HelpButton",
    "BulkEraseCheck",    "ForceUpdateButton",  "LoadLotsButton", "SlotUseCountLabel",
    "LinkSpeedCombo",    "PageDelaySpin",      "HalfDelaySpin"};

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
                    {"LedRepeatSpin", "LedRepeatCaption", "ProgramCountSpin", "NewSlotButton",
                     "ReadButton", "CloseButton"},
                    With({"FindNameButton", "EraseUnitButton", "LoadUnitButton", "CopyUnitButton",
                          "WholeUnitPanel", "DeleteSlotButton", "ReplaceSlotButton",
                          "SelectedDescriptionEdit"})},
        StartupCase{"type1-yellow-box",
                    1,
                    1,
                    kHandheldTitle,
                    {"LedRepeatSpin", "LedRepeatCaption", "ProgramCountSpin", "SlotGrid",
                     "LoadProfileButton"},
                    With({"FindNameButton", "EraseUnitButton", "LoadUnitButton", "CopyUnitButton",
                          "WholeUnitTitle", "DeleteSlotButton", "ReplaceSlotButton"})},
        StartupCase{"type2-8-way",
                    2,
                    3,
                    kHandheldTitle,
                    {"LoadUnitButton", "CopyUnitButton", "EraseUnitButton", "WholeUnitPanel",
                     "LedRepeatSpin", "LedRepeatCaption", "ProgramCountSpin", "DeleteSlotButton",
                     "ReplaceSlotButton", "SelectedDescriptionEdit"},
                    With({"FindNameButton"})},
        StartupCase{
            "type3-portable",
            3,
            4,
            kPortableTitle,
            {"FindNameButton", "LoadUnitButton", "CopyUnitButton", "EraseUnitButton",
             "WholeUnitPanel", "WholeUnitTitle", "DeleteSlotButton", "ReplaceSlotButton",
             "SelectedDescriptionEdit"},
            With({"LedRepeatSpin", "LedRepeatCaption", "ProgramCountSpin", "LimitProgramsCheck"})}),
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
    EXPECT_EQ(f.Find<QLabel>("SlotStatusLabel")->text(), "Demo Mode - No Programmer");
    EXPECT_EQ(f.Find<QTableWidget>("SlotGrid")->rowCount(), 0);
    EXPECT_EQ(f.Window().windowTitle().toStdString(), kPortableTitle);
    EXPECT_TRUE(f.Shown("FindNameButton"));
    EXPECT_FALSE(f.Shown("LedRepeatSpin"));
    EXPECT_FALSE(f.Shown("LedRepeatCaption"));

    // The whole-unit commands refuse to run without a programmer.
    f.prompter.Expect(MsgKind::Information, "", "No Programmer Detected. Read Programmer First",
                      MsgButtons::Ok, MsgResult::Ok);
    f.Click("LoadUnitButton");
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
    // The update ends with a word once the programmer answers with its new firmware.
    f.prompter.Expect(MsgKind::Information, "", "Firmware update complete\rFirmware version 82",
                      MsgButtons::Ok, MsgResult::Ok);
    ASSERT_TRUE(f.Start());
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.updater.runs, 1);
    EXPECT_EQ(f.Session().ProgressWindows().opened, 1);
    EXPECT_EQ(f.Find<QTableWidget>("SlotGrid")->rowCount(), 2) << "read after the update";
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
    SlotDirectory entries;
    ReadSlotDirectory(f.link, entries);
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
    ::testing::Values(ServiceKeyCase{"F1_force_update", Qt::Key_F1, {"ForceUpdateButton"}},
                      ServiceKeyCase{"F2_link_tuning",
                                     Qt::Key_F2,
                                     {"HalfDelaySpin", "PageDelaySpin", "SpeedCaption",
                                      "PageDelayCaption", "HalfDelayCaption", "LinkSpeedCombo"}},
                      ServiceKeyCase{
                          "F3_copy_and_load", Qt::Key_F3, {"CopyUnitButton", "LoadUnitButton"}},
                      ServiceKeyCase{"F4_erase", Qt::Key_F4, {"EraseUnitButton"}},
                      ServiceKeyCase{"F5_load_lots", Qt::Key_F5, {"LoadLotsButton"}}),
    [](const ::testing::TestParamInfo<ServiceKeyCase>& p) { return p.param.name; });

TEST(MainWindow, ForceUpdateTogglesWithItsButton) {
    GuiFixture f(3);
    ASSERT_TRUE(f.Start());
    QApplication::setActiveWindow(&f.Window());
    QTest::keyClick(&f.Window(), Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
    f.Click("ForceUpdateButton");
    EXPECT_EQ(f.Find<QPushButton>("ForceUpdateButton")->text(), "Force Update On");
    EXPECT_TRUE(f.Session().Link().ForceUpdate);
    f.Click("ForceUpdateButton");
    EXPECT_EQ(f.Find<QPushButton>("ForceUpdateButton")->text(), "Force Update Off");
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
    f.Controller().Window.ShowDetailsButton.OnClick = [] {
        throw std::runtime_error("Access violation");
    };
    f.prompter.Expect(MsgKind::Error, "", "Application access Error -Access violation",
                      MsgButtons::Ok, MsgResult::Ok);
    f.Click("ShowDetailsButton");
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_TRUE(f.Window().isVisible());
}

TEST(MainWindow, ReadAgainAfterTheProgrammerWasUnpluggedCanEndTheProgram) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 2);
    ASSERT_TRUE(f.Start());
    f.bridge.Devices().clear();
    f.prompter.Expect(MsgKind::Error, "", kNoUsb, MsgButtons::AbortRetryIgnore, MsgResult::Abort);
    f.Click("ReadButton");
    EXPECT_TRUE(f.prompter.AllShown()) << "quitting shows no Unplug message";
    EXPECT_FALSE(f.Window().isVisible());
}

}  // namespace
}  // namespace velto
