#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "link/Clock.h"
#include "link/ProgrammerLink.h"
#include "sim/SimBridge.h"
#include "window/DeviceFixture.h"
#include "window/MainLayout.h"

namespace velto {
namespace {

using testing::SelectionFixture;
using testing::WriteTextFile;

// Answers file-open requests from a script and records what each asked for; any message box
// fails the test.
class FileChoicePrompter : public Prompter {
  public:
    struct Request {
        std::string filter;
        std::string initialFolder;
    };

    MsgResult Ask(MsgKind, const std::string&, const std::string& text, MsgButtons,
                  MsgResult) override {
        ADD_FAILURE() << "unexpected box: " << text;
        return MsgResult::Ok;
    }
    std::optional<std::string> OpenFile(const std::string&, const std::string& filter,
                                        const std::string& initialFolder) override {
        requests.push_back({filter, initialFolder});
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected file-open dialog";
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::optional<std::string> SaveFile(const std::string&, const std::string&, const std::string&,
                                        const std::string&) override {
        ADD_FAILURE() << "unexpected file-save dialog";
        return std::nullopt;
    }

    std::vector<std::optional<std::string>> answers;
    std::vector<Request> requests;
};

struct LayoutFixture : SelectionFixture {
    explicit LayoutFixture(const std::string& devices = testing::kFixtureDevices)
        : SelectionFixture(devices) {
        state.AppVersionHandheld = "5.1.0";
        state.AppVersionPortable = "6.2.0";
    }

    void Configure(std::uint8_t type) {
        link.Geometry.ProgrammerType = type;
        layout.ConfigureForProgrammerType(type);
    }

    sim::SimBridge bridge{sim::MakeState(3, 0xC1)};
    VirtualClock clock;
    FileChoicePrompter prompter;
    ProgrammerLink link{bridge, clock, prompter};
    MainLayout layout{window, state, data, link, prompter};
};

constexpr const char* kHandheldTitle = "Velto USB Handheld Programmer Loader v5.1.0";
constexpr const char* kPortableTitle = "Velto USB Portable Programmer Loader v6.2.0";

TEST(MainLayout, FormCreateTitlesTheGridAndHidesLabel11) {
    LayoutFixture f;
    f.layout.SetUpGridTitle();
    EXPECT_EQ(f.window.SlotGrid.RowCells(0),
              (std::vector<std::string>{"Description", "Filename", "Device"}));
    EXPECT_FALSE(f.window.SlotUseCountLabel.Visible());
}

// --- Layout per programmer type ---------------------------------------------------------------

struct TypeCase {
    const char* name;
    std::uint8_t type;
    const char* title;
    bool findButton;
    bool wholeUnitButtons;
    bool countLimit;
    const char* label7;
    bool slotButtons;
    const char* label18;
};

class ProgrammerTypeLayout : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ProgrammerTypeLayout, ShowsTheControlsOfTheType) {
    const TypeCase& c = GetParam();
    LayoutFixture f;
    f.window.SelectedSlotNumberLabel.SetCaption("old");
    f.Configure(c.type);
    auto& w = f.window;
    EXPECT_EQ(w.Window.Caption(), c.title);
    EXPECT_EQ(w.FindNameButton.Visible(), c.findButton);
    for (const ui::Control* control :
         std::vector<const ui::Control*>{&w.EraseUnitButton, &w.LoadUnitButton, &w.CopyUnitButton,
                                         &w.WholeUnitPanel, &w.WholeUnitTitle}) {
        EXPECT_EQ(control->Visible(), c.wholeUnitButtons) << control->Name();
    }
    for (const ui::Control* control : std::vector<const ui::Control*>{
             &w.LimitProgramsCheck, &w.ProgramCountCaption, &w.ProgramCountSpin}) {
        EXPECT_EQ(control->Visible(), c.countLimit) << control->Name();
    }
    EXPECT_EQ(w.ProgramCountCaption.Caption(), c.label7);
    EXPECT_EQ(w.DeleteSlotButton.Visible(), c.slotButtons);
    EXPECT_EQ(w.ReplaceSlotButton.Visible(), c.slotButtons);
    EXPECT_EQ(w.ProfilePanelTitle.Caption(), c.label18);
    EXPECT_EQ(w.SelectedSlotNumberLabel.Caption(), "");
    if (!c.slotButtons) {
        EXPECT_FALSE(w.SelectedDescriptionEdit.Visible());
        EXPECT_FALSE(w.SelectedSlotNumberLabel.Visible());
        EXPECT_TRUE(w.NewSlotButton.Enabled());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, ProgrammerTypeLayout,
    ::testing::Values(TypeCase{"NewHandheld", 0, kHandheldTitle, false, false, true,
                               "Number of Programs", false, "Program Options"},
                      TypeCase{"OldHandheld", 1, kHandheldTitle, false, false, true,
                               "Number of Programs", false, "Program Options"},
                      TypeCase{"EightWay", 2, kHandheldTitle, false, true, true,
                               "Number of Programs/slot", true, "Program Slot Options"},
                      TypeCase{"Portable", 3, kPortableTitle, true, true, false,
                               "Number of Programs", true, "Program Slot Options"}),
    testing::CaseName{});

// Which controls show, for every control whose visibility depends on the type.
std::vector<std::pair<std::string, bool>> TypeDependentVisibility(const ui::MainWindowModel& w) {
    std::vector<std::pair<std::string, bool>> shown;
    for (const ui::Control* control : std::vector<const ui::Control*>{
             &w.LedRepeatSpin, &w.LedRepeatCaption, &w.SelectedDescriptionEdit,
             &w.SelectedSlotNumberLabel, &w.FindNameButton, &w.EraseUnitButton, &w.LoadUnitButton,
             &w.CopyUnitButton, &w.WholeUnitPanel, &w.WholeUnitTitle, &w.LimitProgramsCheck,
             &w.ProgramCountCaption, &w.ProgramCountSpin, &w.DeleteSlotButton, &w.ReplaceSlotButton,
             &w.NewSlotButton}) {
        shown.emplace_back(control->Name(), control->Visible());
    }
    return shown;
}

TEST(MainLayout, AReadOfAnotherTypeLaysOutTheWindowAsForThatTypeAlone) {
    for (std::uint8_t before = 0; before <= 3; ++before) {
        for (std::uint8_t after = 0; after <= 3; ++after) {
            LayoutFixture fresh;
            fresh.Configure(after);
            LayoutFixture switched;
            switched.Configure(before);
            switched.Configure(after);
            EXPECT_EQ(TypeDependentVisibility(switched.window),
                      TypeDependentVisibility(fresh.window))
                << "type " << int(before) << " then " << int(after);
        }
    }
}

struct KFamilyCase {
    const char* name;
    std::uint8_t type;
    bool konOld;
    bool kSections;
    std::int32_t familyItems;
};

class KFamilyOffer : public ::testing::TestWithParam<KFamilyCase> {};

TEST_P(KFamilyOffer, IsAddedOnceWhenTheDatabaseHasKDevices) {
    const KFamilyCase& c = GetParam();
    LayoutFixture f(c.kSections ? testing::kFixtureDevices
                                : "[PIC18F4550]\nFlashSize=32768\n[PIC16F88]\n");
    if (c.konOld) {
        WriteTextFile(f.dir / "setting.ini", "[ProgSettings]\nKonOld=1\n");
    }
    f.Configure(c.type);
    f.Configure(c.type);
    EXPECT_EQ(f.state.OfferPic18KOnType1, c.konOld);
    EXPECT_EQ(f.window.FamilyGroup.Count(), c.familyItems);
    if (c.familyItems == 4) {
        EXPECT_EQ(f.window.FamilyGroup.Items()[3], "PIC18 K ");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, KFamilyOffer,
    ::testing::Values(KFamilyCase{"NewHandheld", 0, false, true, 4},
                      KFamilyCase{"OldHandheldWithoutKonOld", 1, false, true, 3},
                      KFamilyCase{"OldHandheldWithKonOld", 1, true, true, 4},
                      KFamilyCase{"EightWay", 2, false, true, 4},
                      KFamilyCase{"Portable", 3, false, true, 4},
                      KFamilyCase{"PortableWithoutKDevices", 3, false, false, 3}),
    testing::CaseName{});

TEST(MainLayout, OldHandheldDropsTheKFamilyAfterLeavingIt) {
    LayoutFixture f;
    f.Configure(3);
    f.SelectFamily(3);
    ASSERT_EQ(f.data.DeviceName, "PIC18F45K22");

    std::vector<std::pair<std::int32_t, std::int32_t>> seen;  // (items, selection)
    f.window.FamilyGroup.Subscribe(
        [&] { seen.emplace_back(f.window.FamilyGroup.Count(), f.window.FamilyGroup.ItemIndex()); });
    f.Configure(1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(4, 0));
    EXPECT_EQ(f.window.FamilyGroup.Count(), 3);
    EXPECT_EQ(f.window.FamilyGroup.ItemIndex(), 0);
    EXPECT_EQ(f.data.Family, PicFamily::Pic18F);
    EXPECT_EQ(f.data.DeviceName, "PIC18F2550");
    EXPECT_EQ(f.window.DeviceCombo.Items(), (std::vector<std::string>{"PIC18F2550", "PIC18F4550"}));
}

TEST(MainLayout, OldHandheldDropsAnUnselectedKFamilyWithoutReselecting) {
    LayoutFixture f;
    f.Configure(0);
    f.Choose(1, "PIC16F88");
    f.Configure(1);
    EXPECT_EQ(f.window.FamilyGroup.Count(), 3);
    EXPECT_EQ(f.window.FamilyGroup.ItemIndex(), 1);
    EXPECT_EQ(f.data.DeviceName, "PIC16F88");
}

TEST(MainLayout, MissingDatabaseIsAnErrorWhereItIsNeeded) {
    LayoutFixture f("");
    try {
        f.Configure(3);
        FAIL() << "no exception";
    } catch (const ProgrammerError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Error Opening Device File - " + f.state.ProgramFolder.string() + "DEVICES.INI");
    }
    EXPECT_NO_THROW(f.Configure(1));
}

TEST(MainLayout, DatabaseNameMayBeLowerCase) {
    LayoutFixture f("");
    WriteTextFile(f.dir / "devices.ini", "[PIC18F45K22]\n");
    EXPECT_NO_THROW(f.Configure(0));
    EXPECT_EQ(f.window.FamilyGroup.Count(), 4);
}

// --- First display ----------------------------------------------------------------------------

struct ShowCase {
    const char* name;
    std::uint8_t type;
    const char* title;
    bool errorRepeat;  // LedRepeatSpin and LedRepeatCaption shown (the eight-way programmer leaves
                       // them)
    bool findButton;
    bool wholeUnitButtons;
};

class FirstDisplay : public ::testing::TestWithParam<ShowCase> {};

TEST_P(FirstDisplay, LaysOutTheWindowAroundTheSettings) {
    const ShowCase& c = GetParam();
    LayoutFixture f;
    f.Configure(c.type);
    f.state.BatchNew = true;
    f.state.AppVersionHandheld.clear();
    f.state.AppVersionPortable.clear();
    f.window.SelectedSlotNumberLabel.SetCaption("x");
    f.window.LimitProgramsCheck.SetChecked(false);
    f.window.LedRepeatSpin.Hide();
    f.window.LedRepeatCaption.Hide();

    bool loaded = false;
    f.layout.ShowAfterRead([&] {
        // The settings load after the first step and before the title.
        EXPECT_FALSE(f.window.PrinterPortButton.Visible());
        EXPECT_FALSE(f.window.ProgramCountSpin.Enabled());
        f.state.AppVersionHandheld = "5.1.0";
        f.state.AppVersionPortable = "6.2.0";
        loaded = true;
    });
    ASSERT_TRUE(loaded);
    auto& w = f.window;
    EXPECT_EQ(w.Window.Caption(), c.title);
    EXPECT_FALSE(w.BulkEraseCheck.Visible());
    EXPECT_EQ(w.BulkEraseNote1Label.Caption(), "");
    EXPECT_EQ(w.BulkEraseNote2Label.Caption(), "");
    EXPECT_TRUE(w.Vdd3V3Check.Visible());
    EXPECT_EQ(w.LedRepeatSpin.Visible(), c.errorRepeat);
    EXPECT_EQ(w.LedRepeatCaption.Visible(), c.errorRepeat);
    EXPECT_EQ(w.FindNameButton.Visible(), c.findButton);
    EXPECT_EQ(w.EraseUnitButton.Visible(), c.wholeUnitButtons);
    EXPECT_EQ(w.WholeUnitPanel.Visible(), c.wholeUnitButtons);
    EXPECT_EQ(w.SelectedSlotNumberLabel.Caption(), "");
    EXPECT_FALSE(f.state.BatchNew);
}

INSTANTIATE_TEST_SUITE_P(
    Types, FirstDisplay,
    ::testing::Values(ShowCase{"NewHandheld", 0, kHandheldTitle, true, false, false},
                      ShowCase{"EightWay", 2, kHandheldTitle, false, false, true},
                      ShowCase{"Portable", 3, kPortableTitle, false, true, true}),
    testing::CaseName{});

TEST(MainLayout, FirstDisplayShowsTheSupplyBoxOnlyForPic18f) {
    LayoutFixture f;
    f.Configure(0);
    f.SelectFamily(1);
    ASSERT_FALSE(f.window.Vdd3V3Check.Visible());
    f.layout.ShowAfterRead({});
    EXPECT_FALSE(f.window.Vdd3V3Check.Visible());
}

TEST(MainLayout, LimitProgramsEnablesTheCount) {
    LayoutFixture f;
    f.window.LimitProgramsCheck.Show();
    f.window.LimitProgramsCheck.Click();
    EXPECT_TRUE(f.window.ProgramCountCaption.Enabled());
    EXPECT_TRUE(f.window.ProgramCountSpin.Enabled());
    f.window.LimitProgramsCheck.Click();
    EXPECT_FALSE(f.window.ProgramCountCaption.Enabled());
    EXPECT_FALSE(f.window.ProgramCountSpin.Enabled());
}

// --- Service keys and controls ----------------------------------------------------------------

struct KeyCase {
    const char* name;
    int key;
    std::vector<std::string> shown;
};

class ServiceKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ServiceKey, RevealsItsControlsOnly) {
    const KeyCase& c = GetParam();
    LayoutFixture f;
    auto& w = f.window;
    const std::vector<ui::Control*> hidden{
        &w.ForceUpdateButton, &w.HalfDelaySpin,    &w.PageDelaySpin,  &w.SpeedCaption,
        &w.PageDelayCaption,  &w.HalfDelayCaption, &w.LinkSpeedCombo, &w.CopyUnitButton,
        &w.LoadUnitButton,    &w.EraseUnitButton,  &w.LoadLotsButton, &w.LedRepeatSpin};
    for (ui::Control* control : hidden) {
        control->Hide();
    }
    w.LedRepeatSpin.SetValue(3);
    f.layout.ServiceKey(c.key);
    std::vector<std::string> shown;
    for (const ui::Control* control : hidden) {
        if (control->Visible()) {
            shown.push_back(control->Name());
        }
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(w.LedRepeatSpin.Value(), c.key == 5 ? 10 : 3);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ServiceKey,
    ::testing::Values(KeyCase{"F1ForceUpdate", 1, {"ForceUpdateButton"}},
                      KeyCase{"F2LinkTuning",
                              2,
                              {"HalfDelaySpin", "PageDelaySpin", "SpeedCaption", "PageDelayCaption",
                               "HalfDelayCaption", "LinkSpeedCombo"}},
                      KeyCase{"F3CopyAndLoadUnit", 3, {"CopyUnitButton", "LoadUnitButton"}},
                      KeyCase{"F4EraseUnit", 4, {"EraseUnitButton"}},
                      KeyCase{"F5LoadLots", 5, {"LoadLotsButton", "LedRepeatSpin"}},
                      KeyCase{"OtherNumbersNothing", 6, {}}),
    testing::CaseName{});

TEST(MainLayout, ForceUpdateButtonTogglesTheLinkAndItsCaption) {
    LayoutFixture f;
    f.layout.ServiceKey(1);
    f.window.ForceUpdateButton.Click();
    EXPECT_TRUE(f.link.ForceUpdate);
    EXPECT_EQ(f.window.ForceUpdateButton.Caption(), "Force Update On");
    f.window.ForceUpdateButton.Click();
    EXPECT_FALSE(f.link.ForceUpdate);
    EXPECT_EQ(f.window.ForceUpdateButton.Caption(), "Force Update Off");
}

struct SpeedCase {
    const char* name;
    std::int32_t item;
    std::int32_t divisor;
};

class LoaderSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(LoaderSpeed, AUsersChoiceSetsTheClockDivisor) {
    const SpeedCase& c = GetParam();
    LayoutFixture f;
    f.link.ClockDivisor = 1;
    f.window.LinkSpeedCombo.UserSelect(c.item);
    EXPECT_EQ(f.link.ClockDivisor, c.divisor);
}

INSTANTIATE_TEST_SUITE_P(Items, LoaderSpeed,
                         ::testing::Values(SpeedCase{"Fastest", 0, 5}, SpeedCase{"Fast", 1, 23},
                                           SpeedCase{"MediumFast", 2, 47},
                                           SpeedCase{"Medium", 3, 99},
                                           SpeedCase{"MediumSlow", 4, 250},
                                           SpeedCase{"VerySlow", 6, 250},
                                           SpeedCase{"Slowest", 7, 250}),
                         testing::CaseName{});

TEST(MainLayout, ASpeedSetByCodeOnlyMovesTheSelection) {
    LayoutFixture f;
    f.window.LinkSpeedCombo.SetItemIndex(0);
    EXPECT_EQ(f.window.LinkSpeedCombo.ItemIndex(), 0);
    EXPECT_EQ(f.link.ClockDivisor, 23);
}

TEST(MainLayout, DelaysGoToTheLinkAlsoWhenSetByCode) {
    LayoutFixture f;
    f.window.PageDelaySpin.SetValue(100);
    f.window.HalfDelaySpin.SetValue(7);
    EXPECT_EQ(f.link.PageDelay, 100);
    EXPECT_EQ(f.link.HalfPageDelay, 7);
}

// --- HEX file choice --------------------------------------------------------------------------

TEST(MainLayout, BrowseTakesTheFileAndRemembersItsFolder) {
    LayoutFixture f;
    f.state.HexFolder = "/start/";
    f.prompter.answers = {"/work/hex/blink.hex", "/other/led.HEX"};
    f.window.BrowseHexButton.Click();
    EXPECT_EQ(f.data.HexFileName, "/work/hex/blink.hex");
    EXPECT_EQ(f.state.HexFolder, std::filesystem::path("/work/hex/"));
    EXPECT_EQ(f.window.HexFileEdit.Text(), "blink.hex");

    f.window.BrowseHexButton.Click();
    EXPECT_EQ(f.data.HexFileName, "/other/led.HEX");
    EXPECT_EQ(f.window.HexFileEdit.Text(), "led.HEX");

    ASSERT_EQ(f.prompter.requests.size(), 2U);
    EXPECT_EQ(f.prompter.requests[0].filter, "Hex|*.hex|All Files|*.*");
    EXPECT_EQ(f.prompter.requests[0].initialFolder, "/start/");
    EXPECT_EQ(f.prompter.requests[1].initialFolder, "/work/hex/");
}

TEST(MainLayout, CancelledBrowseChangesNothing) {
    LayoutFixture f;
    f.state.HexFolder = "/start/";
    f.data.HexFileName = "/start/a.hex";
    f.window.HexFileEdit.SetText("a.hex");
    f.prompter.answers = {std::nullopt};
    f.window.BrowseHexButton.Click();
    EXPECT_EQ(f.data.HexFileName, "/start/a.hex");
    EXPECT_EQ(f.state.HexFolder, std::filesystem::path("/start/"));
    EXPECT_EQ(f.window.HexFileEdit.Text(), "a.hex");
}

TEST(MainLayout, TypedFileNameJoinsTheHexFolder) {
    LayoutFixture f;
    f.state.HexFolder = "/work/hex/";
    f.window.HexFileEdit.SetText("motor.hex");
    EXPECT_EQ(f.data.HexFileName, "/work/hex/motor.hex");

    f.state.HexFolder = "/elsewhere";
    f.window.HexFileEdit.OnEnter();
    EXPECT_EQ(f.data.HexFileName, "/elsewhere/motor.hex");
}

// Entering or emptying the file box without a name leaves no file chosen, not the folder
// (which the settings file would keep and a later upload try to open).
TEST(MainLayout, AnEmptyFileBoxNamesNoFile) {
    LayoutFixture f;
    f.state.HexFolder = "/work/hex/";
    f.window.HexFileEdit.OnEnter();
    EXPECT_EQ(f.data.HexFileName, "");
    f.window.HexFileEdit.SetText("motor.hex");
    f.window.HexFileEdit.SetText("");
    EXPECT_EQ(f.data.HexFileName, "");
}

}  // namespace
}  // namespace velto
