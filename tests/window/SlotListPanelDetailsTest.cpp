#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "window/SlotDetails.h"
#include "window/SlotListPanel.h"
#include "window/SlotListPanelFixture.h"

namespace velto {
namespace {

using testing::CaseName;
using testing::SlotListTest;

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
    // The highlighted slot's settings apply at once.
    EXPECT_EQ(window.StoredFileNameLabel.Caption(), "Filename Read (No path) : widgeta.hex");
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

TEST_F(SlotListTest, ADeviceTheDatabaseLacksIsToldAndLeavesNoDeviceChosen) {
    SlotHeaderBytes& h = AddSlot("Lamp", "lamp.hex", "PIC16F999");
    h[45] = 0x04;
    Commit(0);
    slots.ShowSlotList(state.Entries);
    prompter.Expect(MsgKind::Warning, "",
                    "This slot's device PIC16F999 is not in the device database (DEVICES.INI) "
                    "in use.\rChoose the device before New or Replace.",
                    MsgButtons::Ok, MsgResult::Ok);
    // Turning details on applies the highlighted slot at once.
    window.ShowDetailsButton.Click();
    EXPECT_TRUE(prompter.AllShown());
    EXPECT_EQ(window.FamilyGroup.ItemIndex(), ui::kFamily16F);
    EXPECT_EQ(window.DeviceCombo.ItemIndex(), -1);
    EXPECT_EQ(window.StoredFileNameLabel.Caption(), "Filename Read (No path) : lamp.hex");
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

TEST_F(SlotListTest, SelectSlotDoesWhatAClickOnTheRowsFirstCellDoes) {
    SlotHeaderBytes& h = AddSlot("Lamp", "lamp.hex", "PIC16F628A");
    h[45] = 0x04;
    Commit(0);
    AddSlot("Motor", "motor.hex", "PIC18F452");
    slots.ShowSlotList(state.Entries);
    window.SlotGrid.UserClick(2, 2);
    window.ShowDetailsButton.Click();

    slots.SelectSlot(1);
    EXPECT_EQ(window.SlotGrid.Row(), 1);
    EXPECT_EQ(window.SlotGrid.Col(), 0);
    EXPECT_EQ(window.DescriptionSlotNumberLabel.Caption(), "001");
    EXPECT_EQ(window.SelectedSlotNumberLabel.Caption(), "001");
    EXPECT_EQ(window.DescriptionEdit.Text(), "Lamp");
    // In details mode the slot's settings are applied, as for the user's click.
    EXPECT_EQ(window.FamilyGroup.ItemIndex(), 1);
    EXPECT_EQ(window.DeviceCombo.Text(), "PIC16F628A");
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
