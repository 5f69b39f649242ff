#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "store/IniFile.h"
#include "support/TempDir.h"

namespace velto {
namespace {

using testing::ReadTextFile;
using testing::TempDir;
using testing::WriteTextFile;

TEST(IniFileBatchTest, KeysAreWrittenInOrderAsSingleWritesWouldWriteThem) {
    TempDir dir;
    WriteTextFile(dir / "a.ini",
                  "; kept\r\n[ProgSettings]\r\nDEL=7\r\nOther=x\r\n[Tail]\r\nz=1\r\n");
    IniFile batch(dir / "a.ini");
    batch.WriteStrings({{"ProgSettings", "PICFamily", "2"},
                        {"progsettings", "del", "40"},
                        {"Progsettings", "progUserId", "0"},
                        {"New", "k", "v"}});
    EXPECT_EQ(ReadTextFile(dir / "a.ini"),
              "; kept\r\n[ProgSettings]\r\nDEL=40\r\nOther=x\r\nPICFamily=2\r\nprogUserId=0\r\n"
              "[Tail]\r\nz=1\r\n[New]\r\nk=v\r\n");
    EXPECT_EQ(batch.ReadInteger("ProgSettings", "PICFamily", -1), 2);

    // The same keys written one by one give the same file.
    WriteTextFile(dir / "b.ini",
                  "; kept\r\n[ProgSettings]\r\nDEL=7\r\nOther=x\r\n[Tail]\r\nz=1\r\n");
    IniFile single(dir / "b.ini");
    single.WriteString("ProgSettings", "PICFamily", "2");
    single.WriteString("progsettings", "del", "40");
    single.WriteString("Progsettings", "progUserId", "0");
    single.WriteString("New", "k", "v");
    EXPECT_EQ(ReadTextFile(dir / "b.ini"), ReadTextFile(dir / "a.ini"));
}

TEST(IniFileBatchTest, AMissingFileIsCreatedWithOneSection) {
    TempDir dir;
    IniFile ini(dir / "new.ini");
    ini.WriteStrings({{"S", "a", "1"}, {"s", "b", "2"}, {"S", "A", "3"}});
    EXPECT_EQ(ReadTextFile(dir / "new.ini"), "[S]\na=3\nb=2\n");
}

TEST(IniFileBatchTest, ABadEntryWritesNothing) {
    TempDir dir;
    WriteTextFile(dir / "a.ini", "[S]\na=1\n");
    IniFile ini(dir / "a.ini");
    EXPECT_THROW(ini.WriteStrings({{"S", "a", "2"}, {"S", "b", "two\nlines"}}),
                 std::invalid_argument);
    EXPECT_EQ(ReadTextFile(dir / "a.ini"), "[S]\na=1\n");
}

TEST(IniFileBatchTest, AFailedSaveThrowsAndLeavesTheReadsAsTheFileIs) {
    TempDir dir;
    IniFile ini(dir / "missing-folder" / "a.ini");
    EXPECT_THROW(ini.WriteStrings({{"S", "a", "2"}}), std::runtime_error);
    EXPECT_EQ(ini.ReadString("S", "a", "none"), "none");
}

}  // namespace
}  // namespace velto
