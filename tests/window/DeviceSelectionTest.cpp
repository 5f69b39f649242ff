/*
 * Tests DeviceSelection through SelectionFixture, over the fixture database or a small database
 * given inline. Each test drives the window model the way a user does, choosing a family and then
 * a device, clicking boxes or setting radio groups, and then checks the combo box, the controls'
 * state and captions, and the fields of the SlotBuildRecord. The table-driven suites use CaseName,
 * so each case is named after its row's `name`. The device list comes from the selected family, so
 * tests always choose a family before a device.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "window/DeviceFixture.h"
#include "window/DeviceSelection.h"
#include "window/SlotOptionsFromWindow.h"

namespace velto {
namespace {

using testing::SelectionFixture;
using Strings = std::vector<std::string>;

// The two plain supply captions that many rows and tests expect; the variants with a VPP note are
// written out where they are used.
constexpr const char* k5V = "Programmer powers target at 5V";
constexpr const char* k3V3 = "Programmer powers target at 3.3V";

// --- Family lists -----------------------------------------------------------------------------

struct FamilyCase {
    // Names the case in test output through CaseName.
    const char* name;
    // The item index in FamilyGroup, turned into a family by FamilyOfItem.
    std::int32_t family;
    // The expected combo box items in sorted order; front() is the device expected to be read.
    Strings devices;
};

class FamilyList : public ::testing::TestWithParam<FamilyCase> {};

// Selecting a family fills the combo box with that family's sections, sorted, and selects and
// reads the first one. Family 1 begins with PIC12F675, although PIC16F88 comes before it in the
// file.
TEST_P(FamilyList, ListsTheFamilysSectionsSortedAndReadsTheFirst) {
    const FamilyCase& c = GetParam();
    SelectionFixture f;
    f.SelectFamily(c.family);
    EXPECT_EQ(f.window.DeviceCombo.Items(), c.devices);
    EXPECT_EQ(f.window.DeviceCombo.ItemIndex(), 0);
    EXPECT_EQ(f.data.Family, FamilyOfItem(c.family));
    EXPECT_EQ(f.data.DeviceName, c.devices.front());
}

// The rows show how names split the PIC18 sections: PIC18F46J50 goes only to family 2, the two K
// parts go to family 3, and family 0 keeps the rest. PIC16C99 still lands in family 1 despite
// Type=C.
INSTANTIATE_TEST_SUITE_P(
    Families, FamilyList,
    ::testing::Values(FamilyCase{"Pic18fWithoutJOrK", 0, {"PIC18F2550", "PIC18F4550"}},
                      FamilyCase{"Pic16AndPic12",
                                 1,
                                 {"PIC12F675", "PIC16C99", "PIC16F1827", "PIC16F1828", "PIC16F57",
                                  "PIC16F628A", "PIC16F84A", "PIC16F877A", "PIC16F88",
                                  "PIC16LF1827", "PIC16LF628A"}},
                      FamilyCase{"Pic18fWithJ", 2, {"PIC18F46J50"}},
                      FamilyCase{"Pic18fWithK", 3, {"PIC18F45K22", "PIC18F46K20"}}),
    testing::CaseName{});

// One row of RememberedDevice: the position stored for family 0 before it is selected.
struct RememberedCase {
    const char* name;
    std::int32_t remembered;
    // The combo box index expected after selecting; it is also written back as the remembered
    // position.
    std::int32_t selected;
};

class RememberedDevice : public ::testing::TestWithParam<RememberedCase> {};

// Family 0 holds two devices, PIC18F2550 and PIC18F4550. Position 1 is in range and kept.
// Positions 2 and 9 lie past the end and -1 means none, so each of these falls back to index 0.
TEST_P(RememberedDevice, SelectsTheRememberedPositionWhenItIsInTheList) {
    const RememberedCase& c = GetParam();
    SelectionFixture f;
    f.state.RememberedDevice[0] = c.remembered;
    f.SelectFamily(0);
    EXPECT_EQ(f.window.DeviceCombo.ItemIndex(), c.selected);
    EXPECT_EQ(f.data.DeviceName,
              f.window.DeviceCombo.Items()[static_cast<std::size_t>(c.selected)]);
    EXPECT_EQ(f.state.RememberedDevice[0], c.selected);
}

INSTANTIATE_TEST_SUITE_P(Positions, RememberedDevice,
                         ::testing::Values(RememberedCase{"InTheList", 1, 1},
                                           RememberedCase{"OneBeyondTheList", 2, 0},
                                           RememberedCase{"FarBeyondTheList", 9, 0},
                                           RememberedCase{"None", -1, 0}),
                         testing::CaseName{});

// Sorted, family 1 puts PIC16F88 at index 8: PIC12F675, PIC16C99, PIC16F1827, PIC16F1828,
// PIC16F57, PIC16F628A, PIC16F84A, PIC16F877A, PIC16F88. Family 0 puts PIC18F4550 at 1. Choosing
// in family 0 leaves family 1's entry alone, and returning to family 1 brings PIC16F88 back.
TEST(DeviceSelection, ADeviceChoiceIsRememberedForItsFamilyOnly) {
    SelectionFixture f;
    f.Choose(1, "PIC16F88");
    f.Choose(0, "PIC18F4550");
    EXPECT_EQ(f.state.RememberedDevice[0], 1);
    EXPECT_EQ(f.state.RememberedDevice[1], 8);
    f.SelectFamily(1);
    EXPECT_EQ(f.data.DeviceName, "PIC16F88");
}

// PIC18F4550 sets every key read here. PIC18F2550 sets only the sizes, so its missing keys must
// take the defaults: DeviceID FFFF, EraseCMD 8080, an empty fuse mask, Type A and a buffer size of
// 8.
TEST(DeviceSelection, ReadsTheDeviceAndGivesDefaultsForItsMissingKeys) {
    SelectionFixture f;
    f.Choose(0, "PIC18F4550");
    EXPECT_EQ(f.data.DeviceName, "PIC18F4550");
    EXPECT_EQ(f.data.DeviceId, "1200");
    EXPECT_EQ(f.data.EraseCmd, "3F8F");
    EXPECT_EQ(f.data.FuseMask, "3FCF3F1F0087E500");
    EXPECT_EQ(f.data.DeviceType, "B");
    EXPECT_EQ(f.data.BufferSize, 32);
    EXPECT_EQ(f.data.FlashSize, 32768);
    EXPECT_EQ(f.data.EepromSize, 256);

    // Nothing of the earlier device stays behind.
    f.SelectDevice("PIC18F2550");
    EXPECT_EQ(f.data.DeviceName, "PIC18F2550");
    EXPECT_EQ(f.data.DeviceId, "FFFF");
    EXPECT_EQ(f.data.EraseCmd, "8080");
    EXPECT_EQ(f.data.FuseMask, "");
    EXPECT_EQ(f.data.DeviceType, "A");
    EXPECT_EQ(f.data.BufferSize, 8);
}

// The inline database has no J part, so family 2 is empty. The combo box has no selection, the
// record falls back to defaults with no name and a zero flash size, and the remembered position 3
// is left as it was because nothing was selected.
TEST(DeviceSelection, AFamilyWithoutDevicesLeavesNoDeviceToUpload) {
    SelectionFixture f("[PIC18F4550]\nFlashSize=32768\nDeviceID=1200\nType=B\n");
    f.state.RememberedDevice[2] = 3;
    f.Choose(0, "PIC18F4550");
    f.SelectFamily(2);
    EXPECT_EQ(f.window.DeviceCombo.Count(), 0);
    EXPECT_EQ(f.window.DeviceCombo.ItemIndex(), -1);
    EXPECT_EQ(f.data.Family, PicFamily::Pic18J);
    EXPECT_EQ(f.data.DeviceName, "");
    EXPECT_EQ(f.data.FlashSize, 0);
    EXPECT_EQ(f.data.DeviceId, "FFFF");
    EXPECT_EQ(f.data.DeviceType, "A");
    EXPECT_EQ(f.state.RememberedDevice[2], 3);
}

// An empty string makes the fixture skip writing DEVICES.INI, so there is no database at all. All
// four families must then list nothing and leave no device.
TEST(DeviceSelection, AMissingDatabaseGivesEmptyListsAndNoDevice) {
    SelectionFixture f("");
    for (std::int32_t family = 0; family < 4; ++family) {
        f.SelectFamily(family);
        EXPECT_EQ(f.window.DeviceCombo.Count(), 0);
        EXPECT_EQ(f.data.DeviceName, "");
    }
}

// --- Programming mode rules -------------------------------------------------------------------

struct ModeCase {
    // Names the case in test output.
    const char* name;
    // The PIC16 device switched to after starting in low-voltage mode on PIC16F628A.
    const char* device;
    // The ProgModeGroup index expected after the switch; LowVoltageMode must match it.
    std::int32_t mode;
    // Expected enabled state of both the mode group and its frame.
    bool modeEnabled;
    // Expected LvpNoteLabel caption.
    const char* modeLabel;
    ui::TextColour colour;
    // Expected NoLvp in the record.
    bool noLvp;
};

class ProgrammingMode : public ::testing::TestWithParam<ModeCase> {};

// Each row starts from PIC16F628A (column 1) in low voltage, so it shows whether the new device
// keeps LVP or forces HVP. The ASSERT stops the row if the start state is not low voltage.
TEST_P(ProgrammingMode, FollowsTheAlgorithmOfAPic16Device) {
    const ModeCase& c = GetParam();
    SelectionFixture f;
    f.Choose(1, "PIC16F628A");
    f.window.ProgModeGroup.SetItemIndex(ui::kLowVoltage);
    ASSERT_EQ(f.data.LowVoltageMode, 1);

    f.SelectDevice(c.device);
    EXPECT_EQ(f.window.ProgModeGroup.ItemIndex(), c.mode);
    EXPECT_EQ(f.window.ProgModeGroup.Enabled(), c.modeEnabled);
    EXPECT_EQ(f.window.ProgModeFrame.Enabled(), c.modeEnabled);
    EXPECT_EQ(f.window.LvpNoteLabel.Caption(), c.modeLabel);
    EXPECT_EQ(f.window.ProgModeGroup.Colour(), c.colour);
    EXPECT_EQ(f.data.NoLvp, c.noLvp);
    EXPECT_EQ(f.data.LowVoltageMode, c.mode == ui::kLowVoltage ? 1 : 0);
}

constexpr const char* kNotAvailable = "LVP not available on this device";
// Column 5 keeps LVP only for PIC16F88, while PIC16F877A is forced to HVP. Column 9 and the noLVP
// key force HVP. Column 12 keeps LVP even with noLVP=1 but adds a note. Type C forces HVP and
// leaves the label empty.
INSTANTIATE_TEST_SUITE_P(
    Devices, ProgrammingMode,
    ::testing::Values(ModeCase{"Pic16F88Column5KeepsLvp", "PIC16F88", ui::kLowVoltage, true, "",
                               ui::TextColour::Normal, false},
                      ModeCase{"OtherColumn5ForcesHvp", "PIC16F877A", ui::kHighVoltage, false,
                               kNotAvailable, ui::TextColour::Grey, true},
                      ModeCase{"Column9ForcesHvp", "PIC16F57", ui::kHighVoltage, false,
                               kNotAvailable, ui::TextColour::Grey, true},
                      ModeCase{"NoLvpKeyForcesHvp", "PIC16F84A", ui::kHighVoltage, false,
                               kNotAvailable, ui::TextColour::Grey, true},
                      ModeCase{"Column4KeepsLvp", "PIC12F675", ui::kLowVoltage, true, "",
                               ui::TextColour::Normal, false},
                      ModeCase{"Column12LvpNeedsAnUnpoweredTarget", "PIC16F1827", ui::kLowVoltage,
                               true, "LVP needs target to be unpowered", ui::TextColour::Normal,
                               false},
                      ModeCase{"Column12OverridesTheNoLvpKey", "PIC16F1828", ui::kLowVoltage, true,
                               "LVP needs target to be unpowered", ui::TextColour::Normal, false},
                      ModeCase{"TypeCLeavesTheLabelEmpty", "PIC16C99", ui::kHighVoltage, false, "",
                               ui::TextColour::Grey, true}),
    testing::CaseName{});

// Outside PIC16, column 12 with noLVP=1 gives HVP, a disabled group and a different note.
// PIC18F1220 is the only section, so selecting family 0 reads it.
TEST(DeviceSelection, NoLvpWithColumn12OutsidePic16SaysLvpIsNotImplemented) {
    SelectionFixture f("[PIC18F1220]\nFlashSize=4096\nColumn=12\nnoLVP=1\n");
    f.SelectFamily(0);
    EXPECT_EQ(f.window.ProgModeGroup.ItemIndex(), ui::kHighVoltage);
    EXPECT_FALSE(f.window.ProgModeGroup.Enabled());
    EXPECT_EQ(f.window.LvpNoteLabel.Caption(), "LVP not implemented on this device");
}

// Preserve-data and verify-config are checked on PIC18F4550 first, so the switch to the Type C
// part shows they are cleared. The user ID box goes off and disabled, and the supply moves to
// 3.3V. The device-ID match box stays enabled.
TEST(DeviceSelection, TypeCDeviceRunsAt3V3WithoutUserIdOrConfigVerify) {
    SelectionFixture f("[PIC18F4550]\nEEPROMSIZE=256\n[PIC18F6390]\nEEPROMSIZE=256\nType=C\n");
    f.Choose(0, "PIC18F4550");
    f.window.PreserveDataCheck.SetChecked(true);
    f.window.VerifyConfigCheck.SetChecked(true);
    f.SelectDevice("PIC18F6390");
    EXPECT_TRUE(f.window.Vdd3V3Check.Checked());
    EXPECT_TRUE(f.window.MatchDeviceIdCheck.Enabled());
    EXPECT_FALSE(f.window.VerifyConfigCheck.Enabled());
    EXPECT_FALSE(f.window.VerifyConfigCheck.Checked());
    EXPECT_FALSE(f.window.ProgramUserIdCheck.Enabled());
    EXPECT_FALSE(f.window.ProgramUserIdCheck.Checked());
    EXPECT_FALSE(f.window.PreserveDataCheck.Checked());
    EXPECT_EQ(f.window.ProgModeGroup.ItemIndex(), ui::kHighVoltage);
    EXPECT_FALSE(f.window.ProgModeGroup.Enabled());
    EXPECT_EQ(f.window.LvpNoteLabel.Caption(), "");
    EXPECT_TRUE(f.data.NoLvp);
    EXPECT_EQ(f.data.ProgramId, 0);
    EXPECT_EQ(f.data.VerifyConfigFlag, 0);
}

// --- Supply texts -----------------------------------------------------------------------------

struct SupplyCase {
    // Names the case in test output.
    const char* name;
    const char* device;
    // The 3.3V box state set before the device is chosen.
    bool vddChecked;
    // The programming mode set before the device is chosen.
    std::int32_t mode;
    // Whether the 3.3V supply box is expected to be shown.
    bool vddShown;
    // The exact TargetSupplyLabel caption expected.
    const char* label2;
};

class Pic16Supply : public ::testing::TestWithParam<SupplyCase> {};

// The supply box and the mode are set before the device is chosen, so the selection must read them
// when it builds the caption. Column 12 at high voltage adds the 9VPP note, and LF parts show the
// supply box.
TEST_P(Pic16Supply, ShowsTheSupplyBoxAndTextForTheDevice) {
    const SupplyCase& c = GetParam();
    SelectionFixture f;
    f.SelectFamily(1);
    f.window.Vdd3V3Check.SetChecked(c.vddChecked);
    f.window.ProgModeGroup.SetItemIndex(c.mode);
    f.SelectDevice(c.device);
    EXPECT_EQ(f.window.Vdd3V3Check.Visible(), c.vddShown);
    EXPECT_EQ(f.window.TargetSupplyLabel.Caption(), c.label2);
}

// PIC16LF1827 is 3V-only: its box is hidden and the caption reads 3.3V even though the box was
// left unchecked.
INSTANTIATE_TEST_SUITE_P(
    Devices, Pic16Supply,
    ::testing::Values(
        SupplyCase{"FiveVoltPart", "PIC16F628A", false, ui::kHighVoltage, false, k5V},
        SupplyCase{"LfPartOffersTheSupplyBox", "PIC16LF628A", false, ui::kHighVoltage, true, k5V},
        SupplyCase{"Column12At5V", "PIC16F1827", false, ui::kHighVoltage, true,
                   "Programmer powers target at 5V with 9VPP"},
        SupplyCase{"Column12At3V3", "PIC16F1827", true, ui::kHighVoltage, true,
                   "Programmer powers target at 3.3V with 9VPP"},
        SupplyCase{"Column12LowVoltage", "PIC16F1827", true, ui::kLowVoltage, true, k3V3},
        SupplyCase{"Column12ThreeVoltOnly", "PIC16LF1827", false, ui::kHighVoltage, false,
                   "Programmer powers target at 3.3V with 9VPP"}),
    testing::CaseName{});

// Subscribe records every caption the label takes while the family switches. The test pins both
// the first caption after the switch and the final one, whose texts differ in spacing and in the
// VPP wording.
TEST(DeviceSelection, SwitchingToTheKFamilyInHighVoltageAppendsTheVppNote) {
    SelectionFixture f;
    f.SelectFamily(0);
    ASSERT_EQ(f.window.TargetSupplyLabel.Caption(), k5V);
    std::vector<std::string> shown;
    f.window.TargetSupplyLabel.Subscribe(
        [&] { shown.push_back(f.window.TargetSupplyLabel.Caption()); });
    f.SelectFamily(3);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "Programmer powers target at 5V  with 9VPP");
    EXPECT_EQ(f.window.TargetSupplyLabel.Caption(), "Programmer powers target at 5V with 9V VPP");
    EXPECT_TRUE(f.window.Vdd3V3Check.Visible());
    EXPECT_TRUE(f.window.BulkEraseCheck.Checked());
    EXPECT_TRUE(f.window.PreserveBootCheck.Visible());
}

// In low voltage no caption shown at any step of the switch may carry the 9VPP note, and the final
// caption is the plain 5V text.
TEST(DeviceSelection, SwitchingToTheKFamilyInLowVoltageAddsNoVppNote) {
    SelectionFixture f;
    f.SelectFamily(0);
    f.window.ProgModeGroup.SetItemIndex(ui::kLowVoltage);
    std::vector<std::string> shown;
    f.window.TargetSupplyLabel.Subscribe(
        [&] { shown.push_back(f.window.TargetSupplyLabel.Caption()); });
    f.SelectFamily(3);
    for (const std::string& text : shown) {
        EXPECT_EQ(text.find("9VPP"), std::string::npos) << text;
    }
    EXPECT_EQ(f.window.TargetSupplyLabel.Caption(), k5V);
}

// PIC18F46K20 has is3Vonly=1, so the supply box is hidden, the caption says 3.3V and the
// boot-preserve box is hidden too.
TEST(DeviceSelection, ThreeVoltOnlyKDeviceHidesTheSupplyBox) {
    SelectionFixture f;
    f.Choose(3, "PIC18F46K20");
    EXPECT_FALSE(f.window.Vdd3V3Check.Visible());
    EXPECT_EQ(f.window.TargetSupplyLabel.Caption(), "Programmer powers target at 3.3V with 9V VPP");
    EXPECT_FALSE(f.window.PreserveBootCheck.Visible());
    EXPECT_TRUE(f.data.Is3VOnly);
}

// Starting in family 1 with code-only programming and bulk erase off shows that moving to family 0
// resets both: program-all is selected, bulk erase is checked and SupplyFlag is 1.
TEST(DeviceSelection, Pic18fFamilyOffersSupplyAndBulkEraseButNoProgramOptions) {
    SelectionFixture f;
    f.Choose(1, "PIC16F88");
    f.window.ProgramOpsGroup.SetItemIndex(ui::kProgramCodeOnly);
    f.window.BulkEraseCheck.SetChecked(false);
    f.SelectFamily(0);
    EXPECT_TRUE(f.window.Vdd3V3Check.Visible());
    EXPECT_TRUE(f.window.BulkEraseCheck.Checked());
    EXPECT_EQ(f.data.SupplyFlag, 1);
    EXPECT_FALSE(f.window.ProgramOpsFrame.Visible());
    EXPECT_EQ(f.window.ProgramOpsGroup.ItemIndex(), ui::kProgramAll);
    EXPECT_EQ(f.window.TargetSupplyLabel.Caption(), k5V);
    EXPECT_FALSE(f.window.MaskUnusedFusesCheck.Visible());
}

// PIC18F46J50 is the only J device, so selecting family 2 reads it. The mode frame is disabled
// while the group itself stays enabled.
TEST(DeviceSelection, JFamilyRunsAt3V3WithoutDataUserIdOrConfigVerify) {
    SelectionFixture f;
    f.Choose(0, "PIC18F4550");
    f.window.PreserveDataCheck.SetChecked(true);
    f.window.VerifyConfigCheck.SetChecked(true);
    f.SelectFamily(2);
    EXPECT_EQ(f.data.DeviceName, "PIC18F46J50");
    EXPECT_EQ(f.window.TargetSupplyLabel.Caption(), k3V3);
    EXPECT_FALSE(f.window.Vdd3V3Check.Visible());
    EXPECT_TRUE(f.window.MaskUnusedFusesCheck.Visible());
    EXPECT_FALSE(f.window.ProgramOpsFrame.Visible());
    EXPECT_FALSE(f.window.ProgModeFrame.Enabled());
    EXPECT_TRUE(f.window.ProgModeGroup.Enabled());
    // Each box's Name() goes into the failure message to show which one failed.
    for (const ui::CheckBox* box :
         {&f.window.PreserveDataCheck, &f.window.ProgramUserIdCheck, &f.window.VerifyConfigCheck}) {
        EXPECT_FALSE(box->Checked()) << box->Name();
        EXPECT_FALSE(box->Enabled()) << box->Name();
    }
    EXPECT_TRUE(f.data.NoLvp);
    EXPECT_EQ(f.data.ProgramId, 0);
    EXPECT_EQ(f.data.VerifyConfigFlag, 0);
}

// PIC16F57 has EEPROMSIZE=0, so code-only is replaced by program-all and the data options are
// disabled. PIC16F88, with 256 bytes, enables them again.
TEST(DeviceSelection, NoDataEepromForcesProgramAllAndNoDataPreserve) {
    SelectionFixture f;
    f.Choose(1, "PIC16F628A");
    f.window.ProgramOpsGroup.SetItemIndex(ui::kProgramCodeOnly);
    f.window.PreserveDataCheck.SetChecked(true);

    f.SelectDevice("PIC16F57");
    EXPECT_EQ(f.window.ProgramOpsGroup.ItemIndex(), ui::kProgramAll);
    EXPECT_FALSE(f.window.ProgramOpsGroup.Enabled());
    EXPECT_FALSE(f.window.ProgramOpsFrame.Enabled());
    EXPECT_EQ(f.window.ProgramOpsGroup.Colour(), ui::TextColour::Grey);
    EXPECT_FALSE(f.window.DataOnlyNoteLabel.Visible());
    EXPECT_FALSE(f.window.PreserveDataCheck.Checked());
    EXPECT_FALSE(f.window.PreserveDataCheck.Enabled());

    f.SelectDevice("PIC16F88");
    EXPECT_TRUE(f.window.ProgramOpsGroup.Enabled());
    EXPECT_TRUE(f.window.ProgramOpsFrame.Enabled());
    EXPECT_EQ(f.window.ProgramOpsGroup.Colour(), ui::TextColour::Normal);
    EXPECT_TRUE(f.window.DataOnlyNoteLabel.Visible());
    EXPECT_TRUE(f.window.PreserveDataCheck.Enabled());
}

// --- Option handlers --------------------------------------------------------------------------

struct OptionCase {
    // Names the case in test output.
    const char* name;
    // Changes a control, or nothing when the row checks the state left by the selection itself.
    std::function<void(SelectionFixture&)> act;
    // Reads back the one value under test as an int.
    std::function<int(const SelectionFixture&)> result;
    int expected;
};

class OptionHandler : public ::testing::TestWithParam<OptionCase> {};

// Every row starts from PIC18F4550 in family 0. Rows with an empty act check defaults the
// selection set, such as SupplyFlag 1 and ProgramId 1.
TEST_P(OptionHandler, ReadsItsControlIntoTData) {
    const OptionCase& c = GetParam();
    SelectionFixture f;
    f.Choose(0, "PIC18F4550");
    c.act(f);
    EXPECT_EQ(c.result(f), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, OptionHandler,
    ::testing::Values(
        OptionCase{"BulkEraseOnGivesSupplyFlag", [](SelectionFixture&) {},
                   [](const SelectionFixture& f) { return int{f.data.SupplyFlag}; }, 1},
        OptionCase{"BulkEraseOffClearsSupplyFlag",
                   [](SelectionFixture& f) { f.window.BulkEraseCheck.Click(); },
                   [](const SelectionFixture& f) { return int{f.data.SupplyFlag}; }, 0},
        OptionCase{"MatchDeviceIdOnSetsMatchId",
                   [](SelectionFixture& f) { f.window.MatchDeviceIdCheck.Click(); },
                   [](const SelectionFixture& f) { return int{f.data.MatchId}; }, 1},
        OptionCase{"ProgramUserIdOnSetsProgramId", [](SelectionFixture&) {},
                   [](const SelectionFixture& f) { return int{f.data.ProgramId}; }, 1},
        OptionCase{"ProgramUserIdOffClearsProgramId",
                   [](SelectionFixture& f) { f.window.ProgramUserIdCheck.Click(); },
                   [](const SelectionFixture& f) { return int{f.data.ProgramId}; }, 0},
        OptionCase{"DisabledProgramUserIdGivesNoProgramId",
                   [](SelectionFixture& f) {
                       // Disabling the box does not uncheck it, so the handler is called directly
                       // to show that a disabled user ID box yields ProgramId 0.
                       f.window.ProgramUserIdCheck.SetEnabled(false);
                       f.selection.OnProgramUserIdChanged();
                   },
                   [](const SelectionFixture& f) { return int{f.data.ProgramId}; }, 0},
        OptionCase{"VerifyConfigOnSetsTheFlag",
                   [](SelectionFixture& f) { f.window.VerifyConfigCheck.Click(); },
                   [](const SelectionFixture& f) { return int{f.data.VerifyConfigFlag}; }, 1},
        OptionCase{"DisabledVerifyConfigGivesNoFlag",
                   [](SelectionFixture& f) {
                       // A click on the disabled box must not set the verify flag.
                       f.window.VerifyConfigCheck.SetEnabled(false);
                       f.window.VerifyConfigCheck.Click();
                   },
                   [](const SelectionFixture& f) { return int{f.data.VerifyConfigFlag}; }, 0},
        OptionCase{
            "LowVoltageSetsLowVoltageMode",
            [](SelectionFixture& f) { f.window.ProgModeGroup.SetItemIndex(ui::kLowVoltage); },
            [](const SelectionFixture& f) { return int{f.data.LowVoltageMode}; }, 1},
        OptionCase{"DisabledModeGroupChangesNothing",
                   [](SelectionFixture& f) {
                       // A disabled group must not change LowVoltageMode even when its index is
                       // set.
                       f.window.ProgModeGroup.SetEnabled(false);
                       f.window.ProgModeGroup.SetItemIndex(ui::kLowVoltage);
                   },
                   [](const SelectionFixture& f) { return int{f.data.LowVoltageMode}; }, 0},
        OptionCase{
            "DisabledDataSaveCannotBeChecked",
            [](SelectionFixture& f) {
                // A click on the disabled box must leave it unchecked.
                f.window.PreserveDataCheck.SetEnabled(false);
                f.window.PreserveDataCheck.Click();
            },
            [](const SelectionFixture& f) { return int{f.window.PreserveDataCheck.Checked()}; }, 0},
        OptionCase{"SupplyBoxOnSays3V3", [](SelectionFixture& f) { f.window.Vdd3V3Check.Click(); },
                   [](const SelectionFixture& f) {
                       // Gives 1 only when the caption is exactly the 3.3V text.
                       return int{f.window.TargetSupplyLabel.Caption() == k3V3};
                   },
                   1}),
    testing::CaseName{});

// Names the case in test output.
struct ProgramOpsCase {
    const char* name;
    // The PIC16 device chosen before the programming option is applied.
    const char* device;
    // The ProgramOpsGroup index applied.
    std::int32_t ops;
    // The erase dialog choice expected afterwards; the test sets it to 3 first.
    std::int32_t eraseChoice;
    // Expected DataOnlyNoteLabel caption.
    const char* label5;
    bool verifyEnabled;
    bool verifyChecked;
    bool userIdEnabled;
    bool userIdChecked;
    // The remaining fields give the enabled and checked states expected for each box.
    bool dataSaveEnabled;
};

class ProgramOptions : public ::testing::TestWithParam<ProgramOpsCase> {};

// Both boxes are checked and the erase choice set to 3 first, so each row shows what its option
// changes. If the group already shows `ops`, the handler is called directly, as SelectFamily does
// for a family that is already selected.
TEST_P(ProgramOptions, SetTheEraseChoiceAndTheOptionBoxes) {
    const ProgramOpsCase& c = GetParam();
    SelectionFixture f;
    f.Choose(1, c.device);
    f.window.VerifyConfigCheck.SetChecked(true);
    f.window.ProgramUserIdCheck.SetChecked(true);
    f.eraseOps.Choices.SetItemIndex(3);
    if (f.window.ProgramOpsGroup.ItemIndex() == c.ops) {
        f.selection.OnProgramOpsChanged();
    } else {
        f.window.ProgramOpsGroup.SetItemIndex(c.ops);
    }
    EXPECT_EQ(f.eraseOps.Choices.ItemIndex(), c.eraseChoice);
    EXPECT_EQ(f.window.DataOnlyNoteLabel.Caption(), c.label5);
    EXPECT_EQ(f.window.VerifyConfigCheck.Enabled(), c.verifyEnabled);
    EXPECT_EQ(f.window.VerifyConfigCheck.Checked(), c.verifyChecked);
    EXPECT_EQ(f.window.ProgramUserIdCheck.Enabled(), c.userIdEnabled);
    EXPECT_EQ(f.window.ProgramUserIdCheck.Checked(), c.userIdChecked);
    EXPECT_EQ(f.window.PreserveDataCheck.Enabled(), c.dataSaveEnabled);
    EXPECT_EQ(f.data.ProgramId, c.userIdChecked ? 1 : 0);
}

// Program-all sets erase choice 0, data-only sets 8 and code-only sets 7. Code-only keeps config
// verify only on PIC16F88's algorithm and adds a note there.
INSTANTIATE_TEST_SUITE_P(
    Options, ProgramOptions,
    ::testing::Values(
        ProgramOpsCase{"ProgramAll", "PIC16F628A", ui::kProgramAll, 0, "", true, true, true, true,
                       true},
        ProgramOpsCase{"DataOnly", "PIC16F628A", ui::kProgramDataOnly, 8,
                       "Program Data Only will only work if Data Protection (CPD) is disabled",
                       false, false, false, false, false},
        ProgramOpsCase{"CodeOnlyOnAConfigProgrammingAlgorithm", "PIC16F88", ui::kProgramCodeOnly, 7,
                       "Program Code Only will program Configuration on this device", true, true,
                       false, false, true},
        ProgramOpsCase{"CodeOnlyOnOtherAlgorithms", "PIC16F628A", ui::kProgramCodeOnly, 7, "",
                       false, false, false, false, true}),
    testing::CaseName{});

// Outside PIC16 a change of programming option must leave the erase choice at 3.
TEST(DeviceSelection, ProgramOptionsLeaveTheEraseDialogAloneOutsidePic16) {
    SelectionFixture f;
    f.Choose(0, "PIC18F4550");
    f.eraseOps.Choices.SetItemIndex(3);
    f.window.ProgramOpsGroup.SetItemIndex(ui::kProgramDataOnly);
    EXPECT_EQ(f.eraseOps.Choices.ItemIndex(), 3);
}

}  // namespace
}  // namespace velto
