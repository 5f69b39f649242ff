#include "window/ProfileCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "window/SettingsFixture.h"

namespace velto {
namespace {

using testing::ModelFixture;
using testing::ReadTextFile;
using testing::WriteTextFile;

// Remembers what the file dialogs were asked with.
class DialogPrompter : public testing::ScriptedPrompter {
  public:
    std::optional<std::string> OpenFile(const std::string& title, const std::string& filter,
                                        const std::string& initialFolder) override {
        filters.push_back(filter);
        folders.push_back(initialFolder);
        return ScriptedPrompter::OpenFile(title, filter, initialFolder);
    }
    std::optional<std::string> SaveFile(const std::string& title, const std::string& filter,
                                        const std::string& defaultExtension,
                                        const std::string& initialFolder) override {
        filters.push_back(filter);
        folders.push_back(initialFolder);
        return ScriptedPrompter::SaveFile(title, filter, defaultExtension, initialFolder);
    }
    std::vector<std::string> filters;
    std::vector<std::string> folders;
};

class ProfileTest : public ::testing::Test, public ModelFixture {
  protected:
    ProfileTest() { fake.calls.clear(); }

    ProfileCommands& Profiles() { return profiles; }
    std::filesystem::path Profile(const std::string& text) {
        WriteTextFile(dir / "p.prj", text);
        return dir / "p.prj";
    }
    // A window whose values all differ from the defaults.
    void SetUpSlot() {
        window.FamilyGroup.SetItemIndex(1);
        window.DeviceCombo.SetItemIndex(3);
        window.DeviceCombo.OnChange();
        data.HexFileName = (dir / "hex/slot.hex").string();
        window.LimitProgramsCheck.SetChecked(true);
        window.MatchDeviceIdCheck.SetChecked(true);
        window.VerifyConfigCheck.SetChecked(true);
        window.ProgramUserIdCheck.SetChecked(true);
        window.ProgramCountSpin.SetValue(321);
        window.LinkSpeedCombo.SetItemIndex(3);
        window.PageDelaySpin.SetValue(60);
        window.HalfDelaySpin.SetValue(25);
        window.LedRepeatSpin.SetValue(9);
        window.PreserveDataCheck.SetChecked(true);
        window.PreserveBootCheck.SetChecked(true);
        window.DescriptionEdit.SetText("Widget board rev B");
        window.Vdd3V3Check.SetChecked(true);
        window.MaskUnusedFusesCheck.SetChecked(true);
        window.ProgramOpsGroup.SetItemIndex(ui::kProgramCodeOnly);
        window.ProgModeGroup.SetItemIndex(ui::kLowVoltage);
    }

    DialogPrompter dialogs;
    ProfileCommands profiles{window, state, data, dialogs};
};

TEST_F(ProfileTest, SaveWritesEveryKeyInOrder) {
    SetUpSlot();
    Profiles().SaveProfileTo(dir / "slot.prj");
    EXPECT_EQ(ReadTextFile(dir / "slot.prj"),
              "[Progprofile]\nPICFamily=1\nDevice=3\nFlashFile=" + data.HexFileName +
                  "\nLimitPrograms=1\nMatchDeviceID=1\nVerifyConfig=1\nprogUserId=1\n"
                  "ProgCount=321\nSPE=3\nDEL=60\nDEL2=25\nREPEAT=9\nDataSave=1\nBootSave=1\n"
                  "Description=Widget board rev B\nVDDVoltage=1\nUnusedFuses=1\nProgramOps=2\n"
                  "ProgramMode=0\n");
}

TEST_F(ProfileTest, ASavedProfileLoadsBackToTheSameWindow) {
    SetUpSlot();
    Profiles().SaveProfileTo(dir / "slot.prj");

    ModelFixture next;
    ProfileCommands nextProfiles(next.window, next.state, next.data, next.prompter);
    nextProfiles.LoadProfileFrom(dir / "slot.prj");
    const ui::MainWindowModel& w = next.window;
    EXPECT_EQ(w.FamilyGroup.ItemIndex(), 1);
    EXPECT_EQ(w.DeviceCombo.Text(), "PIC16LF88");
    EXPECT_EQ(next.data.HexFileName, data.HexFileName);
    EXPECT_EQ(next.state.HexFolder, dir / "hex/");
    EXPECT_EQ(w.HexFileEdit.Text(), "slot.hex");
    EXPECT_TRUE(w.LimitProgramsCheck.Checked());
    EXPECT_TRUE(w.MatchDeviceIdCheck.Checked());
    EXPECT_TRUE(w.VerifyConfigCheck.Checked());
    EXPECT_TRUE(w.ProgramUserIdCheck.Checked());
    EXPECT_EQ(w.ProgramCountSpin.Value(), 321);
    EXPECT_EQ(w.LinkSpeedCombo.ItemIndex(), 3);
    EXPECT_EQ(w.PageDelaySpin.Value(), 60);
    EXPECT_EQ(w.HalfDelaySpin.Value(), 25);
    EXPECT_EQ(w.LedRepeatSpin.Value(), 9);
    EXPECT_TRUE(w.PreserveDataCheck.Checked());
    EXPECT_TRUE(w.PreserveBootCheck.Checked());
    EXPECT_EQ(w.DescriptionEdit.Text(), "Widget board rev B");
    EXPECT_TRUE(w.Vdd3V3Check.Checked());
    EXPECT_TRUE(w.MaskUnusedFusesCheck.Checked());
    EXPECT_EQ(w.ProgramOpsGroup.ItemIndex(), ui::kProgramCodeOnly);
    EXPECT_EQ(w.ProgModeGroup.ItemIndex(), ui::kLowVoltage);
    EXPECT_EQ(next.fake.calls.back(), "Vdd3V3Check")
        << "the supply handler runs once more at the end";
    EXPECT_EQ(std::count(next.fake.calls.begin(), next.fake.calls.end(), "LinkSpeedCombo"), 0);
}

TEST_F(ProfileTest, DisabledOptionsAreSwitchedOffBeforeSaving) {
    window.ProgramUserIdCheck.SetChecked(true);
    window.ProgramUserIdCheck.SetEnabled(false);
    window.PreserveDataCheck.SetChecked(true);
    window.PreserveDataCheck.SetEnabled(false);
    window.VerifyConfigCheck.SetChecked(true);  // enabled: kept
    fake.calls.clear();
    Profiles().SaveProfileTo(dir / "slot.prj");
    EXPECT_FALSE(window.ProgramUserIdCheck.Checked());
    EXPECT_FALSE(window.PreserveDataCheck.Checked());
    EXPECT_TRUE(window.VerifyConfigCheck.Checked());
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"PreserveDataCheck", "ProgramUserIdCheck"}));
    const std::string text = ReadTextFile(dir / "slot.prj");
    EXPECT_NE(text.find("progUserId=0\n"), std::string::npos);
    EXPECT_NE(text.find("DataSave=0\n"), std::string::npos);
    EXPECT_NE(text.find("VerifyConfig=1\n"), std::string::npos);
}

TEST_F(ProfileTest, MissingKeysTakeTheProfilesOwnDefaults) {
    window.MatchDeviceIdCheck.SetChecked(true);
    window.ProgramCountSpin.SetValue(99);
    window.HalfDelaySpin.SetValue(99);
    window.ProgModeGroup.SetItemIndex(ui::kLowVoltage);
    window.FamilyGroup.SetItemIndex(2);
    data.HexFileName = "/old/file.hex";
    Profiles().LoadProfileFrom(Profile("[Progprofile]\nProgramOps=1\n"));
    EXPECT_FALSE(window.MatchDeviceIdCheck.Checked())
        << "a profile without MatchDeviceID turns it off";
    EXPECT_EQ(window.ProgramCountSpin.Value(), 10);
    EXPECT_EQ(window.HalfDelaySpin.Value(), 15);
    EXPECT_EQ(window.PageDelaySpin.Value(), 40);
    EXPECT_EQ(window.ProgModeGroup.ItemIndex(), ui::kHighVoltage);
    EXPECT_EQ(window.ProgramOpsGroup.ItemIndex(), ui::kProgramDataOnly);
    EXPECT_EQ(window.FamilyGroup.ItemIndex(), 0);
    EXPECT_EQ(window.DeviceCombo.ItemIndex(), 0);
    EXPECT_EQ(data.HexFileName, "");
    EXPECT_EQ(window.HexFileEdit.Text(), "");
    EXPECT_EQ(state.HexFolder, dir.Path() / "") << "the profile's folder";
}

TEST_F(ProfileTest, AFileThatDoesNotExistAppliesAllDefaults) {
    window.FamilyGroup.SetItemIndex(1);
    Profiles().LoadProfileFrom(dir / "none.prj");
    EXPECT_EQ(window.FamilyGroup.ItemIndex(), 0);
    EXPECT_EQ(window.DeviceCombo.Text(), "PIC18F252");
    EXPECT_EQ(window.ProgramCountSpin.Value(), 10);
}

TEST_F(ProfileTest, TheDeviceBecomesTheRememberedDeviceOfTheProfilesFamily) {
    Profiles().LoadProfileFrom(Profile("[Progprofile]\nPICFamily=2\nDevice=1\n"));
    EXPECT_EQ(window.FamilyGroup.ItemIndex(), 2);
    EXPECT_EQ(window.DeviceCombo.Text(), "PIC18F45J10");
    EXPECT_EQ(state.RememberedDevice[2], 1);

    Profiles().LoadProfileFrom(Profile("[Progprofile]\nPICFamily=1\nDevice=-3\n"));
    EXPECT_EQ(window.DeviceCombo.Text(), "PIC12F675") << "a bad position selects the first device";
}

TEST_F(ProfileTest, AFamilyBeyondTheListSelectsTheLastFamily) {
    Profiles().LoadProfileFrom(Profile("[Progprofile]\nPICFamily=3\nDevice=1\n"));
    EXPECT_EQ(window.FamilyGroup.ItemIndex(), 2);
    EXPECT_EQ(window.DeviceCombo.Text(), "PIC18F45J10");
}

TEST_F(ProfileTest, KonOldIsReadButNeverWritten) {
    Profiles().LoadProfileFrom(Profile("[Progprofile]\nKonOld=1\n"));
    EXPECT_TRUE(state.OfferPic18KOnType1);
    Profiles().SaveProfileTo(dir / "out.prj");
    EXPECT_EQ(ReadTextFile(dir / "out.prj").find("KonOld"), std::string::npos);
}

TEST_F(ProfileTest, ASaveKeepsOtherKeysOfAnExistingFile) {
    WriteTextFile(dir / "p.prj", "; notes\n[Progprofile]\nKonOld=1\nProgCount=2\n[Other]\nx=y\n");
    Profiles().SaveProfileTo(dir / "p.prj");
    const std::string text = ReadTextFile(dir / "p.prj");
    EXPECT_EQ(text.rfind("; notes\n[Progprofile]\nKonOld=1\nProgCount=10\nPICFamily=0\n", 0), 0u);
    EXPECT_NE(text.find("[Other]\nx=y\n"), std::string::npos);
}

TEST_F(ProfileTest, SaveProfileClickAsksForAFileAndAddsTheExtension) {
    state.HexFolder = dir / "hex/";
    std::filesystem::create_directories(dir / "profiles");
    dialogs.ExpectFile((dir / "profiles/line3").string());
    EXPECT_TRUE(Profiles().AskAndSaveProfile());
    EXPECT_TRUE(std::filesystem::exists(dir / "profiles/line3.prj"));
    EXPECT_EQ(state.HexFolder, dir / "profiles/");
    EXPECT_EQ(dialogs.filters, (std::vector<std::string>{"PRJ|*.prj|All Files|*.*"}));
    EXPECT_EQ(dialogs.folders, (std::vector<std::string>{(dir / "hex/").string()}));

    // A name with its own extension keeps it.
    dialogs.ExpectFile((dir / "profiles/line4.cfg").string());
    window.SaveProfileButton.Click();
    EXPECT_TRUE(std::filesystem::exists(dir / "profiles/line4.cfg"));
}

TEST_F(ProfileTest, CancelledDialogsDoNothing) {
    state.HexFolder = dir / "hex/";
    dialogs.ExpectFile(std::nullopt).ExpectFile(std::nullopt);
    EXPECT_FALSE(Profiles().AskAndSaveProfile());
    EXPECT_FALSE(Profiles().AskAndLoadProfile());
    EXPECT_EQ(state.HexFolder, dir / "hex/");
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(dialogs.AllShown());
}

TEST_F(ProfileTest, LoadProfileClickAppliesTheChosenProfile) {
    const auto path = Profile("[Progprofile]\nFlashFile=/prod/fw/board.hex\nPICFamily=1\n");
    dialogs.ExpectFile(path.string());
    window.LoadProfileButton.Click();
    EXPECT_EQ(dialogs.filters, (std::vector<std::string>{"PRJ|*.prj|All Files|*.*"}));
    EXPECT_EQ(window.FamilyGroup.ItemIndex(), 1);
    EXPECT_EQ(data.HexFileName, "/prod/fw/board.hex");
    EXPECT_EQ(state.HexFolder, std::filesystem::path("/prod/fw/"));
    EXPECT_EQ(window.HexFileEdit.Text(), "board.hex");
}

TEST_F(ProfileTest, TextLinesShowEveryKeyInOrderWithDefaults) {
    const auto path =
        Profile("[progprofile]\nprogramops=2\nDescription=Line 3 board\nLimitPrograms=7\n");
    EXPECT_EQ(ProfileTextLines(path),
              (std::vector<std::string>{
                  "PICFamily = 0",     "Device = 0",        "FlashFile = ",
                  "LimitPrograms = 1", "MatchDeviceID = 0", "VerifyConfig = 0",
                  "progUserId = 0",    "ProgCount = 10",    "SPE = 1",
                  "DEL = 40",          "DEL2 = 15",         "REPEAT = 5",
                  "DataSave = 0",      "BootSave = 0",      "Description = Line 3 board",
                  "VDDVoltage = 0",    "UnusedFuses = 0",   "ProgramOps = 2",
                  "ProgramMode = 1",   "KonOld = 0"}));
}

// A file without the profile's section is not a profile: applying it would silently reset
// every option to its default.
struct NotAProfileCase {
    const char* name;
    std::string content;
};

class NotAProfile : public ProfileTest, public ::testing::WithParamInterface<NotAProfileCase> {};

TEST_P(NotAProfile, IsRefusedNamingTheFileAndChangesNothing) {
    const auto path = Profile(GetParam().content);
    const std::string text = path.string() + " is not a profile: it has no [Progprofile] section";
    try {
        ProfileTextLines(path);
        ADD_FAILURE() << "shown";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
    SetUpSlot();
    const std::string hexFile = data.HexFileName;
    dialogs.ExpectFile(path.string())
        .Expect(MsgKind::Error, "", text, MsgButtons::Ok, MsgResult::Ok);
    window.LoadProfileButton.Click();
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_EQ(window.ProgramCountSpin.Value(), 321);
    EXPECT_EQ(data.HexFileName, hexFile);
}

std::string RandomBytes() {
    std::string bytes(4096, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, NotAProfile,
    ::testing::Values(NotAProfileCase{"Empty", ""},
                      NotAProfileCase{"Zeros", std::string(512, '\0')},
                      NotAProfileCase{"RandomBytes", RandomBytes()},
                      NotAProfileCase{"SettingsFile", "[AppSetting]\r\nProgCount=5\r\n"},
                      NotAProfileCase{"KeysWithoutSection", "ProgCount=5\r\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ProfileNameTest, ANameWithoutExtensionGetsPrj) {
    EXPECT_EQ(WithProfileExtension("/a/line3"), "/a/line3.prj");
    EXPECT_EQ(WithProfileExtension("/a/line3.prj"), "/a/line3.prj");
    EXPECT_EQ(WithProfileExtension("/a/line3.PRJ"), "/a/line3.PRJ");
    EXPECT_EQ(WithProfileExtension("/a.b/line3"), "/a.b/line3.prj");
}

}  // namespace
}  // namespace velto
