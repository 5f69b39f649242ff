// The window after a write it cannot vouch for, and Show Slot Details with a slot the device
// database does not know: what the user sees, through the window's own controls.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <string>

#include "GuiFixture.h"
#include "window/SlotListView.h"

namespace velto {
namespace {

using testing::GuiFixture;
using testing::PutSlots;

std::string BuildHex(const char* name) {
    return std::string(VELTO_TEST_DATA) + "/slot/" + name;
}

bool Enabled(GuiFixture& f, const char* name) {
    auto* button = f.Find<QPushButton>(name);
    return button != nullptr && button->isEnabled();
}

TEST(UnknownListWindow, ACablePulledDuringNewEmptiesTheListUntilAReadAfterThePlugBack) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 6);
    // Faults come from outside the window, as `velto sim fault` sets them while it is open.
    sim::SimFaults outside;
    f.bridge.SetFaultSource([&outside] { return outside; });
    ASSERT_TRUE(f.Start());
    auto* grid = f.Find<QTableWidget>("SlotGrid");
    ASSERT_EQ(grid->rowCount(), 6);

    f.prompter.ExpectFile(BuildHex("pic18f4550_blink.hex"));
    f.Click("BrowseHexButton");
    f.Controller().SlotOptions().SelectFamily(ui::kFamily18F);
    ASSERT_TRUE(f.Controller().SlotOptions().SelectDevice("PIC18F4550"));
    auto* description = f.Find<QLineEdit>("DescriptionEdit");
    description->selectAll();
    QTest::keyClicks(description, "Capper");

    outside.unplugAfterBytes = f.bridge.BytesWritten() + 3000;
    f.prompter.ExpectStartingWith(MsgKind::Information, "Program Check", "pic18f4550_blink.hex",
                                  MsgButtons::OkCancel, MsgResult::Ok);
    f.prompter.ExpectStartingWith(MsgKind::Error, "",
                                  "Programmer not responding - USB read timed out\rSlot 007 was "
                                  "not written completely",
                                  MsgButtons::Ok, MsgResult::Ok);
    f.Click("NewSlotButton");
    EXPECT_TRUE(f.prompter.AllShown());

    // No list the window cannot vouch for, no slot that does not exist, no slot commands.
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(f.Find<QLineEdit>("SelectedDescriptionEdit")->text().toStdString(), "");
    EXPECT_EQ(f.Find<QLabel>("SlotStatusLabel")->text().toStdString(),
              "Programmer contents unknown");
    for (const char* name : {"NewSlotButton", "ReplaceSlotButton", "DeleteSlotButton",
                             "FindNameButton", "CopyUnitButton"}) {
        EXPECT_FALSE(Enabled(f, name)) << name;
    }
    EXPECT_TRUE(Enabled(f, "ReadButton"));
    testing::SaveScreenshot(f.Window(), "unknown-list-after-cable-pulled");

    // The cable is back: the next Read reaches the programmer in the same window, repairs the
    // cut write and lists the six slots again.
    outside = {};
    f.prompter.ExpectStartingWith(MsgKind::Information, "", "", MsgButtons::Ok, MsgResult::Ok);
    f.Click("ReadButton");
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(grid->rowCount(), 6);
    EXPECT_TRUE(Enabled(f, "NewSlotButton"));
    EXPECT_TRUE(Enabled(f, "DeleteSlotButton"));
    testing::SaveScreenshot(f.Window(), "unknown-list-read-again");
}

TEST(UnknownListWindow, SlotDetailsOfADeviceTheDatabaseLacksLeaveTheDeviceToTheUser) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 2);
    // Slot 2 was built with a plant's own database, for a device the shipped one lacks.
    const std::uint32_t pageSize = sim::DataFlashOf(3).pageSize;
    const std::string device = "PIC18F9999  ";
    std::copy(device.begin(), device.end(),
              f.bridge.State().dataFlash.begin() + 258 * pageSize + 116);
    ASSERT_TRUE(f.Start());
    auto* grid = f.Find<QTableWidget>("SlotGrid");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualItemRect(grid->item(1, 0)).center());

    f.prompter.Expect(MsgKind::Warning, "",
                      "This slot's device PIC18F9999 is not in the device database "
                      "(DEVICES.INI) in use.\rChoose the device before New or Replace.",
                      MsgButtons::Ok, MsgResult::Ok);
    f.Click("ShowDetailsButton");
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.Find<QComboBox>("DeviceCombo")->currentIndex(), -1);
    testing::SaveScreenshot(f.Window(), "slot-details-unknown-device");

    const auto before = f.bridge.State().dataFlash;
    f.prompter.Expect(MsgKind::Information, "", "No device selected. Please choose the device",
                      MsgButtons::Ok, MsgResult::Ok);
    f.Click("ReplaceSlotButton");
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_TRUE(f.bridge.State().dataFlash == before);
}

}  // namespace
}  // namespace velto
