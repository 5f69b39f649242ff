#include <gtest/gtest.h>

#include <string>

#include "window/SlotOptionsFromWindow.h"

namespace velto {
namespace {

// The radio items' numbers are what the settings and profile files store; each stands for one
// choice of the slot, and a family goes back to its own item.
struct FamilyItemCase {
    const char* name;
    std::int32_t item;
    PicFamily family;
};

class FamilyItems : public ::testing::TestWithParam<FamilyItemCase> {};

TEST_P(FamilyItems, StandForTheirFamilyAndBack) {
    EXPECT_EQ(FamilyOfItem(GetParam().item), GetParam().family);
    EXPECT_EQ(FamilyItem(GetParam().family), GetParam().item);
}

INSTANTIATE_TEST_SUITE_P(Items, FamilyItems,
                         ::testing::Values(FamilyItemCase{"Pic18F", 0, PicFamily::Pic18F},
                                           FamilyItemCase{"Pic16F", 1, PicFamily::Pic16F},
                                           FamilyItemCase{"Pic18J", 2, PicFamily::Pic18J},
                                           FamilyItemCase{"Pic18K", 3, PicFamily::Pic18K}),
                         [](const auto& p) { return std::string(p.param.name); });

// What the option controls give the slot build, each item of the two radio groups included.
struct ControlsCase {
    const char* name;
    std::int32_t programOpsItem;
    std::int32_t progModeItem;
    bool preserveDataEnabled;
    ProgramOperation operation;
    ProgrammingMode mode;
    bool preserveData;
};

class OptionControls : public ::testing::TestWithParam<ControlsCase> {};

TEST_P(OptionControls, AreReadIntoTheSlotOptions) {
    const ControlsCase& c = GetParam();
    ui::MainWindowModel window;
    LoaderState state;
    state.SkipBlankEeprom = true;
    state.VddFirst = false;
    window.ProgramOpsGroup.SetItemIndex(c.programOpsItem);
    window.ProgModeGroup.SetItemIndex(c.progModeItem);
    window.PreserveDataCheck.SetChecked(true);
    window.PreserveDataCheck.SetEnabled(c.preserveDataEnabled);
    window.PreserveBootCheck.SetChecked(true);
    window.MaskUnusedFusesCheck.SetChecked(true);
    window.ProgramCountSpin.SetValue(321);

    const SlotOptions o = ReadSlotOptions(window, state, 3);
    EXPECT_EQ(o.Operation, c.operation);
    EXPECT_EQ(o.Mode, c.mode);
    EXPECT_EQ(o.PreserveData, c.preserveData);
    EXPECT_TRUE(o.PreserveBoot);
    EXPECT_TRUE(o.MaskUnusedFuses);
    EXPECT_EQ(o.ProgramCount, 321);
    EXPECT_TRUE(o.SkipBlankEeprom);
    EXPECT_FALSE(o.VddFirst);
    EXPECT_EQ(o.ProgrammerType, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionControls,
    ::testing::Values(ControlsCase{"ProgramAllHighVoltage", ui::kProgramAll, ui::kHighVoltage, true,
                                   ProgramOperation::All, ProgrammingMode::HighVoltage, true},
                      ControlsCase{"DataOnlyLowVoltage", ui::kProgramDataOnly, ui::kLowVoltage,
                                   true, ProgramOperation::DataOnly, ProgrammingMode::LowVoltage,
                                   true},
                      ControlsCase{"CodeOnlyWithADisabledPreserveBox", ui::kProgramCodeOnly,
                                   ui::kHighVoltage, false, ProgramOperation::CodeOnly,
                                   ProgrammingMode::HighVoltage, false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace velto
