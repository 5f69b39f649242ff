/*
 * Tests MainLayout, which arranges the main window for each programmer type, fills the family list
 * from the device database, lays out the first display, handles service keys and the speed and
 * delay controls, and takes the HEX file from a dialog or a typed name. LayoutFixture builds a
 * simulated bridge, a virtual clock and a scripted FileChoicePrompter into a TReadProg link and a
 * MainLayout over SelectionFixture's window, state and data. Tests drive the layout through
 * Configure, FormCreate, FormShow, ServiceKey or control events, then read captions, visibility
 * and the link's fields.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DeviceFixture.h"
#include "build/MainLayout.h"
#include "link/Clock.h"
#include "link/ReadProgrammer.h"
#include "sim/SimBridge.h"

namespace velto {
namespace {

using testing::SelectionFixture;
using testing::WriteTextFile;

// Answers file-open requests from a script and records what each asked for; any message box
// fails the test.
class FileChoicePrompter : public Prompter {
  public:
    // Kept per file-open call so tests can check which filter and starting folder a browse used.
    struct Request {
        std::string filter;
        std::string initialFolder;
    };

    // Only file-open dialogs are expected in these tests; any message box is a failure.
    MsgResult Ask(MsgKind, const std::string&, const std::string& text, MsgButtons,
                  MsgResult) override {
        ADD_FAILURE() << "unexpected box: " << text;
        return MsgResult::Ok;
    }
    // Answers are consumed in order; a nullopt answer stands for a cancelled dialog, and running
    // out of answers fails the test.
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

// Version strings are set so the window titles checked below carry a version.
struct LayoutFixture : SelectionFixture {
    explicit LayoutFixture(const std::string& devices = testing::kFixtureDevices)
        : SelectionFixture(devices) {
        state.AppVersionHandheld = "5.1.0";
        state.AppVersionPortable = "6.2.0";
    }

    // The link's geometry is set before the layout is configured, so the link and the window agree
    // on the type.
    void Configure(std::uint8_t type) {
        link.Geometry.ProgrammerType = type;
        layout.ConfigureForProgrammerType(type);
    }

    // Members are built in declaration order, so bridge, clock and prompter exist before the link
    // is built from them, and the link exists before the layout.
    sim::SimBridge bridge{sim::MakeState(3, 0xC1)};
    VirtualClock clock;
    FileChoicePrompter prompter;
    TReadProg link{bridge, clock, prompter};
    MainLayout layout{window, state, data, link, prompter};
};

constexpr const char* kHandheldTitle = "Velto USB Handheld Programmer Loader v5.1.0";
constexpr const char* kPortableTitle = "Velto USB Portable Programmer Loader v6.2.0";

// FormCreate writes the grid's header row and hides Label11.
TEST(MainLayout, FormCreateTitlesTheGridAndHidesLabel11) {
    LayoutFixture f;
    f.layout.FormCreate();
    EXPECT_EQ(f.window.StringGrid1.RowCells(0),
              (std::vector<std::string>{"Description", "Filename", "Device"}));
    EXPECT_FALSE(f.window.Label11.Visible());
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
    // Pre-set so the check below shows that configuring clears Label16.
    f.window.Label16.SetCaption("old");
    f.Configure(c.type);
    auto& w = f.window;
    EXPECT_EQ(w.Window.Caption(), c.title);
    EXPECT_EQ(w.FindButton.Visible(), c.findButton);
    for (const ui::Control* control : std::vector<const ui::Control*>{
             &w.EraseButton, &w.LoadButton, &w.CopyButton, &w.Panel1, &w.Label17}) {
        EXPECT_EQ(control->Visible(), c.wholeUnitButtons) << control->Name();
    }
    for (const ui::Control* control :
         std::vector<const ui::Control*>{&w.limitPrograms, &w.Label7, &w.ProgCount}) {
        EXPECT_EQ(control->Visible(), c.countLimit) << control->Name();
    }
    EXPECT_EQ(w.Label7.Caption(), c.label7);
    EXPECT_EQ(w.DeleteProgramButton.Visible(), c.slotButtons);
    EXPECT_EQ(w.editButton.Visible(), c.slotButtons);
    EXPECT_EQ(w.Label18.Caption(), c.label18);
    EXPECT_EQ(w.Label16.Caption(), "");
    // Types without slot buttons also hide the second caption and Label16 and keep New enabled.
    if (!c.slotButtons) {
        EXPECT_FALSE(w.ProgCaption2.Visible());
        EXPECT_FALSE(w.Label16.Visible());
        EXPECT_TRUE(w.NewButton.Enabled());
    }
}

// Types 0 and 1 are handhelds. Type 2, the eight-way, adds the whole-unit buttons and per-slot
// captions. Type 3, the portable, also shows Find, hides the count limit and gets its own title.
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

struct KFamilyCase {
    const char* name;
    std::uint8_t type;
    bool konOld;
    bool kSections;
    // 4 when the K family is added after the three standard families, 3 otherwise.
    std::int32_t familyItems;
};

class KFamilyOffer : public ::testing::TestWithParam<KFamilyCase> {};

// A database without K sections (the inline text) gives no K family. Type 1 offers it only with
// KonOld=1 in setting.ini, and configuring twice must not add it a second time.
TEST_P(KFamilyOffer, IsAddedOnceWhenTheDatabaseHasKDevices) {
    const KFamilyCase& c = GetParam();
    LayoutFixture f(c.kSections ? testing::kFixtureDevices
                                : "[PIC18F4550]\nFlashSize=32768\n[PIC16F88]\n");
    if (c.konOld) {
        WriteTextFile(f.dir / "setting.ini", "[ProgSettings]\nKonOld=1\n");
    }
    f.Configure(c.type);
    f.Configure(c.type);
    EXPECT_EQ(f.state.KonOld, c.konOld);
    EXPECT_EQ(f.window.family.Count(), c.familyItems);
    if (c.familyItems == 4) {
        // The item text has a trailing space, and it is compared exactly.
        EXPECT_EQ(f.window.family.Items()[3], "PIC18 K ");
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
    // Family 3 is the K family added when type 3 is configured.
    f.SelectFamily(3);
    ASSERT_EQ(f.data.DeviceName, "PIC18F45K22");

    std::vector<std::pair<std::int32_t, std::int32_t>> seen;  // (items, selection)
    f.window.family.Subscribe(
        [&] { seen.emplace_back(f.window.family.Count(), f.window.family.ItemIndex()); });
    // Type 1 without KonOld drops the K family. The first change notice already shows four items
    // with item 0 selected, so the selection moves to the first family before the item is removed,
    // and the device list is refilled with that family's devices.
    f.Configure(1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(4, 0));
    EXPECT_EQ(f.window.family.Count(), 3);
    EXPECT_EQ(f.window.family.ItemIndex(), 0);
    EXPECT_EQ(f.data.FamilyType, 0);
    EXPECT_EQ(f.data.DeviceName, "PIC18F2550");
    EXPECT_EQ(f.window.deviceList.Items(), (std::vector<std::string>{"PIC18F2550", "PIC18F4550"}));
}

// When the K family is not selected, dropping it keeps the chosen family and device.
TEST(MainLayout, OldHandheldDropsAnUnselectedKFamilyWithoutReselecting) {
    LayoutFixture f;
    f.Configure(0);
    f.Choose(1, "PIC16F88");
    f.Configure(1);
    EXPECT_EQ(f.window.family.Count(), 3);
    EXPECT_EQ(f.window.family.ItemIndex(), 1);
    EXPECT_EQ(f.data.DeviceName, "PIC16F88");
}

// With no database, type 3 throws an error naming ProgramFolder plus DEVICES.INI, while type 1
// configures without it.
TEST(MainLayout, MissingDatabaseIsAnErrorWhereItIsNeeded) {
    LayoutFixture f("");
    try {
        f.Configure(3);
        FAIL() << "no exception";
    } catch (const ReadProgrammer::EISPException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Error Opening Device File - " + f.state.ProgramFolder.string() + "DEVICES.INI");
    }
    EXPECT_NO_THROW(f.Configure(1));
}

// The lower-case file name is found, and its one K section is enough to add the fourth family.
TEST(MainLayout, DatabaseNameMayBeLowerCase) {
    LayoutFixture f("");
    WriteTextFile(f.dir / "devices.ini", "[PIC18F45K22]\n");
    EXPECT_NO_THROW(f.Configure(0));
    EXPECT_EQ(f.window.family.Count(), 4);
}

// --- First display ----------------------------------------------------------------------------

struct ShowCase {
    const char* name;
    std::uint8_t type;
    const char* title;
    // The eight-way hides these, so for it the test checks that they stay hidden after being
    // hidden beforehand.
    bool errorRepeat;  // SpinEdit1 and Label6 shown (the eight-way programmer leaves them)
    bool findButton;
    bool wholeUnitButtons;
};

class FirstDisplay : public ::testing::TestWithParam<ShowCase> {};

TEST_P(FirstDisplay, LaysOutTheWindowAroundTheSettings) {
    const ShowCase& c = GetParam();
    LayoutFixture f;
    f.Configure(c.type);
    // Everything set here is state that FormShow is expected to reset or lay out again.
    f.state.BatchNew = true;
    f.state.AppVersionHandheld.clear();
    f.state.AppVersionPortable.clear();
    f.window.Label16.SetCaption("x");
    f.window.limitPrograms.SetChecked(false);
    f.window.SpinEdit1.Hide();
    f.window.Label6.Hide();

    bool loaded = false;
    // The callback stands in for the settings load. Versions are cleared before the call and
    // restored inside it, so a title carrying versions proves the title is set after the load.
    f.layout.FormShow([&] {
        // The settings load after the first step and before the title.
        EXPECT_FALSE(f.window.PortButton.Visible());
        EXPECT_FALSE(f.window.ProgCount.Enabled());
        f.state.AppVersionHandheld = "5.1.0";
        f.state.AppVersionPortable = "6.2.0";
        loaded = true;
    });
    ASSERT_TRUE(loaded);
    auto& w = f.window;
    EXPECT_EQ(w.Window.Caption(), c.title);
    EXPECT_FALSE(w.BulkErase.Visible());
    EXPECT_EQ(w.Label3.Caption(), "");
    EXPECT_EQ(w.Label4.Caption(), "");
    EXPECT_TRUE(w.VDD_Voltage.Visible());
    EXPECT_EQ(w.SpinEdit1.Visible(), c.errorRepeat);
    EXPECT_EQ(w.Label6.Visible(), c.errorRepeat);
    EXPECT_EQ(w.FindButton.Visible(), c.findButton);
    EXPECT_EQ(w.EraseButton.Visible(), c.wholeUnitButtons);
    EXPECT_EQ(w.Panel1.Visible(), c.wholeUnitButtons);
    EXPECT_EQ(w.Label16.Caption(), "");
    // FormShow also clears the batch flag.
    EXPECT_FALSE(f.state.BatchNew);
}

INSTANTIATE_TEST_SUITE_P(
    Types, FirstDisplay,
    ::testing::Values(ShowCase{"NewHandheld", 0, kHandheldTitle, true, false, false},
                      ShowCase{"EightWay", 2, kHandheldTitle, false, false, true},
                      ShowCase{"Portable", 3, kPortableTitle, false, true, true}),
    testing::CaseName{});

// With family 1 selected the supply box is already hidden, and FormShow keeps it hidden.
TEST(MainLayout, FirstDisplayShowsTheSupplyBoxOnlyForPic18f) {
    LayoutFixture f;
    f.Configure(0);
    f.SelectFamily(1);
    ASSERT_FALSE(f.window.VDD_Voltage.Visible());
    f.layout.FormShow({});
    EXPECT_FALSE(f.window.VDD_Voltage.Visible());
}

// Each click toggles whether the count and its label are enabled.
TEST(MainLayout, LimitProgramsEnablesTheCount) {
    LayoutFixture f;
    f.window.limitPrograms.Show();
    f.window.limitPrograms.Click();
    EXPECT_TRUE(f.window.Label7.Enabled());
    EXPECT_TRUE(f.window.ProgCount.Enabled());
    f.window.limitPrograms.Click();
    EXPECT_FALSE(f.window.Label7.Enabled());
    EXPECT_FALSE(f.window.ProgCount.Enabled());
}

// --- Service keys and controls ----------------------------------------------------------------

struct KeyCase {
    const char* name;
    int key;
    std::vector<std::string> shown;
};

class ServiceKey : public ::testing::TestWithParam<KeyCase> {};

// All service controls start hidden, so only those a key reveals count as shown.
TEST_P(ServiceKey, RevealsItsControlsOnly) {
    const KeyCase& c = GetParam();
    LayoutFixture f;
    auto& w = f.window;
    const std::vector<ui::Control*> hidden{
        &w.Button4,   &w.HalfDelay,  &w.DataFlashDel, &w.Label8,      &w.Label14, &w.Label15,
        &w.ComboBox1, &w.CopyButton, &w.LoadButton,   &w.EraseButton, &w.Button5, &w.SpinEdit1};
    for (ui::Control* control : hidden) {
        control->Hide();
    }
    w.SpinEdit1.SetValue(3);
    f.layout.ServiceKey(c.key);
    std::vector<std::string> shown;
    for (const ui::Control* control : hidden) {
        if (control->Visible()) {
            shown.push_back(control->Name());
        }
    }
    EXPECT_EQ(shown, c.shown);
    // Key 5 also sets the error-repeat count to 10; every other key leaves it at 3.
    EXPECT_EQ(w.SpinEdit1.Value(), c.key == 5 ? 10 : 3);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ServiceKey,
    ::testing::Values(
        KeyCase{"F1ForceUpdate", 1, {"Button4"}},
        KeyCase{"F2LinkTuning",
                2,
                {"HalfDelay", "DataFlashDel", "Label8", "Label14", "Label15", "ComboBox1"}},
        KeyCase{"F3CopyAndLoadUnit", 3, {"CopyButton", "LoadButton"}},
        KeyCase{"F4EraseUnit", 4, {"EraseButton"}},
        KeyCase{"F5LoadLots", 5, {"Button5", "SpinEdit1"}}, KeyCase{"OtherNumbersNothing", 6, {}}),
    testing::CaseName{});

// Each click flips the link's flag and sets the caption to match.
TEST(MainLayout, ForceUpdateButtonTogglesTheLinkAndItsCaption) {
    LayoutFixture f;
    f.layout.ServiceKey(1);
    f.window.Button4.Click();
    EXPECT_TRUE(f.link.ForceUpdate);
    EXPECT_EQ(f.window.Button4.Caption(), "Force Update On");
    f.window.Button4.Click();
    EXPECT_FALSE(f.link.ForceUpdate);
    EXPECT_EQ(f.window.Button4.Caption(), "Force Update Off");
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
    // Reset first so each case shows the divisor its item sets.
    f.link.ClockDivisor = 1;
    f.window.ComboBox1.UserSelect(c.item);
    EXPECT_EQ(f.link.ClockDivisor, c.divisor);
}

// Items 0 to 3 give 5, 23, 47 and 99; items 4, 6 and 7 all give 250.
INSTANTIATE_TEST_SUITE_P(Items, LoaderSpeed,
                         ::testing::Values(SpeedCase{"Fastest", 0, 5}, SpeedCase{"Fast", 1, 23},
                                           SpeedCase{"MediumFast", 2, 47},
                                           SpeedCase{"Medium", 3, 99},
                                           SpeedCase{"MediumSlow", 4, 250},
                                           SpeedCase{"VerySlow", 6, 250},
                                           SpeedCase{"Slowest", 7, 250}),
                         testing::CaseName{});

// A selection made by code leaves the divisor at 23, the value it already held.
TEST(MainLayout, ASpeedSetByCodeOnlyMovesTheSelection) {
    LayoutFixture f;
    f.window.ComboBox1.SetItemIndex(0);
    EXPECT_EQ(f.window.ComboBox1.ItemIndex(), 0);
    EXPECT_EQ(f.link.ClockDivisor, 23);
}

// Unlike the speed, delays reach the link even when set by code.
TEST(MainLayout, DelaysGoToTheLinkAlsoWhenSetByCode) {
    LayoutFixture f;
    f.window.DataFlashDel.SetValue(100);
    f.window.HalfDelay.SetValue(7);
    EXPECT_EQ(f.link.PageDelay, 100);
    EXPECT_EQ(f.link.HalfDelay, 7);
}

// --- HEX file choice --------------------------------------------------------------------------

TEST(MainLayout, BrowseTakesTheFileAndRemembersItsFolder) {
    LayoutFixture f;
    f.state.HexFolder = "/start/";
    f.prompter.answers = {"/work/hex/blink.hex", "/other/led.HEX"};
    f.window.Button1.Click();
    EXPECT_EQ(f.data.HexFileName, "/work/hex/blink.hex");
    EXPECT_EQ(f.state.HexFolder, std::filesystem::path("/work/hex/"));
    EXPECT_EQ(f.window.Edit1.Text(), "blink.hex");

    f.window.Button1.Click();
    EXPECT_EQ(f.data.HexFileName, "/other/led.HEX");
    EXPECT_EQ(f.window.Edit1.Text(), "led.HEX");

    ASSERT_EQ(f.prompter.requests.size(), 2U);
    EXPECT_EQ(f.prompter.requests[0].filter, "Hex|*.hex|All Files|*.*");
    EXPECT_EQ(f.prompter.requests[0].initialFolder, "/start/");
    EXPECT_EQ(f.prompter.requests[1].initialFolder, "/work/hex/");
}

// A nullopt answer is a cancelled dialog.
TEST(MainLayout, CancelledBrowseChangesNothing) {
    LayoutFixture f;
    f.state.HexFolder = "/start/";
    f.data.HexFileName = "/start/a.hex";
    f.window.Edit1.SetText("a.hex");
    f.prompter.answers = {std::nullopt};
    f.window.Button1.Click();
    EXPECT_EQ(f.data.HexFileName, "/start/a.hex");
    EXPECT_EQ(f.state.HexFolder, std::filesystem::path("/start/"));
    EXPECT_EQ(f.window.Edit1.Text(), "a.hex");
}

// A typed name is joined to HexFolder on every text change and again on enter. A folder without a
// trailing separator still gets one, so "/elsewhere" gives "/elsewhere/motor.hex".
TEST(MainLayout, TypedFileNameJoinsTheHexFolder) {
    LayoutFixture f;
    f.state.HexFolder = "/work/hex/";
    f.window.Edit1.SetText("motor.hex");
    EXPECT_EQ(f.data.HexFileName, "/work/hex/motor.hex");

    f.state.HexFolder = "/elsewhere";
    f.window.Edit1.OnEnter();
    EXPECT_EQ(f.data.HexFileName, "/elsewhere/motor.hex");
}

// Entering or emptying the file box without a name leaves no file chosen, not the folder
// (which the settings file would keep and a later upload try to open).
TEST(MainLayout, AnEmptyFileBoxNamesNoFile) {
    LayoutFixture f;
    f.state.HexFolder = "/work/hex/";
    f.window.Edit1.OnEnter();
    EXPECT_EQ(f.data.HexFileName, "");
    f.window.Edit1.SetText("motor.hex");
    f.window.Edit1.SetText("");
    EXPECT_EQ(f.data.HexFileName, "");
}

}  // namespace
}  // namespace velto
