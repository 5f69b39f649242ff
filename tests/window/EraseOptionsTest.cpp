#include <gtest/gtest.h>

#include <set>
#include <string>

#include "window/DeviceFixture.h"
#include "window/EraseOptions.h"

namespace velto {
namespace {

using testing::SelectionFixture;

// The dialog with the main window's device handlers attached, so "Bulk Erase" runs its own.
struct EraseFixture : SelectionFixture {
    EraseFixture() { Choose(1, "PIC16F628A"); }
    EraseOptions erase{eraseOps, window, data};
};

std::set<int> EnabledButtons(const ui::EraseOptionsDialogModel& dialog) {
    std::set<int> enabled;
    for (int b = 1; b <= 9; ++b) {
        if (dialog.Choices.ItemEnabled(b - 1)) {
            enabled.insert(b);
        }
    }
    return enabled;
}

struct OfferCase {
    const char* name;
    std::int32_t column;
    std::set<int> enabled;
};

class EraseChoicesOffered : public ::testing::TestWithParam<OfferCase> {};

TEST_P(EraseChoicesOffered, EnableOnlyTheAlgorithmsChoices) {
    const OfferCase& c = GetParam();
    EraseFixture f;
    f.data.Algorithm = c.column;
    f.eraseOps.Choices.SetItemIndex(5);
    f.erase.EnableChoicesForDevice();
    EXPECT_EQ(EnabledButtons(f.eraseOps), c.enabled);
    // Enabling leaves the selection alone.
    EXPECT_EQ(f.eraseOps.Choices.ItemIndex(), 5);
}

INSTANTIATE_TEST_SUITE_P(Columns, EraseChoicesOffered,
                         ::testing::Values(OfferCase{"Column0", 0, {1, 7, 8, 9}},
                                           OfferCase{"Column1", 1, {1, 5, 6, 7, 8, 9}},
                                           OfferCase{"Column2", 2, {1, 3, 5, 6, 7, 8, 9}},
                                           OfferCase{"Column3", 3, {1, 2, 5, 6, 7, 8, 9}},
                                           OfferCase{"Column4", 4, {1, 2, 3, 4, 9}},
                                           OfferCase{"Column5", 5, {1, 2, 3, 4, 9}},
                                           OfferCase{"Column6", 6, {1, 5, 6, 7, 8, 9}},
                                           OfferCase{"Column7", 7, {1, 5, 6, 7, 8, 9}},
                                           OfferCase{"Column8", 8, {2, 4}},
                                           OfferCase{"Column9", 9, {2}},
                                           OfferCase{"Column10", 10, {2}}),
                         testing::CaseName{});

TEST(EraseOptions, OtherAlgorithmsLeaveTheChoicesAsTheyWere) {
    for (const std::int32_t column : {11, 12, 13, 14, -1}) {
        EraseFixture f;
        f.data.Algorithm = 8;
        f.erase.EnableChoicesForDevice();
        f.data.Algorithm = column;
        f.erase.EnableChoicesForDevice();
        EXPECT_EQ(EnabledButtons(f.eraseOps), (std::set<int>{2, 4})) << "column " << column;
    }
}

struct CodeCase {
    const char* name;
    std::int32_t column;
    int button;  // 1..9, the selected RadioButton
    bool bulkBefore;
    std::uint8_t code;  // ProgramModeCode after OK (0x55 before)
    bool bulkAfter;
};

class EraseCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(EraseCode, OkSetsTheCodeAndBulkErase) {
    const CodeCase& c = GetParam();
    EraseFixture f;
    f.data.Algorithm = c.column;
    f.data.ProgramModeCode = 0x55;
    f.window.BulkEraseCheck.SetChecked(c.bulkBefore);
    f.eraseOps.Choices.SetItemIndex(c.button - 1);
    f.erase.EnableChoicesForDevice();
    f.eraseOps.OK.Click();
    EXPECT_EQ(f.data.ProgramModeCode, c.code);
    EXPECT_EQ(f.window.BulkEraseCheck.Checked(), c.bulkAfter);
    // The box's own handler ran on every change.
    EXPECT_EQ(f.data.SupplyFlag, c.bulkAfter ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, EraseCode,
    ::testing::Values(CodeCase{"Column9ConfigCodeUserIdGives80AndBulkOn", 9, 2, false, 0x80, true},
                      CodeCase{"Column0WithADisabledChoiceKeepsTheCodeAndSwitchesBulkOff", 0, 2,
                               true, 0x55, false},
                      CodeCase{"Column12ChangesNothingWhenOn", 12, 1, true, 0x55, true},
                      CodeCase{"Column12ChangesNothingWhenOff", 12, 1, false, 0x55, false},
                      CodeCase{"Column0EraseAll", 0, 1, true, 0xD0, false},
                      CodeCase{"Column1EraseAllSwitchesBulkOn", 1, 1, false, 0x0A, true},
                      CodeCase{"Column1EraseData", 1, 9, true, 0x10, false},
                      CodeCase{"Column2ConfigCodeDataSwitchesBulkOn", 2, 3, false, 0x00, true},
                      CodeCase{"Column3ConfigCodeUserId", 3, 2, false, 0x00, true},
                      CodeCase{"Column3CodeAndUserId", 3, 6, true, 0x40, false},
                      CodeCase{"Column4ConfigCodeData", 4, 3, true, 0x50, false},
                      CodeCase{"Column5StartsWithBulkOn", 5, 9, false, 0x10, true},
                      CodeCase{"Column7EraseAll", 7, 1, false, 0x00, true},
                      CodeCase{"Column8ConfigAndCode", 8, 4, true, 0x20, false},
                      CodeCase{"Column10StartsWithBulkOn", 10, 5, false, 0x55, true}),
    testing::CaseName{});

TEST(EraseOptions, CancelChangesNothing) {
    EraseFixture f;
    f.data.Algorithm = 9;
    f.data.ProgramModeCode = 0x55;
    f.window.BulkEraseCheck.SetChecked(false);
    f.eraseOps.Choices.SetItemIndex(1);
    f.eraseOps.Cancel.Click();
    EXPECT_EQ(f.data.ProgramModeCode, 0x55);
    EXPECT_FALSE(f.window.BulkEraseCheck.Checked());
}

}  // namespace
}  // namespace velto
