#include "window/SlotOptionsActions.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "window/DeviceFixture.h"

namespace velto {
namespace {

using testing::CaseName;
using testing::SelectionFixture;

// The device selection with the named actions over it.
struct ActionsFixture : SelectionFixture {
    ActionsFixture() {
        // The families of a programmer that offers the PIC18 K family.
        window.FamilyGroup.AddItem("PIC18 K ");
    }
    SlotOptionsActions actions{window, state, data, selection};
};

// What the option handlers leave behind: the controls and the values a slot is built from.
std::vector<std::string> Snapshot(const ActionsFixture& f) {
    const ui::MainWindowModel& w = f.window;
    const SlotBuildRecord& d = f.data;
    std::vector<std::string> values{std::to_string(w.FamilyGroup.ItemIndex()),
                                    w.DeviceCombo.Text(),
                                    std::to_string(w.ProgModeGroup.ItemIndex()),
                                    std::to_string(w.ProgramOpsGroup.ItemIndex()),
                                    std::to_string(w.ProgramCountSpin.Value()),
                                    std::to_string(w.LedRepeatSpin.Value()),
                                    w.TargetSupplyLabel.Caption(),
                                    w.DataOnlyNoteLabel.Caption(),
                                    w.HexFileEdit.Text(),
                                    w.DescriptionEdit.Text(),
                                    d.DeviceName,
                                    std::to_string(static_cast<int>(d.Family)),
                                    std::to_string(d.SupplyFlag),
                                    std::to_string(d.LowVoltageMode),
                                    std::to_string(d.MatchId),
                                    std::to_string(d.ProgramId),
                                    std::to_string(d.VerifyConfigFlag),
                                    d.HexFileName,
                                    f.state.HexFolder.string()};
    for (const ui::CheckBox* box :
         {&w.MatchDeviceIdCheck, &w.ProgramUserIdCheck, &w.VerifyConfigCheck, &w.PreserveDataCheck,
          &w.PreserveBootCheck, &w.Vdd3V3Check, &w.BulkEraseCheck, &w.LimitProgramsCheck,
          &w.MaskUnusedFusesCheck}) {
        values.push_back(box->Name() + (box->Checked() ? " on" : " off") +
                         (box->Enabled() ? "" : " disabled"));
    }
    return values;
}

struct ActionCase {
    std::string name;
    friend void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }
    std::int32_t family;
    std::string device;
    // The named action, and the user's own change of the control it stands for.
    std::function<void(SlotOptionsActions&)> action;
    std::function<void(ActionsFixture&)> user;
};

class NamedAction : public ::testing::TestWithParam<ActionCase> {};

TEST_P(NamedAction, DoesWhatTheUsersChangeOfTheControlDoes) {
    const ActionCase& c = GetParam();
    ActionsFixture named;
    ActionsFixture user;
    for (ActionsFixture* f : {&named, &user}) {
        f->Choose(c.family, c.device);
    }
    const std::vector<std::string> before = Snapshot(named);
    ASSERT_EQ(before, Snapshot(user));

    c.action(named.actions);
    c.user(user);
    EXPECT_NE(Snapshot(named), before) << "the case changes something";
    EXPECT_EQ(Snapshot(named), Snapshot(user));
}

const ActionCase kActionCases[] = {
    {"MatchDeviceId", ui::kFamily18F, "PIC18F4550",
     [](SlotOptionsActions& a) { a.SetMatchDeviceId(true); },
     [](ActionsFixture& f) { f.window.MatchDeviceIdCheck.Click(); }},
    {"LowVoltage", ui::kFamily18F, "PIC18F4550",
     [](SlotOptionsActions& a) { a.SetHighVoltage(false); },
     [](ActionsFixture& f) { f.window.ProgModeGroup.SetItemIndex(ui::kLowVoltage); }},
    {"ProgramUserId", ui::kFamily18F, "PIC18F4550",
     [](SlotOptionsActions& a) { a.SetProgramUserId(false); },
     [](ActionsFixture& f) { f.window.ProgramUserIdCheck.Click(); }},
    {"VerifyConfiguration", ui::kFamily18F, "PIC18F4550",
     [](SlotOptionsActions& a) { a.SetVerifyConfiguration(true); },
     [](ActionsFixture& f) { f.window.VerifyConfigCheck.Click(); }},
    {"PreserveDataMemory", ui::kFamily18F, "PIC18F4550",
     [](SlotOptionsActions& a) { a.SetPreserveDataMemory(true); },
     [](ActionsFixture& f) { f.window.PreserveDataCheck.Click(); }},
    {"PreserveBootBlock", ui::kFamily18K, "PIC18F45K22",
     [](SlotOptionsActions& a) { a.SetPreserveBootBlock(true); },
     [](ActionsFixture& f) { f.window.PreserveBootCheck.Click(); }},
    {"Supply3V3", ui::kFamily16F, "PIC16F628A", [](SlotOptionsActions& a) { a.SetSupply3V3(true); },
     [](ActionsFixture& f) { f.window.Vdd3V3Check.Click(); }},
    {"BulkErase", ui::kFamily18F, "PIC18F4550",
     [](SlotOptionsActions& a) { a.SetBulkErase(false); },
     [](ActionsFixture& f) { f.window.BulkEraseCheck.Click(); }},
    {"ProgramDataOnly", ui::kFamily16F, "PIC16F628A",
     [](SlotOptionsActions& a) { a.SetProgramChoice(ui::kProgramDataOnly); },
     [](ActionsFixture& f) { f.window.ProgramOpsGroup.SetItemIndex(ui::kProgramDataOnly); }},
    {"LimitPrograms", ui::kFamily18F, "PIC18F4550",
     [](SlotOptionsActions& a) { a.LimitPrograms(250); },
     [](ActionsFixture& f) {
         f.window.LimitProgramsCheck.Click();
         f.window.ProgramCountSpin.SetValue(250);
     }},
    {"LedRepeat", ui::kFamily18F, "PIC18F4550", [](SlotOptionsActions& a) { a.SetLedRepeat(7); },
     [](ActionsFixture& f) { f.window.LedRepeatSpin.SetValue(7); }},
    {"MaskUnusedFuses", ui::kFamily18J, "PIC18F46J50",
     [](SlotOptionsActions& a) { a.SetMaskUnusedFuses(true); },
     [](ActionsFixture& f) { f.window.MaskUnusedFusesCheck.Click(); }},
    {"Description", ui::kFamily18F, "PIC18F4550",
     [](SlotOptionsActions& a) { a.SetDescription("Lamp driver"); },
     [](ActionsFixture& f) { f.window.DescriptionEdit.SetText("Lamp driver"); }},
    {"FamilyAndDevice", ui::kFamily18F, "PIC18F4550",
     [](SlotOptionsActions& a) {
         a.SelectFamily(ui::kFamily16F);
         ASSERT_TRUE(a.SelectDevice("PIC16F877A"));
     },
     [](ActionsFixture& f) { f.Choose(ui::kFamily16F, "PIC16F877A"); }},
};

INSTANTIATE_TEST_SUITE_P(Actions, NamedAction, ::testing::ValuesIn(kActionCases), CaseName{});

TEST(SlotOptionsActions, TheSelectedFamilyIsFilledAnewAndAnUnknownDeviceChangesNothing) {
    ActionsFixture f;
    f.Choose(ui::kFamily16F, "PIC16F877A");
    EXPECT_EQ(f.actions.OfferedFamilyCount(), 4);
    EXPECT_EQ(f.actions.SelectedFamily(), ui::kFamily16F);
    EXPECT_EQ(f.actions.DeviceNames(), f.window.DeviceCombo.Items());

    // The family already selected fills its list again, as a click on it does.
    f.window.DeviceCombo.Clear();
    f.actions.SelectFamily(ui::kFamily16F);
    EXPECT_FALSE(f.actions.DeviceNames().empty());

    ASSERT_TRUE(f.actions.SelectDevice("PIC16F877A"));
    const std::vector<std::string> before = Snapshot(f);
    EXPECT_FALSE(f.actions.SelectDevice("PIC18F4550")) << "not in the PIC16 list";
    EXPECT_EQ(Snapshot(f), before);
}

TEST(SlotOptionsActions, TheHexFileIsTakenAsBrowseChoosesIt) {
    ActionsFixture f;
    f.Choose(ui::kFamily18F, "PIC18F4550");
    const std::filesystem::path file = f.dir / "firmware//lamp.hex";
    f.actions.UseHexFile(file);
    EXPECT_EQ(f.state.HexFolder, f.dir / "firmware/");
    EXPECT_EQ(f.window.HexFileEdit.Text(), "lamp.hex");
    // The full path stands as given, whatever the file box's handler joined.
    EXPECT_EQ(f.data.HexFileName, file.string());
}

}  // namespace
}  // namespace velto
