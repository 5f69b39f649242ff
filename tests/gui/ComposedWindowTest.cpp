// The window over the whole core: settings, profiles and the slot list.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "GuiFixture.h"
#include "store/IniFile.h"

namespace velto {
namespace {

using testing::GuiFixture;
using testing::PutSlots;

constexpr const char* kUnplug = "Unplug Programmer to exit Loader Mode";

void CloseWithEscape(GuiFixture& f) {
    f.prompter.Expect(MsgKind::Information, "", kUnplug, MsgButtons::Ok, MsgResult::Ok);
    QApplication::setActiveWindow(&f.Window());
    QTest::keyClick(&f.Window(), Qt::Key_Escape);
    EXPECT_TRUE(f.prompter.AllShown());
}

TEST(ComposedWindow, ClosingWritesEveryKeyOfTheSettingsFile) {
    GuiFixture f(3);
    ASSERT_TRUE(f.Start());
    CloseWithEscape(f);
    const IniFile settings(f.settingsFolder / "setting.ini");
    ASSERT_TRUE(settings.Exists());
    for (const char* key : {"PICFamily",
                            "Device",
                            "16FDevice",
                            "18FDevice",
                            "JDevice",
                            "KDevice",
                            "PSDDevice",
                            "FlashFile",
                            "LimitPrograms",
                            "ProgCount",
                            "MatchDeviceID",
                            "VerifyConfig",
                            "SPE",
                            "DEL",
                            "DEL2",
                            "REPEAT",
                            "progUserId",
                            "DataSave",
                            "BootSave",
                            "VDDVoltage",
                            "KonOld",
                            "ResetPulse",
                            "EraseDeviceSize",
                            "EraseWholeSlot",
                            "VDD1st",
                            "PP_Led_on",
                            "e2_skipFF"}) {
        EXPECT_TRUE(settings.HasKey("ProgSettings", key)) << key;
    }
    EXPECT_EQ(settings.ReadString("ProgSettings", "EraseDeviceSize", ""), "0");
    EXPECT_EQ(settings.ReadString("ProgSettings", "EraseWholeSlot", ""), "0");
}

TEST(ComposedWindow, SettingsSurviveARestart) {
    GuiFixture f(2);
    ASSERT_TRUE(f.Start());
    auto* limit = f.Find<QCheckBox>("LimitProgramsCheck");
    QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(6, limit->height() / 2));
    f.Find<QSpinBox>("ProgramCountSpin")->setValue(7);
    ASSERT_EQ(f.Controller().Window.ProgramCountSpin.Value(), 7);
    CloseWithEscape(f);

    f.Restart();
    ASSERT_TRUE(f.Start());
    EXPECT_TRUE(f.Find<QCheckBox>("LimitProgramsCheck")->isChecked());
    EXPECT_EQ(f.Find<QSpinBox>("ProgramCountSpin")->value(), 7);
    EXPECT_TRUE(f.Find<QSpinBox>("ProgramCountSpin")->isEnabled());
}

TEST(ComposedWindow, AProfileSavedIsLoadedBack) {
    GuiFixture f(3);
    ASSERT_TRUE(f.Start());
    const std::string profile = (f.dir / "line1.prj").string();
    auto* description = f.Find<QLineEdit>("DescriptionEdit");
    description->selectAll();
    QTest::keyClicks(description, "Line 1 controller");
    f.prompter.ExpectFile(profile);
    f.Click("SaveProfileButton");

    description->selectAll();
    QTest::keyClicks(description, "something else");
    f.prompter.ExpectFile(profile);
    f.Click("LoadProfileButton");
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(description->text(), "Line 1 controller");
}

TEST(ComposedWindow, DeleteEmptiesTheSlotChosenInTheList) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 4);
    ASSERT_TRUE(f.Start());
    auto* grid = f.Find<QTableWidget>("SlotGrid");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualItemRect(grid->item(1, 0)).center());
    f.prompter
        .Expect(MsgKind::Warning, "", "Are you sure you want to delete entry 2", MsgButtons::YesNo,
                MsgResult::Yes)
        .Expect(MsgKind::Information, "", "Program deleted successfully", MsgButtons::Ok,
                MsgResult::Ok);
    f.Click("DeleteSlotButton");
    EXPECT_TRUE(f.prompter.AllShown());
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_TRUE(grid->item(1, 0)->text().startsWith("Empty"))
        << grid->item(1, 0)->text().toStdString();
    EXPECT_TRUE(grid->item(1, 0)->text().endsWith(" 002"));
    EXPECT_TRUE(grid->item(2, 0)->text().startsWith("003"));
}

}  // namespace
}  // namespace velto
