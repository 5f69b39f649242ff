#include "store/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "support/TempDir.h"

namespace velto {
namespace {

using testing::ReadTextFile;
using testing::TempDir;
using testing::WriteTextFile;

class IniFileTest : public ::testing::Test {
  protected:
    std::filesystem::path File(const std::string& text) {
        WriteTextFile(dir_ / "test.ini", text);
        return dir_ / "test.ini";
    }

    TempDir dir_;
};

TEST_F(IniFileTest, SectionsAndKeysMatchWithoutRegardToCase) {
    IniFile ini(File("[ProgSettings]\nVDDVoltage=1\nFlashFile=C:\\a b.hex\n"));
    EXPECT_EQ(ini.ReadString("progsettings", "flashfile", ""), "C:\\a b.hex");
    EXPECT_TRUE(ini.ReadBool("Progsettings", "VddVoltage", false));
    EXPECT_TRUE(ini.HasKey("PROGSETTINGS", "vddvoltage"));
    EXPECT_FALSE(ini.HasKey("ProgSettings", "Missing"));

    // A write through another spelling changes the one key instead of adding a second.
    ini.WriteBool("progsettings", "VddVoltage", false);
    EXPECT_EQ(ReadTextFile(ini.Path()), "[ProgSettings]\nVDDVoltage=0\nFlashFile=C:\\a b.hex\n");
}

TEST_F(IniFileTest, IntegersAreDecimalOrDollarHexAndOtherTextGivesTheDefault) {
    struct Case {
        const char* text;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"193", 193},
        {"$C1", 193},
        {"$c1", 193},
        {"-5", -5},
        {" 40 ", 40},
        {"", -1},
        {"abc", -1},
        {"12abc", -1},
        {"$", -1},
        {"$G1", -1},
        {"0x10", -1},
        {"1.5", -1},
        {"99999999999999999999", -1},
        {"--1", -1},
    };
    for (const Case& c : cases) {
        IniFile ini(File(std::string("[s]\nk=") + c.text + "\n"));
        EXPECT_EQ(ini.ReadInteger("s", "k", -1), c.expected) << "text '" << c.text << "'";
    }
    IniFile ini(File("[s]\n"));
    EXPECT_EQ(ini.ReadInteger("s", "missing", 77), 77);
    EXPECT_EQ(ini.ReadInteger("nosection", "k", 78), 78);
}

TEST_F(IniFileTest, BooleansAreIntegersNotZeroAndAreWrittenAsOneOrZero) {
    struct Case {
        const char* text;
        bool defaultValue;
        bool expected;
    };
    const Case cases[] = {
        {"1", false, true},  {"0", true, false},     {"2", false, true},  {"-1", false, true},
        {"$0", true, false}, {"true", false, false}, {"yes", true, true}, {"", true, true},
    };
    for (const Case& c : cases) {
        IniFile ini(File(std::string("[s]\nk=") + c.text + "\n"));
        EXPECT_EQ(ini.ReadBool("s", "k", c.defaultValue), c.expected) << "text '" << c.text << "'";
    }

    IniFile ini(File("[s]\n"));
    ini.WriteBool("s", "on", true);
    ini.WriteBool("s", "off", false);
    EXPECT_EQ(ReadTextFile(ini.Path()), "[s]\non=1\noff=0\n");
    EXPECT_TRUE(ini.ReadBool("s", "on", false));
    EXPECT_FALSE(ini.ReadBool("s", "off", true));
}

TEST_F(IniFileTest, WriteKeepsCommentsOtherKeysAndOtherSections) {
    IniFile ini(
        File("; installed with the program\n"
             "\n"
             "[AppSetting]\n"
             "; version shown in the title\n"
             "PCZRM=5.1.0\n"
             "FirmwareZRM=FirmWare\\zrmpicusb.upd\n"
             "[Other]\n"
             "x=$10\n"));
    ini.WriteString("appsetting", "PCZRM", "5.2.0");
    ini.WriteInteger("Other", "y", -3);
    ini.WriteString("New", "z", "text with = sign");

    const std::string text = ReadTextFile(ini.Path());
    EXPECT_NE(text.find("; installed with the program"), std::string::npos) << text;
    EXPECT_NE(text.find("; version shown in the title\nPCZRM=5.2.0"), std::string::npos) << text;
    EXPECT_NE(text.find("FirmwareZRM=FirmWare\\zrmpicusb.upd"), std::string::npos) << text;

    IniFile reread(ini.Path());
    EXPECT_EQ(reread.Sections(), (std::vector<std::string>{"AppSetting", "Other", "New"}));
    EXPECT_EQ(reread.Keys("OTHER"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(reread.ReadInteger("other", "x", 0), 16);
    EXPECT_EQ(reread.ReadInteger("other", "y", 0), -3);
    EXPECT_EQ(reread.ReadString("new", "Z", ""), "text with = sign");
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsCreatedByTheFirstWrite) {
    IniFile ini(dir_ / "setting.ini");
    EXPECT_FALSE(ini.Exists());
    EXPECT_EQ(ini.ReadString("ProgSettings", "FlashFile", "none"), "none");
    EXPECT_TRUE(ini.Sections().empty());

    ini.WriteInteger("ProgSettings", "ProgCount", 5);
    EXPECT_TRUE(ini.Exists());
    EXPECT_EQ(ReadTextFile(dir_ / "setting.ini"), "[ProgSettings]\nProgCount=5\n");
}

TEST_F(IniFileTest, LoadRefusesWhatCannotBeReadWhileReadsGiveDefaults) {
    // Tests may run as root, who reads any file: a folder of the file's name cannot be read.
    std::filesystem::create_directories(dir_ / "folder.ini");
    IniFile folder(dir_ / "folder.ini");
    EXPECT_THROW(folder.Load(), std::runtime_error);
    EXPECT_EQ(folder.ReadString("s", "k", "default"), "default");
    EXPECT_THROW(folder.WriteString("s", "k", "x"), std::runtime_error);

    IniFile missing(dir_ / "missing.ini");
    EXPECT_NO_THROW(missing.Load());
    EXPECT_EQ(missing.ReadString("s", "k", "default"), "default");

    IniFile present(File("[s]\nk=1\n"));
    EXPECT_NO_THROW(present.Load());
    EXPECT_EQ(present.ReadInteger("s", "k", 0), 1);
}

TEST_F(IniFileTest, ReadsSeeChangesSavedByAnotherWriter) {
    IniFile first(File("[s]\nk=1\n"));
    EXPECT_EQ(first.ReadInteger("s", "k", 0), 1);

    IniFile second(first.Path());
    second.WriteInteger("s", "k", 2);
    EXPECT_EQ(first.ReadInteger("s", "k", 0), 2);

    // An edit in place (same inode) is seen too, and a later write keeps it.
    WriteTextFile(first.Path(), "[s]\nk=33\nedited=yes\n");
    EXPECT_EQ(first.ReadInteger("s", "k", 0), 33);
    first.WriteString("s", "more", "x");
    EXPECT_EQ(ReadTextFile(first.Path()), "[s]\nk=33\nedited=yes\nmore=x\n");
}

TEST_F(IniFileTest, FailedWriteThrowsAndLeavesNoFileBehind) {
    IniFile ini(dir_ / "missing-folder" / "setting.ini");
    EXPECT_THROW(ini.WriteString("s", "k", "v"), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing-folder"));
    // The unsaved value is not reported as if it were in the file.
    EXPECT_EQ(ini.ReadString("s", "k", "default"), "default");
}

TEST_F(IniFileTest, FailedWriteLeavesWhatStandsAtThePathUntouched) {
    // A folder of that name cannot be replaced by the file (this fails even for root).
    std::filesystem::create_directory(dir_ / "setting.ini");
    WriteTextFile(dir_ / "setting.ini" / "keep.txt", "keep");
    IniFile ini(dir_ / "setting.ini");
    EXPECT_THROW(ini.WriteInteger("s", "k", 2), std::runtime_error);
    EXPECT_EQ(ReadTextFile(dir_ / "setting.ini" / "keep.txt"), "keep");
    std::size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir_.Path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
}

}  // namespace
}  // namespace velto
