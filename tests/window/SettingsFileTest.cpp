#include "window/SettingsFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "store/IniFile.h"
#include "window/SettingsFixture.h"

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
    "e2_skipFF=0\n"
    "ProgMode=1\n"
    "ProgramOptions=0\n"
    "MaskUnusedFuses=0\n";

class SettingsTest : public ::testing::Test, public ModelFixture {
  protected:
    SettingsFile Settings() { return SettingsFile(window, state, data, link, prompter); }
    void WriteSettings(const std::string& text) {
        std::filesystem::create_directories(state.SettingsFolder);
        WriteTextFile(state.SettingsFolder / "setting.ini", text);
    }
    bool Called(const std::string& name) const {
        return std::find(fake.calls.begin(), fake.calls.end(), name) != fake.calls.end();
    }
};

TEST_F(SettingsTest, FirstRunTakesTheFirstRunValuesAndTheCloseWritesEveryKeyInOrder) {
    state.SettingsFolder = dir / "share/velto/GANTRY/";
    window.HexFileEdit.SetText("old.hex");
    window.ProgramUserIdCheck.SetChecked(true);
    fake.calls.clear();
    Settings().LoadSettings();

    EXPECT_EQ(fake.calls.at(0), "family:-1");
    EXPECT_EQ(fake.calls.at(2), "family:0");
    EXPECT_EQ(window.FamilyGroup.ItemIndex(), 0);
    EXPECT_EQ(window.DeviceCombo.Text(), "PIC18F252");
    EXPECT_TRUE(window.MatchDeviceIdCheck.Checked());
    EXPECT_FALSE(window.ProgramUserIdCheck.Checked());
    EXPECT_EQ(window.LinkSpeedCombo.Text(), "1 - Fast");
    EXPECT_EQ(window.ProgramCountSpin.Value(), 5);
    EXPECT_EQ(window.LedRepeatSpin.Value(), 5);
    EXPECT_EQ(window.HalfDelaySpin.Value(), 20);
    EXPECT_TRUE(data.HexFileName.empty());
    EXPECT_EQ(state.HexFolder, state.ProgramFolder);
    EXPECT_EQ(window.HexFileEdit.Text(), "");
    EXPECT_TRUE(state.VddFirst);
    EXPECT_FALSE(state.OfferPic18KOnType1);

    ASSERT_TRUE(Settings().SaveSettings());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "share/velto/GANTRY"));
    EXPECT_EQ(ReadTextFile(state.SettingsFolder / "setting.ini"), kFirstRunFile);
    EXPECT_TRUE(prompter.AllShown());
}

struct FamilyCase {
    const char* name;
    friend void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.name; }
    const char* stored;
    int family;
};

class StoredFamilyTest : public SettingsTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(StoredFamilyTest, SelectsTheFamilyAndItsRememberedDevice) {
    WriteSettings(std::string("[ProgSettings]\nPICFamily=") + GetParam().stored +
                  "\n18FDevice=2\n16FDevice=3\nJDevice=1\n");
    Settings().LoadSettings();
    EXPECT_EQ(fake.calls.at(0), "family:-1");
    EXPECT_EQ(window.FamilyGroup.ItemIndex(), GetParam().family);
    const int remembered[] = {2, 3, 1};
    EXPECT_EQ(window.DeviceCombo.ItemIndex(), remembered[GetParam().family]);
}

INSTANTIATE_TEST_SUITE_P(Settings, StoredFamilyTest,
                         ::testing::Values(FamilyCase{"NoFamilyOpensOnTheFirst", "-1", 0},
                                           FamilyCase{"PIC16", "1", 1},
                                           FamilyCase{"PIC18J", "2", 2},
                                           FamilyCase{"BeyondTheListSelectsTheLast", "7", 2},
                                           FamilyCase{"NoNumberGivesTheDefault", "abc", 0},
                                           FamilyCase{"Hexadecimal", "$1", 1}),
                         testing::CaseName());

TEST_F(SettingsTest, ARememberedDeviceBeyondTheListSelectsTheFirstDevice) {
    WriteSettings("[ProgSettings]\nPICFamily=1\n16FDevice=9\n");
    Settings().LoadSettings();
    EXPECT_EQ(window.DeviceCombo.Text(), "PIC12F675");
    EXPECT_EQ(fake.calls.back().rfind("device:", 0), std::string::npos)
        << "the option keys come after the device";
    EXPECT_TRUE(Called("device:PIC12F675"));
}

TEST_F(SettingsTest, TheFlashFileGivesTheHexFolderAndTheBareNameInEdit1) {
    // HexFileEdit's own handler joins the folder and the name, as the window's does.
    window.HexFileEdit.OnChange = [this] {
        data.HexFileName = (state.HexFolder / window.HexFileEdit.Text()).string();
    };
    WriteSettings("[ProgSettings]\nFlashFile=/work/hex files/prog 1.hex\n");
    Settings().LoadSettings();
    EXPECT_EQ(data.HexFileName, "/work/hex files/prog 1.hex");
    EXPECT_EQ(state.HexFolder, std::filesystem::path("/work/hex files/"));
    EXPECT_EQ(window.HexFileEdit.Text(), "prog 1.hex");
}

TEST_F(SettingsTest, ValuesThatDifferRunTheControlsHandlersAndTheSpeedOnlyMoves) {
    WriteSettings(
        "[ProgSettings]\nLimitPrograms=1\nProgCount=77\nDEL=40\nDEL2=30\nSPE=4\nVDDVoltage=1\n");
    fake.calls.clear();
    Settings().LoadSettings();
    EXPECT_TRUE(window.LimitProgramsCheck.Checked());
    EXPECT_TRUE(Called("LimitProgramsCheck"));
    EXPECT_EQ(window.ProgramCountSpin.Value(), 77);
    EXPECT_TRUE(Called("Vdd3V3Check"));
    EXPECT_TRUE(Called("HalfDelaySpin"));
    EXPECT_FALSE(Called("PageDelaySpin")) << "40 is what the control already shows";
    EXPECT_EQ(window.LinkSpeedCombo.ItemIndex(), 4);
    EXPECT_FALSE(Called("LinkSpeedCombo"));
}

TEST_F(SettingsTest, VddVoltageAndVDDVoltageAreOneKey) {
    WriteSettings("[progsettings]\nVddVoltage=1\n");
    Settings().LoadSettings();
    EXPECT_TRUE(window.Vdd3V3Check.Checked());
    ASSERT_TRUE(Settings().SaveSettings());
    std::string text = ReadTextFile(state.SettingsFolder / "setting.ini");
    std::transform(text.begin(), text.end(), text.begin(), ::tolower);
    EXPECT_NE(text.find("vddvoltage=1"), std::string::npos);
    EXPECT_EQ(text.find("vddvoltage"), text.rfind("vddvoltage"));
    EXPECT_EQ(text.find("[progsettings]"), text.rfind("[progsettings]"))
        << "progUserId goes into the one section";
}

TEST_F(SettingsTest, FlagsWithoutControlsAreReadAndEraseFlagsLastOneRun) {
    WriteSettings(
        "[ProgSettings]\nKonOld=1\nResetPulse=1\nEraseDeviceSize=1\nEraseWholeSlot=1\n"
        "VDD1st=0\nPP_Led_on=1\ne2_skipFF=1\n");
    Settings().LoadSettings();
    EXPECT_TRUE(state.OfferPic18KOnType1);
    EXPECT_TRUE(state.ResetPulse);
    EXPECT_TRUE(state.EraseDeviceSize);
    EXPECT_TRUE(state.EraseWholeSlot);
    EXPECT_TRUE(link.EraseWholeSlot);
    EXPECT_FALSE(state.VddFirst);
    EXPECT_TRUE(state.LedOptionBit);
    EXPECT_TRUE(state.SkipBlankEeprom);
    EXPECT_TRUE(ReadKonOld(state.SettingsFolder));

    ASSERT_TRUE(Settings().SaveSettings());
    const std::string text = ReadTextFile(state.SettingsFolder / "setting.ini");
    EXPECT_NE(text.find("EraseDeviceSize=0\n"), std::string::npos);
    EXPECT_NE(text.find("EraseWholeSlot=0\n"), std::string::npos);
    EXPECT_NE(text.find("KonOld=1\n"), std::string::npos);

    // The next run works without them.
    ModelFixture next;
    next.state.SettingsFolder = state.SettingsFolder;
    next.link.EraseWholeSlot = true;
    SettingsFile(next.window, next.state, next.data, next.link, next.prompter).LoadSettings();
    EXPECT_FALSE(next.state.EraseWholeSlot);
    EXPECT_FALSE(next.link.EraseWholeSlot);
    EXPECT_FALSE(next.state.EraseDeviceSize);
    EXPECT_TRUE(next.state.OfferPic18KOnType1);
}

TEST_F(SettingsTest, SavedChoicesComeBackInTheNextRun) {
    Settings().LoadSettings();
    window.FamilyGroup.SetItemIndex(1);
    window.DeviceCombo.SetItemIndex(2);
    window.DeviceCombo.OnChange();
    data.HexFileName = (dir / "hex/a.hex").string();
    window.LimitProgramsCheck.SetChecked(true);
    window.ProgramCountSpin.SetValue(1234);
    window.MatchDeviceIdCheck.SetChecked(false);
    window.VerifyConfigCheck.SetChecked(true);
    window.LinkSpeedCombo.UserSelect(6);
    window.PageDelaySpin.SetValue(99);
    window.HalfDelaySpin.SetValue(7);
    window.LedRepeatSpin.SetValue(3);
    window.ProgramUserIdCheck.SetChecked(true);
    window.PreserveDataCheck.SetChecked(true);
    window.PreserveBootCheck.SetChecked(true);
    window.Vdd3V3Check.SetChecked(true);
    window.ProgModeGroup.SetItemIndex(ui::kLowVoltage);
    window.ProgramOpsGroup.SetItemIndex(ui::kProgramCodeOnly);
    window.MaskUnusedFusesCheck.SetChecked(true);
    state.ResetPulse = true;
    state.VddFirst = false;
    ASSERT_TRUE(Settings().SaveSettings());

    ModelFixture next;
    next.state.SettingsFolder = state.SettingsFolder;
    SettingsFile(next.window, next.state, next.data, next.link, next.prompter).LoadSettings();
    const ui::MainWindowModel& w = next.window;
    EXPECT_EQ(w.FamilyGroup.ItemIndex(), 1);
    EXPECT_EQ(w.DeviceCombo.Text(), "PIC16F877A");
    EXPECT_EQ(next.data.HexFileName, data.HexFileName);
    EXPECT_EQ(next.state.HexFolder, dir / "hex/");
    EXPECT_TRUE(w.LimitProgramsCheck.Checked());
    EXPECT_EQ(w.ProgramCountSpin.Value(), 1234);
    EXPECT_FALSE(w.MatchDeviceIdCheck.Checked());
    EXPECT_TRUE(w.VerifyConfigCheck.Checked());
    EXPECT_EQ(w.LinkSpeedCombo.ItemIndex(), 6);
    EXPECT_EQ(w.PageDelaySpin.Value(), 99);
    EXPECT_EQ(w.HalfDelaySpin.Value(), 7);
    EXPECT_EQ(w.LedRepeatSpin.Value(), 3);
    EXPECT_TRUE(w.ProgramUserIdCheck.Checked());
    EXPECT_TRUE(w.PreserveDataCheck.Checked());
    EXPECT_TRUE(w.PreserveBootCheck.Checked());
    EXPECT_TRUE(w.Vdd3V3Check.Checked());
    EXPECT_EQ(w.ProgModeGroup.ItemIndex(), ui::kLowVoltage);
    EXPECT_EQ(w.ProgramOpsGroup.ItemIndex(), ui::kProgramCodeOnly);
    EXPECT_TRUE(w.MaskUnusedFusesCheck.Checked());
    EXPECT_TRUE(next.state.ResetPulse);
    EXPECT_FALSE(next.state.VddFirst);
}

TEST_F(SettingsTest, AStoredModeTheDeviceDoesNotAllowStaysAsTheDeviceSetIt) {
    WriteSettings("[ProgSettings]\nProgMode=0\nProgramOptions=2\n");
    // A device that needs High Voltage, in a family without program options.
    window.ProgModeGroup.SetEnabled(false);
    window.ProgramOpsFrame.Hide();
    Settings().LoadSettings();
    EXPECT_EQ(window.ProgModeGroup.ItemIndex(), ui::kHighVoltage);
    EXPECT_EQ(window.ProgramOpsGroup.ItemIndex(), ui::kProgramAll);
}

TEST_F(SettingsTest, AFailedWriteTellsTheUserAndTheCloseGoesOn) {
    WriteTextFile(dir / "blocker", "a file where the folder should be");
    state.SettingsFolder = dir / "blocker/GANTRY/";
    const std::string path = (state.SettingsFolder / "setting.ini").string();
    // The message names the cause, not only the file.
    prompter.Expect(MsgKind::Error, "",
                    "Error creating Settings File\r\r" + path + "\rNot a directory", MsgButtons::Ok,
                    MsgResult::Ok);
    EXPECT_FALSE(Settings().SaveSettings());
    EXPECT_TRUE(prompter.AllShown());
}

// A file name typed with a blank at its end used to stop the whole settings file being
// written; it is stored without the blank.
TEST_F(SettingsTest, AFileNameWithATrailingBlankIsStoredTrimmed) {
    data.HexFileName = "/hex/blink.hex ";
    ASSERT_TRUE(Settings().SaveSettings());
    EXPECT_EQ(IniFile(state.SettingsFolder / "setting.ini")
                  .ReadString(kSettingsSection, "FlashFile", "?"),
              "/hex/blink.hex");
}

TEST_F(SettingsTest, AnUnwritableFileIsAFailedWriteToo) {
    std::filesystem::create_directories(state.SettingsFolder / "setting.ini");
    prompter.Expect(MsgKind::Error, "",
                    "Error creating Settings File\r\r" +
                        (state.SettingsFolder / "setting.ini").string() + "\rCannot read " +
                        (state.SettingsFolder / "setting.ini").string() + " (not a file)",
                    MsgButtons::Ok, MsgResult::Ok);
    EXPECT_FALSE(Settings().SaveSettings());
    EXPECT_TRUE(prompter.AllShown());
}

struct OsCase {
    const char* name;
    friend void PrintTo(const OsCase& c, std::ostream* os) { *os << c.name; }
    OsPlatform platform;
    std::uint32_t major;
    std::uint32_t minor;
    const char* service;
    std::int32_t osClass;
    bool perUser;
};

class OsVersionClassTest : public ::testing::TestWithParam<OsCase> {};

TEST_P(OsVersionClassTest, ClassAndSettingsFolder) {
    const OsCase& c = GetParam();
    EXPECT_EQ(OsVersionClass(c.platform, c.major, c.minor, c.service), c.osClass);
    EXPECT_EQ(UsesPerUserSettingsFolder(c.osClass), c.perUser);
    EXPECT_EQ(SettingsFolderFor(c.osClass, "/user/velto/GANTRY/", "/prog/"),
              c.perUser ? "/user/velto/GANTRY/" : "/prog/");
}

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
