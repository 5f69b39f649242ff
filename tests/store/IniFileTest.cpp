#include "store/IniFile.h"

#include <gtest/gtest.h>

#include <cstdint>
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
        {"--193", -1},
        {"+-1", -1},
        {"-$-8000000000000000", -1},
        {"--9223372036854775808", -1},
        {"-9223372036854775808", INT64_MIN},
        {"-$8000000000000000", INT64_MIN},
        {"9223372036854775808", -1},
        {"+$7FFFFFFFFFFFFFFF", INT64_MAX},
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

    EXPECT_EQ(ReadTextFile(ini.Path()),
              "; installed with the program\n"
              "\n"
              "[AppSetting]\n"
              "; version shown in the title\n"
              "PCZRM=5.2.0\n"
              "FirmwareZRM=FirmWare\\zrmpicusb.upd\n"
              "[Other]\n"
              "x=$10\n"
              "y=-3\n"
              "[New]\n"
              "z=text with = sign\n");

    IniFile reread(ini.Path());
    EXPECT_EQ(reread.Sections(), (std::vector<std::string>{"AppSetting", "Other", "New"}));
    EXPECT_EQ(reread.Keys("OTHER"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(reread.ReadInteger("other", "x", 0), 16);
    EXPECT_EQ(reread.ReadInteger("other", "y", 0), -3);
    EXPECT_EQ(reread.ReadString("new", "Z", ""), "text with = sign");
}

TEST_F(IniFileTest, WriteToANewSectionKeepsOddLinesDuplicatesAndTheLastComment) {
    const std::string before = "; head\n[A]\nk=1\nk=2\nnoequals\n; tail comment\n";
    IniFile ini(File(before));
    EXPECT_EQ(ini.ReadString("A", "k", ""), "1");

    ini.WriteString("B", "x", "y");
    EXPECT_EQ(ReadTextFile(ini.Path()), before + "[B]\nx=y\n");
    EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
    EXPECT_EQ(ini.ReadString("b", "X", ""), "y");
}

// Every write changes one line or adds one; the expected text is the whole file afterwards.
TEST_F(IniFileTest, WriteChangesOnlyTheKeysLineOrAddsOneInItsSection) {
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    const Case cases[] = {
        {"value replaced, key spelling and blanks around '=' kept",
         "[Sec]\n; c\nMyKey = old  \nother=1\n", "sec", "MYKEY", "new",
         "[Sec]\n; c\nMyKey = new\nother=1\n"},
        {"first of duplicate keys changed, the later one kept", "[A]\nk=1\nK=2\n", "a", "K", "9",
         "[A]\nk=9\nK=2\n"},
        {"added after the section's last line, before blank and comment lines",
         "[A]\nk=1\n\n; about B\n[B]\nj=2\n", "A", "n", "3",
         "[A]\nk=1\nn=3\n\n; about B\n[B]\nj=2\n"},
        {"added after a line without '='", "[A]\nk=1\nnoequals\n; c\n", "A", "n", "v",
         "[A]\nk=1\nnoequals\nn=v\n; c\n"},
        {"added to a section without keys", "[A]\n[B]\nj=2\n", "a", "n", "1",
         "[A]\nn=1\n[B]\nj=2\n"},
        {"CR LF kept when a value changes", "[A]\r\nk=1\r\nj=2\r\n", "A", "k", "5",
         "[A]\r\nk=5\r\nj=2\r\n"},
        {"CR LF for a key added to a section", "[A]\r\nk=1\r\n\r\n[B]\r\nj=2\r\n", "a", "new", "v",
         "[A]\r\nk=1\r\nnew=v\r\n\r\n[B]\r\nj=2\r\n"},
        {"CR LF for a new section", "[A]\r\nk=1\r\n", "B", "x", "y",
         "[A]\r\nk=1\r\n[B]\r\nx=y\r\n"},
        {"CR line ends kept", "[A]\rk=1\r", "A", "n", "2", "[A]\rk=1\rn=2\r"},
        {"no line end after the last key", "[A]\nk=1", "A", "n", "2", "[A]\nk=1\nn=2"},
        {"no line end before a new section", "[A]\nk=1", "B", "x", "y", "[A]\nk=1\n[B]\nx=y\n"},
        {"first of two sections of one name written", "[A]\nk=1\n[B]\n[a]\nk=2\nonly=3\n", "A", "k",
         "5", "[A]\nk=5\n[B]\n[a]\nk=2\nonly=3\n"},
        {"key only in the later occurrence is added to the first", "[A]\nk=1\n[B]\n[a]\nonly=3\n",
         "A", "only", "4", "[A]\nk=1\nonly=4\n[B]\n[a]\nonly=3\n"},
        {"byte order mark kept", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "2", "\xEF\xBB\xBF[A]\nk=2\n"},
        {"entries before the first section are in none", "k=0\n[A]\n", "A", "k", "1",
         "k=0\n[A]\nk=1\n"},
        {"a comment holding '=' is no key", "[A]\n;k=1\nj=0\n", "A", "k", "2",
         "[A]\n;k=1\nj=0\nk=2\n"},
        {"empty value", "[A]\nk=1\n", "A", "k", "", "[A]\nk=\n"},
    };
    for (const Case& c : cases) {
        IniFile ini(File(c.before));
        ini.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(ReadTextFile(ini.Path()), c.after) << c.name;
        EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.value) << c.name;
        EXPECT_EQ(IniFile(ini.Path()).ReadString(c.section, c.key, "default"), c.value) << c.name;
    }
}

TEST_F(IniFileTest, ReadsTakeTheFirstOccurrence) {
    struct Case {
        const char* name;
        std::string text;
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"first of duplicate keys", "[A]\nk=1\nk=2\n", "A", "k", "1"},
        {"first of keys differing in case", "[A]\nKey=1\nkey=2\n", "a", "KEY", "1"},
        {"first of two sections of one name", "[A]\nk=1\n[a]\nk=2\n", "A", "k", "1"},
        {"a later occurrence of a section is not read", "[A]\nk=1\n[A]\nonly=2\n", "A", "only",
         "default"},
        {"blanks around key and value", "[ A ]\n  k  =  v w  \n", "A", "k", "v w"},
        {"CR LF", "[A]\r\nk=1\r\n", "A", "k", "1"},
        {"text after the closing bracket", "[A] ; note\nk=1\n", "A", "k", "1"},
        {"byte order mark", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "1"},
        {"entries before the first section are in none", "k=1\n[A]\n", "", "k", "default"},
        {"comments are no keys", "[A]\n;k=1\n#k=2\n", "A", "k", "default"},
        {"a line without '=' is no key", "[A]\nk\n", "A", "k", "default"},
    };
    for (const Case& c : cases) {
        IniFile ini(File(c.text));
        EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.expected) << c.name;
    }

    IniFile ini(File("[A]\nk=1\nK=2\nj=3\n[b]\n[a]\nx=1\n[B]\n"));
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"A", "b"}));
    EXPECT_EQ(ini.Keys("a"), (std::vector<std::string>{"k", "j"}));
}

TEST_F(IniFileTest, WriteRefusesNamesAndValuesThatWouldNotReadBack) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"A", "k", "two\nlines"}, {"A", "k", "cr\r"}, {"A\n[B]", "k", "v"}, {"A]", "k", "v"},
        {"A", "", "v"},           {"A", "k=j", "v"},  {"A", " k", "v"},     {"A", "[k]", "v"},
        {"A", ";k", "v"},         {"A", "k", " v"},   {"A", "k", "v\t"},    {"A", "k", "  "},
    };
    const std::string before = "[A]\nk=1\n";
    IniFile ini(File(before));
    for (const Case& c : cases) {
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), std::invalid_argument)
            << c.section << "/" << c.key << "/" << c.value;
    }
    EXPECT_EQ(ReadTextFile(ini.Path()), before);
    EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
}

TEST_F(IniFileTest, ValuesWithInnerBlanksAndEmptyValuesReadBackAsWritten) {
    IniFile ini(File("[A]\n"));
    for (const char* value : {"a b", "", "x\ty"}) {
        ini.WriteString("A", "k", value);
        EXPECT_EQ(ini.ReadString("A", "k", "default"), value);
    }
}

TEST_F(IniFileTest, LongRunsOfBlankAndCommentLinesAroundEntriesAreKeptAndSkipped) {
    const std::string blanks(100000, '\n');
    const std::string text = blanks + "[A]\r\n" + blanks + "; note\nk=1\n" + blanks;
    IniFile ini(File(text));
    EXPECT_EQ(ini.ReadInteger("A", "k", 0), 1);
    ini.WriteInteger("A", "j", 2);
    // The new key goes after the section's last entry; the file's first line end is LF.
    EXPECT_EQ(ReadTextFile(ini.Path()),
              blanks + "[A]\r\n" + blanks + "; note\nk=1\nj=2\n" + blanks);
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
