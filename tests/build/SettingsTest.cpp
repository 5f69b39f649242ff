/*
 * Tests that SettingsFile loads setting.ini into the window model, state, data and link, and
 * writes them back. ModelFixture's fake device selection records which control handlers a load
 * runs. A test typically writes a setting.ini into the fixture's settings folder, calls
 * LoadSettings on a new SettingsFile, and checks the controls, the recorded handler calls or the
 * saved text. Round-trip tests load the saved file into a second ModelFixture that shares only the
 * settings folder. Failed writes are checked through scripted prompter messages. A table checks
 * which OS version class is derived and which settings folder that class picks.
 */
#include "build/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "build/SettingsFixture.h"
#include "store/IniFile.h"

namespace velto {
namespace {

using testing::ModelFixture;
using testing::ReadTextFile;
using testing::WriteTextFile;

// Every key in the order of the file, as a first run leaves it.
constexpr const char* kFirstRunFile =
    "[ProgSettings]\n"
    "PICFamily=0\n"
    "Device=0\n"
    "16FDevice=0\n"
    "18FDevice=0\n"
    "JDevice=0\n"
    "KDevice=0\n"
    "PSDDevice=0\n"
    "FlashFile=\n"
    "LimitPrograms=0\n"
    "ProgCount=5\n"
    "MatchDeviceID=1\n"
    "VerifyConfig=0\n"
    "SPE=1\n"
    "DEL=40\n"
    "DEL2=20\n"
    "REPEAT=5\n"
    "progUserId=0\n"
    "DataSave=0\n"
    "BootSave=0\n"
    "VDDVoltage=0\n"
    "KonOld=0\n"
    "ResetPulse=0\n"
    "EraseDeviceSize=0\n"
    "EraseWholeSlot=0\n"
    "VDD1st=1\n"
    "PP_Led_on=0\n"
    "e2_skipFF=0\n";

// Mixes gtest's fixture with ModelFixture, so every test gets its own temp folder, window, state
// and a fake device selection that records each handler it wired.
class SettingsTest : public ::testing::Test, public ModelFixture {
  protected:
    // A new SettingsFile per call, so a load and a later save go through separate objects and
    // share only what lives in the fixture.
    SettingsFile Settings() { return SettingsFile(window, state, data, link, prompter); }
    void WriteSettings(const std::string& text) {
        // The fixture creates only the program folder, so the settings folder has to be made
        // before the file can be written into it.
        std::filesystem::create_directories(state.SettingsFolder);
        WriteTextFile(state.SettingsFolder / "setting.ini", text);
    }
    // True if the fake recorded that handler name at any point since calls was last cleared; order
    // and count are ignored.
    bool Called(const std::string& name) const {
        return std::find(fake.calls.begin(), fake.calls.end(), name) != fake.calls.end();
    }
};

TEST_F(SettingsTest, FirstRunTakesTheFirstRunValuesAndTheCloseWritesEveryKeyInOrder) {
    // A folder that doesn't exist yet: the load finds no file, and the save must then create the
    // whole folder chain.
    state.SettingsFolder = dir / "share/velto/GANTRY/";
    // Values set before the load that the first-run defaults must overwrite: Edit1 ends empty and
    // progUserID unchecked.
    window.Edit1.SetText("old.hex");
    window.progUserID.SetChecked(true);
    // Clears the calls so that the indices checked below count only this load's handler runs.
    fake.calls.clear();
    Settings().LoadSettings();

    // The load first runs the family handler with nothing selected. The fake records that run as
    // family:-1, followed by its device run, so the family 0 run is the third entry.
    EXPECT_EQ(fake.calls.at(0), "family:-1");
    EXPECT_EQ(fake.calls.at(2), "family:0");
    EXPECT_EQ(window.family.ItemIndex(), 0);
    // With family 0 selected and no usable remembered position, the fake selects index 0 of family
    // 0's list.
    EXPECT_EQ(window.deviceList.Text(), "PIC18F252");
    EXPECT_TRUE(window.matchDeviceID.Checked());
    EXPECT_FALSE(window.progUserID.Checked());
    // SPE=1 in the file is an index; the combo shows that item's text.
    EXPECT_EQ(window.ComboBox1.Text(), "1 - Fast");
    EXPECT_EQ(window.ProgCount.Value(), 5);
    EXPECT_EQ(window.SpinEdit1.Value(), 5);
    EXPECT_EQ(window.HalfDelay.Value(), 20);
    EXPECT_TRUE(data.HexFileName.empty());
    // With no FlashFile, the hex folder falls back to the program folder.
    EXPECT_EQ(state.HexFolder, state.ProgramFolder);
    EXPECT_EQ(window.Edit1.Text(), "");
    EXPECT_TRUE(state.VDD1st);
    EXPECT_FALSE(state.KonOld);

    // Saving straight after a first-run load must reproduce every key with its first-run value, in
    // file order, matching kFirstRunFile exactly.
    ASSERT_TRUE(Settings().SaveSettings());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "share/velto/GANTRY"));
    EXPECT_EQ(ReadTextFile(state.SettingsFolder / "setting.ini"), kFirstRunFile);
    EXPECT_TRUE(prompter.AllShown());
}

// One stored PICFamily value and the family index the load should end up selecting.
struct FamilyCase {
    const char* name;
    // Lets gtest print a case by its name instead of by its raw bytes.
    friend void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.name; }
    const char* stored;
    int family;
};

class StoredFamilyTest : public SettingsTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(StoredFamilyTest, SelectsTheFamilyAndItsRememberedDevice) {
    // Remembered positions for three families: 18FDevice for family 0, 16FDevice for family 1,
    // JDevice for family 2. Because each is different, the selected device index shows which
    // family's memory was used.
    WriteSettings(std::string("[ProgSettings]\nPICFamily=") + GetParam().stored +
                  "\n18FDevice=2\n16FDevice=3\nJDevice=1\n");
    Settings().LoadSettings();
    // Even with a stored family, the first handler run is the family change at -1, before the
    // stored index is applied.
    EXPECT_EQ(fake.calls.at(0), "family:-1");
    EXPECT_EQ(window.family.ItemIndex(), GetParam().family);
    // Expected position per family index. For example, PICFamily=7 clamps to family 2, which
    // selects JDevice's 1.
    const int remembered[] = {2, 3, 1};
    EXPECT_EQ(window.deviceList.ItemIndex(), remembered[GetParam().family]);
}

// A value past the list selects index 2, the last family in the window's list. Both -1 and a
// non-number give family 0, and a value starting with $ is read as hexadecimal.
INSTANTIATE_TEST_SUITE_P(Settings, StoredFamilyTest,
                         ::testing::Values(FamilyCase{"NoFamilyOpensOnTheFirst", "-1", 0},
                                           FamilyCase{"PIC16", "1", 1},
                                           FamilyCase{"PIC18J", "2", 2},
                                           FamilyCase{"BeyondTheListSelectsTheLast", "7", 2},
                                           FamilyCase{"NoNumberGivesTheDefault", "abc", 0},
                                           FamilyCase{"Hexadecimal", "$1", 1}),
                         testing::CaseName());

TEST_F(SettingsTest, ARememberedDeviceBeyondTheListSelectsTheFirstDevice) {
    // Family 1's fake list has four devices, so a remembered position of 9 is out of range and the
    // fake resets it to 0.
    WriteSettings("[ProgSettings]\nPICFamily=1\n16FDevice=9\n");
    Settings().LoadSettings();
    EXPECT_EQ(window.deviceList.Text(), "PIC12F675");
    EXPECT_EQ(fake.calls.back().rfind("device:", 0), std::string::npos)
        << "the option keys come after the device";
    EXPECT_TRUE(Called("device:PIC12F675"));
}

TEST_F(SettingsTest, TheFlashFileGivesTheHexFolderAndTheBareNameInEdit1) {
    // Edit1's own handler joins the folder and the name, as the window's does.
    window.Edit1.OnChange = [this] {
        // Stands in for the window's handler so that setting Edit1 during the load rebuilds
        // HexFileName from HexFolder. The full name survives only if HexFolder is set before
        // Edit1.
        data.HexFileName = (state.HexFolder / window.Edit1.Text()).string();
    };
    // Blanks in both the folder and the name check that the split happens at the last separator,
    // not at a space.
    WriteSettings("[ProgSettings]\nFlashFile=/work/hex files/prog 1.hex\n");
    Settings().LoadSettings();
    EXPECT_EQ(data.HexFileName, "/work/hex files/prog 1.hex");
    // HexFolder keeps its trailing separator, so the join in Edit1's handler gives back the same
    // path.
    EXPECT_EQ(state.HexFolder, std::filesystem::path("/work/hex files/"));
    EXPECT_EQ(window.Edit1.Text(), "prog 1.hex");
}

TEST_F(SettingsTest, ValuesThatDifferRunTheControlsHandlersAndTheSpeedOnlyMoves) {
    // DEL=40 matches what DataFlashDel already shows, while DEL2=30 differs from HalfDelay, so
    // only HalfDelay's handler is expected to run.
    WriteSettings(
        "[ProgSettings]\nLimitPrograms=1\nProgCount=77\nDEL=40\nDEL2=30\nSPE=4\nVDDVoltage=1\n");
    fake.calls.clear();
    Settings().LoadSettings();
    EXPECT_TRUE(window.limitPrograms.Checked());
    EXPECT_TRUE(Called("limitPrograms"));
    EXPECT_EQ(window.ProgCount.Value(), 77);
    EXPECT_TRUE(Called("VDD_Voltage"));
    EXPECT_TRUE(Called("HalfDelay"));
    EXPECT_FALSE(Called("DataFlashDel")) << "40 is what the control already shows";
    // SPE=4 moves the combo to index 4 without its OnChange handler running, unlike the other
    // changed controls.
    EXPECT_EQ(window.ComboBox1.ItemIndex(), 4);
    EXPECT_FALSE(Called("ComboBox1"));
}

TEST_F(SettingsTest, VddVoltageAndVDDVoltageAreOneKey) {
    // A lower-case section name with a mixed-case key: section and key lookups ignore case.
    WriteSettings("[progsettings]\nVddVoltage=1\n");
    Settings().LoadSettings();
    EXPECT_TRUE(window.VDD_Voltage.Checked());
    ASSERT_TRUE(Settings().SaveSettings());
    std::string text = ReadTextFile(state.SettingsFolder / "setting.ini");
    // Lower-cases the saved text so the checks below find the key whatever spelling the save used.
    std::transform(text.begin(), text.end(), text.begin(), ::tolower);
    EXPECT_NE(text.find("vddvoltage=1"), std::string::npos);
    // The first and last match being at the same place means the key was written once, not once
    // per spelling.
    EXPECT_EQ(text.find("vddvoltage"), text.rfind("vddvoltage"));
    EXPECT_EQ(text.find("[progsettings]"), text.rfind("[progsettings]"))
        << "progUserId goes into the one section";
}

TEST_F(SettingsTest, FlagsWithoutControlsAreReadAndEraseFlagsLastOneRun) {
    // Keys that have no window control and live in state. VDD1st is written as 0 because its
    // first-run value is 1.
    WriteSettings(
        "[ProgSettings]\nKonOld=1\nResetPulse=1\nEraseDeviceSize=1\nEraseWholeSlot=1\n"
        "VDD1st=0\nPP_Led_on=1\ne2_skipFF=1\n");
    Settings().LoadSettings();
    EXPECT_TRUE(state.KonOld);
    EXPECT_TRUE(state.ResetPulse);
    EXPECT_TRUE(state.EraseDeviceSize);
    EXPECT_TRUE(state.EraseWholeSlot);
    // EraseWholeSlot reaches the link as well as the state.
    EXPECT_TRUE(link.EraseWholeSlot);
    EXPECT_FALSE(state.VDD1st);
    EXPECT_TRUE(state.PP_Led_on);
    EXPECT_TRUE(state.e2_skipFF);
    // ReadKonOld takes only the settings folder and finds the flag in the file written above.
    EXPECT_TRUE(ReadKonOld(state.SettingsFolder));

    ASSERT_TRUE(Settings().SaveSettings());
    const std::string text = ReadTextFile(state.SettingsFolder / "setting.ini");
    // Both erase flags are saved as 0 even though the load set them to 1, so they last only for
    // the run that read them, while KonOld keeps its 1.
    EXPECT_NE(text.find("EraseDeviceSize=0\n"), std::string::npos);
    EXPECT_NE(text.find("EraseWholeSlot=0\n"), std::string::npos);
    EXPECT_NE(text.find("KonOld=1\n"), std::string::npos);

    // The next run works without them.
    ModelFixture next;
    // A second fixture that shares only the settings folder stands for the next program run.
    next.state.SettingsFolder = state.SettingsFolder;
    // Set to true beforehand so the load must clear it, not merely leave it false.
    next.link.EraseWholeSlot = true;
    SettingsFile(next.window, next.state, next.data, next.link, next.prompter).LoadSettings();
    EXPECT_FALSE(next.state.EraseWholeSlot);
    EXPECT_FALSE(next.link.EraseWholeSlot);
    EXPECT_FALSE(next.state.EraseDeviceSize);
    EXPECT_TRUE(next.state.KonOld);
}

TEST_F(SettingsTest, SavedChoicesComeBackInTheNextRun) {
    Settings().LoadSettings();
    window.family.SetItemIndex(1);
    window.deviceList.SetItemIndex(2);
    // Runs the device handler by hand so that the fake records position 2 as family 1's remembered
    // device, which the save then stores.
    window.deviceList.OnChange();
    data.HexFileName = (dir / "hex/a.hex").string();
    window.limitPrograms.SetChecked(true);
    window.ProgCount.SetValue(1234);
    window.matchDeviceID.SetChecked(false);
    window.VerifyConfig.SetChecked(true);
    window.ComboBox1.UserSelect(6);
    window.DataFlashDel.SetValue(99);
    window.HalfDelay.SetValue(7);
    window.SpinEdit1.SetValue(3);
    window.progUserID.SetChecked(true);
    window.DataSave.SetChecked(true);
    window.bootSave.SetChecked(true);
    window.VDD_Voltage.SetChecked(true);
    state.ResetPulse = true;
    state.VDD1st = false;
    ASSERT_TRUE(Settings().SaveSettings());

    ModelFixture next;
    next.state.SettingsFolder = state.SettingsFolder;
    SettingsFile(next.window, next.state, next.data, next.link, next.prompter).LoadSettings();
    const ui::MainWindow& w = next.window;
    EXPECT_EQ(w.family.ItemIndex(), 1);
    // Position 2 of family 1's fake list is PIC16F877A.
    EXPECT_EQ(w.deviceList.Text(), "PIC16F877A");
    EXPECT_EQ(next.data.HexFileName, data.HexFileName);
    // The hex folder is restored as FlashFile's directory part, with its trailing separator.
    EXPECT_EQ(next.state.HexFolder, dir / "hex/");
    EXPECT_TRUE(w.limitPrograms.Checked());
    EXPECT_EQ(w.ProgCount.Value(), 1234);
    EXPECT_FALSE(w.matchDeviceID.Checked());
    EXPECT_TRUE(w.VerifyConfig.Checked());
    EXPECT_EQ(w.ComboBox1.ItemIndex(), 6);
    EXPECT_EQ(w.DataFlashDel.Value(), 99);
    EXPECT_EQ(w.HalfDelay.Value(), 7);
    EXPECT_EQ(w.SpinEdit1.Value(), 3);
    EXPECT_TRUE(w.progUserID.Checked());
    EXPECT_TRUE(w.DataSave.Checked());
    EXPECT_TRUE(w.bootSave.Checked());
    EXPECT_TRUE(w.VDD_Voltage.Checked());
    EXPECT_TRUE(next.state.ResetPulse);
    EXPECT_FALSE(next.state.VDD1st);
}

TEST_F(SettingsTest, AFailedWriteTellsTheUserAndTheCloseGoesOn) {
    // A regular file named blocker makes any folder beneath it impossible to create.
    WriteTextFile(dir / "blocker", "a file where the folder should be");
    state.SettingsFolder = dir / "blocker/GANTRY/";
    const std::string path = (state.SettingsFolder / "setting.ini").string();
    // The message names the cause, not only the file.
    prompter.Expect(MsgKind::Error, "",
                    "Error creating Settings File\r\r" + path + "\rNot a directory", MsgButtons::Ok,
                    MsgResult::Ok);
    // SaveSettings reports the failure by returning false after the message, so the caller can
    // carry on closing.
    EXPECT_FALSE(Settings().SaveSettings());
    EXPECT_TRUE(prompter.AllShown());
}

// A file name typed with a blank at its end used to stop the whole settings file being
// written; it is stored without the blank.
TEST_F(SettingsTest, AFileNameWithATrailingBlankIsStoredTrimmed) {
    data.HexFileName = "/hex/blink.hex ";
    ASSERT_TRUE(Settings().SaveSettings());
    // Reads the saved file back with IniFile directly; the "?" default would show up if the key
    // were missing altogether.
    EXPECT_EQ(IniFile(state.SettingsFolder / "setting.ini")
                  .ReadString(kSettingsSection, "FlashFile", "?"),
              "/hex/blink.hex");
}

TEST_F(SettingsTest, AnUnwritableFileIsAFailedWriteToo) {
    // A folder sits at the file's path, so folder creation succeeds but reading setting.ini fails
    // with a "not a file" reason.
    std::filesystem::create_directories(state.SettingsFolder / "setting.ini");
    prompter.Expect(MsgKind::Error, "",
                    "Error creating Settings File\r\r" +
                        (state.SettingsFolder / "setting.ini").string() + "\rCannot read " +
                        (state.SettingsFolder / "setting.ini").string() + " (not a file)",
                    MsgButtons::Ok, MsgResult::Ok);
    EXPECT_FALSE(Settings().SaveSettings());
    EXPECT_TRUE(prompter.AllShown());
}

// One OS description (platform, version numbers, service string) with its expected class and
// folder choice.
struct OsCase {
    const char* name;
    friend void PrintTo(const OsCase& c, std::ostream* os) { *os << c.name; }
    OsPlatform platform;
    std::uint32_t major;
    std::uint32_t minor;
    // The service text is compared as given, blanks included: " B " and " A " give two different
    // classes at version 4.10.
    const char* service;
    std::int32_t osClass;
    bool perUser;
};

class OsVersionClassTest : public ::testing::TestWithParam<OsCase> {};

TEST_P(OsVersionClassTest, ClassAndSettingsFolder) {
    const OsCase& c = GetParam();
    EXPECT_EQ(OsVersionClass(c.platform, c.major, c.minor, c.service), c.osClass);
    EXPECT_EQ(UsesPerUserSettingsFolder(c.osClass), c.perUser);
    // SettingsFolderFor returns the per-user folder for per-user classes and the program folder
    // otherwise.
    EXPECT_EQ(SettingsFolderFor(c.osClass, "/user/velto/GANTRY/", "/prog/"),
              c.perUser ? "/user/velto/GANTRY/" : "/prog/");
}

// In this table, 9x versions 4.0, 4.10 (split by service string) and 4.90 give classes 1 to 4. NT
// 4.0 to 6.1 give 5 to 10, and 6.2 to 6.4 all give 11. Anything else, including NT 6.5, NT 10.0,
// Win32s and Other, gives 0. Here only classes 6, 7, 9, 10 and 11 use the per-user folder.
INSTANTIATE_TEST_SUITE_P(
    Settings, OsVersionClassTest,
    ::testing::Values(OsCase{"Win95", OsPlatform::Windows9x, 4, 0, "", 1, false},
                      OsCase{"Win98", OsPlatform::Windows9x, 4, 10, " B ", 2, false},
                      OsCase{"Win98SE", OsPlatform::Windows9x, 4, 10, " A ", 3, false},
                      OsCase{"WinMe", OsPlatform::Windows9x, 4, 90, "", 4, false},
                      OsCase{"Unknown9x", OsPlatform::Windows9x, 4, 50, "", 0, false},
                      OsCase{"NT4", OsPlatform::WindowsNT, 4, 0, "", 5, false},
                      OsCase{"Win2000", OsPlatform::WindowsNT, 5, 0, "", 6, true},
                      OsCase{"WinXP", OsPlatform::WindowsNT, 5, 1, "", 7, true},
                      OsCase{"Server2003", OsPlatform::WindowsNT, 5, 2, "", 8, false},
                      OsCase{"Vista", OsPlatform::WindowsNT, 6, 0, "", 9, true},
                      OsCase{"Win7", OsPlatform::WindowsNT, 6, 1, "", 10, true},
                      OsCase{"Win8", OsPlatform::WindowsNT, 6, 2, "", 11, true},
                      OsCase{"Win81", OsPlatform::WindowsNT, 6, 3, "", 11, true},
                      OsCase{"Win10Preview", OsPlatform::WindowsNT, 6, 4, "", 11, true},
                      OsCase{"NT65", OsPlatform::WindowsNT, 6, 5, "", 0, false},
                      OsCase{"Win10", OsPlatform::WindowsNT, 10, 0, "", 0, false},
                      OsCase{"Win32s", OsPlatform::Win32s, 3, 10, "", 0, false},
                      OsCase{"Other", OsPlatform::Other, 5, 1, "", 0, false}),
    testing::CaseName());

}  // namespace
}  // namespace velto
