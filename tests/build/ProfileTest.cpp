/*
 * Tests ProfileCommands, which saves window settings to the [Progprofile] section of an INI-style
 * .prj file and loads them back, together with the helpers ProfileTextLines and
 * WithProfileExtension. ProfileTest pairs ModelFixture's window, state and data with a
 * DialogPrompter that records each dialog's filter and starting folder before passing on the
 * scripted answer. fake.calls lists the names of handlers run by window changes. The constructor
 * clears it, so each test sees only the calls it causes.
 */
#include "build/Profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "build/SettingsFixture.h"

namespace velto {
namespace {

using testing::ModelFixture;
using testing::ReadTextFile;
using testing::WriteTextFile;

// Remembers what the file dialogs were asked with.
class DialogPrompter : public testing::ScriptedPrompter {
  public:
    // Records the request, then returns the scripted answer, so tests can check both.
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
    // Drops the calls made while the fixture was being built.
    ProfileTest() { fake.calls.clear(); }

    ProfileCommands& Profiles() { return profiles; }
    // Every call overwrites the same p.prj.
    std::filesystem::path Profile(const std::string& text) {
        WriteTextFile(dir / "p.prj", text);
        return dir / "p.prj";
    }
    // A window whose values all differ from the defaults.
    void SetUpSlot() {
        window.family.SetItemIndex(1);
        window.deviceList.SetItemIndex(3);
        window.deviceList.OnChange();
        data.HexFileName = (dir / "hex/slot.hex").string();
        window.limitPrograms.SetChecked(true);
        window.matchDeviceID.SetChecked(true);
        window.VerifyConfig.SetChecked(true);
        window.progUserID.SetChecked(true);
        window.ProgCount.SetValue(321);
        window.ComboBox1.SetItemIndex(3);
        window.DataFlashDel.SetValue(60);
        window.HalfDelay.SetValue(25);
        window.SpinEdit1.SetValue(9);
        window.DataSave.SetChecked(true);
        window.bootSave.SetChecked(true);
        window.ProgCaption.SetText("Widget board rev B");
        window.VDD_Voltage.SetChecked(true);
        window.unusedFuses.SetChecked(true);
        window.ProgramOps.SetItemIndex(ui::kProgramCodeOnly);
        window.progMode.SetItemIndex(ui::kLowVoltage);
    }

    DialogPrompter dialogs;
    ProfileCommands profiles{window, state, data, dialogs};
};

// Keys are written in a fixed order: ComboBox1's item 3 is SPE=3, code-only is ProgramOps=2, and
// low voltage is ProgramMode=0.
TEST_F(ProfileTest, SaveWritesEveryKeyInOrder) {
    SetUpSlot();
    Profiles().SaveProfile(dir / "slot.prj");
    EXPECT_EQ(ReadTextFile(dir / "slot.prj"),
              "[Progprofile]\nPICFamily=1\nDevice=3\nFlashFile=" + data.HexFileName +
                  "\nLimitPrograms=1\nMatchDeviceID=1\nVerifyConfig=1\nprogUserId=1\n"
                  "ProgCount=321\nSPE=3\nDEL=60\nDEL2=25\nREPEAT=9\nDataSave=1\nBootSave=1\n"
                  "Description=Widget board rev B\nVDDVoltage=1\nUnusedFuses=1\nProgramOps=2\n"
                  "ProgramMode=0\n");
}

TEST_F(ProfileTest, ASavedProfileLoadsBackToTheSameWindow) {
    SetUpSlot();
    Profiles().SaveProfile(dir / "slot.prj");

    // A second, separate fixture shows the values come from the file alone.
    ModelFixture next;
    ProfileCommands nextProfiles(next.window, next.state, next.data, next.prompter);
    nextProfiles.LoadProfile(dir / "slot.prj");
    const ui::MainWindow& w = next.window;
    EXPECT_EQ(w.family.ItemIndex(), 1);
    EXPECT_EQ(w.deviceList.Text(), "PIC16LF88");
    EXPECT_EQ(next.data.HexFileName, data.HexFileName);
    EXPECT_EQ(next.state.HexFolder, dir / "hex/");
    EXPECT_EQ(w.Edit1.Text(), "slot.hex");
    EXPECT_TRUE(w.limitPrograms.Checked());
    EXPECT_TRUE(w.matchDeviceID.Checked());
    EXPECT_TRUE(w.VerifyConfig.Checked());
    EXPECT_TRUE(w.progUserID.Checked());
    EXPECT_EQ(w.ProgCount.Value(), 321);
    EXPECT_EQ(w.ComboBox1.ItemIndex(), 3);
    EXPECT_EQ(w.DataFlashDel.Value(), 60);
    EXPECT_EQ(w.HalfDelay.Value(), 25);
    EXPECT_EQ(w.SpinEdit1.Value(), 9);
    EXPECT_TRUE(w.DataSave.Checked());
    EXPECT_TRUE(w.bootSave.Checked());
    EXPECT_EQ(w.ProgCaption.Text(), "Widget board rev B");
    EXPECT_TRUE(w.VDD_Voltage.Checked());
    EXPECT_TRUE(w.unusedFuses.Checked());
    EXPECT_EQ(w.ProgramOps.ItemIndex(), ui::kProgramCodeOnly);
    EXPECT_EQ(w.progMode.ItemIndex(), ui::kLowVoltage);
    // The supply handler runs last, and the speed handler never runs during a load.
    EXPECT_EQ(next.fake.calls.back(), "VDD_Voltage")
        << "the supply handler runs once more at the end";
    EXPECT_EQ(std::count(next.fake.calls.begin(), next.fake.calls.end(), "ComboBox1"), 0);
}

// A checked but disabled option is unchecked before writing, with its handler run, DataSave first
// and then progUserID; enabled options keep their values.
TEST_F(ProfileTest, DisabledOptionsAreSwitchedOffBeforeSaving) {
    window.progUserID.SetChecked(true);
    window.progUserID.SetEnabled(false);
    window.DataSave.SetChecked(true);
    window.DataSave.SetEnabled(false);
    window.VerifyConfig.SetChecked(true);  // enabled: kept
    fake.calls.clear();
    Profiles().SaveProfile(dir / "slot.prj");
    EXPECT_FALSE(window.progUserID.Checked());
    EXPECT_FALSE(window.DataSave.Checked());
    EXPECT_TRUE(window.VerifyConfig.Checked());
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"DataSave", "progUserID"}));
    const std::string text = ReadTextFile(dir / "slot.prj");
    EXPECT_NE(text.find("progUserId=0\n"), std::string::npos);
    EXPECT_NE(text.find("DataSave=0\n"), std::string::npos);
    EXPECT_NE(text.find("VerifyConfig=1\n"), std::string::npos);
}

// Missing keys take the profile's defaults, not the window's current values: count 10, HalfDelay
// 15, DataFlashDel 40, high voltage. ProgramOps=1 is data-only, and with no FlashFile the HEX
// folder becomes the profile's own folder.
TEST_F(ProfileTest, MissingKeysTakeTheProfilesOwnDefaults) {
    window.matchDeviceID.SetChecked(true);
    window.ProgCount.SetValue(99);
    window.HalfDelay.SetValue(99);
    window.progMode.SetItemIndex(ui::kLowVoltage);
    window.family.SetItemIndex(2);
    data.HexFileName = "/old/file.hex";
    Profiles().LoadProfile(Profile("[Progprofile]\nProgramOps=1\n"));
    EXPECT_FALSE(window.matchDeviceID.Checked()) << "a profile without MatchDeviceID turns it off";
    EXPECT_EQ(window.ProgCount.Value(), 10);
    EXPECT_EQ(window.HalfDelay.Value(), 15);
    EXPECT_EQ(window.DataFlashDel.Value(), 40);
    EXPECT_EQ(window.progMode.ItemIndex(), ui::kHighVoltage);
    EXPECT_EQ(window.ProgramOps.ItemIndex(), ui::kProgramDataOnly);
    EXPECT_EQ(window.family.ItemIndex(), 0);
    EXPECT_EQ(window.deviceList.ItemIndex(), 0);
    EXPECT_EQ(data.HexFileName, "");
    EXPECT_EQ(window.Edit1.Text(), "");
    EXPECT_EQ(state.HexFolder, dir.Path() / "") << "the profile's folder";
}

// A missing file applies every default, including the first family and its first device.
TEST_F(ProfileTest, AFileThatDoesNotExistAppliesAllDefaults) {
    window.family.SetItemIndex(1);
    Profiles().LoadProfile(dir / "none.prj");
    EXPECT_EQ(window.family.ItemIndex(), 0);
    EXPECT_EQ(window.deviceList.Text(), "PIC18F252");
    EXPECT_EQ(window.ProgCount.Value(), 10);
}

// Device is stored as the remembered device of the loaded family. A negative position selects the
// first device.
TEST_F(ProfileTest, TheDeviceBecomesTheRememberedDeviceOfTheProfilesFamily) {
    Profiles().LoadProfile(Profile("[Progprofile]\nPICFamily=2\nDevice=1\n"));
    EXPECT_EQ(window.family.ItemIndex(), 2);
    EXPECT_EQ(window.deviceList.Text(), "PIC18F45J10");
    EXPECT_EQ(state.RememberedDevice[2], 1);

    Profiles().LoadProfile(Profile("[Progprofile]\nPICFamily=1\nDevice=-3\n"));
    EXPECT_EQ(window.deviceList.Text(), "PIC12F675") << "a bad position selects the first device";
}

// Family 3 is past the end of the list, so the last family, 2, is selected.
TEST_F(ProfileTest, AFamilyBeyondTheListSelectsTheLastFamily) {
    Profiles().LoadProfile(Profile("[Progprofile]\nPICFamily=3\nDevice=1\n"));
    EXPECT_EQ(window.family.ItemIndex(), 2);
    EXPECT_EQ(window.deviceList.Text(), "PIC18F45J10");
}

// KonOld is read into state but never written back.
TEST_F(ProfileTest, KonOldIsReadButNeverWritten) {
    Profiles().LoadProfile(Profile("[Progprofile]\nKonOld=1\n"));
    EXPECT_TRUE(state.KonOld);
    Profiles().SaveProfile(dir / "out.prj");
    EXPECT_EQ(ReadTextFile(dir / "out.prj").find("KonOld"), std::string::npos);
}

// Comments, other sections and existing keys stay where they were. Existing keys are rewritten in
// place (ProgCount 2 becomes 10), and new keys are appended after them.
TEST_F(ProfileTest, ASaveKeepsOtherKeysOfAnExistingFile) {
    WriteTextFile(dir / "p.prj", "; notes\n[Progprofile]\nKonOld=1\nProgCount=2\n[Other]\nx=y\n");
    Profiles().SaveProfile(dir / "p.prj");
    const std::string text = ReadTextFile(dir / "p.prj");
    EXPECT_EQ(text.rfind("; notes\n[Progprofile]\nKonOld=1\nProgCount=10\nPICFamily=0\n", 0), 0u);
    EXPECT_NE(text.find("[Other]\nx=y\n"), std::string::npos);
}

// The dialog opens in the HEX folder. A name without an extension gets .prj, and the HEX folder
// moves to the profile's folder.
TEST_F(ProfileTest, SaveProfileClickAsksForAFileAndAddsTheExtension) {
    state.HexFolder = dir / "hex/";
    std::filesystem::create_directories(dir / "profiles");
    dialogs.ExpectFile((dir / "profiles/line3").string());
    EXPECT_TRUE(Profiles().SaveProfileClick());
    EXPECT_TRUE(std::filesystem::exists(dir / "profiles/line3.prj"));
    EXPECT_EQ(state.HexFolder, dir / "profiles/");
    EXPECT_EQ(dialogs.filters, (std::vector<std::string>{"PRJ|*.prj|All Files|*.*"}));
    EXPECT_EQ(dialogs.folders, (std::vector<std::string>{(dir / "hex/").string()}));

    // A name with its own extension keeps it.
    dialogs.ExpectFile((dir / "profiles/line4.cfg").string());
    window.SaveProfile.Click();
    EXPECT_TRUE(std::filesystem::exists(dir / "profiles/line4.cfg"));
}

// Cancelling either dialog returns false and changes neither the folder nor any handler.
TEST_F(ProfileTest, CancelledDialogsDoNothing) {
    state.HexFolder = dir / "hex/";
    dialogs.ExpectFile(std::nullopt).ExpectFile(std::nullopt);
    EXPECT_FALSE(Profiles().SaveProfileClick());
    EXPECT_FALSE(Profiles().LoadProfileClick());
    EXPECT_EQ(state.HexFolder, dir / "hex/");
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(dialogs.AllShown());
}

// Loading through the button also sets the HEX folder from FlashFile's folder.
TEST_F(ProfileTest, LoadProfileClickAppliesTheChosenProfile) {
    const auto path = Profile("[Progprofile]\nFlashFile=/prod/fw/board.hex\nPICFamily=1\n");
    dialogs.ExpectFile(path.string());
    window.LoadProfile.Click();
    EXPECT_EQ(dialogs.filters, (std::vector<std::string>{"PRJ|*.prj|All Files|*.*"}));
    EXPECT_EQ(window.family.ItemIndex(), 1);
    EXPECT_EQ(data.HexFileName, "/prod/fw/board.hex");
    EXPECT_EQ(state.HexFolder, std::filesystem::path("/prod/fw/"));
    EXPECT_EQ(window.Edit1.Text(), "board.hex");
}

// Section and key names match without regard to case, any nonzero LimitPrograms reads as 1, and
// missing keys are listed with their defaults, with KonOld last.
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

// An existing extension is kept in any case, and a dot in a folder name does not count as one.
TEST(ProfileNameTest, ANameWithoutExtensionGetsPrj) {
    EXPECT_EQ(WithProfileExtension("/a/line3"), "/a/line3.prj");
    EXPECT_EQ(WithProfileExtension("/a/line3.prj"), "/a/line3.prj");
    EXPECT_EQ(WithProfileExtension("/a/line3.PRJ"), "/a/line3.PRJ");
    EXPECT_EQ(WithProfileExtension("/a.b/line3"), "/a.b/line3.prj");
}

}  // namespace
}  // namespace velto
