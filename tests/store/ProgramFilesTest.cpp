#include "store/ProgramFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "support/TempDir.h"

namespace velto {
namespace {

using testing::TempDir;

TEST(ProgramFiles, ResolvesWindowsNamesIgnoringCase) {
    TempDir dir;
    std::filesystem::create_directory(dir / "FirmWare");
    testing::WriteTextFile(dir / "FirmWare" / "zrmpicusb.upd", "x");
    testing::WriteTextFile(dir / "DEVICES.INI", "x");

    EXPECT_EQ(ResolveProgramFile(dir.Path(), "firmware\\ZRMPICUSB.UPD"),
              dir / "FirmWare" / "zrmpicusb.upd");
    EXPECT_EQ(ResolveProgramFile(dir.Path(), "devices.ini"), dir / "DEVICES.INI");
    // A missing file keeps the name as written, so the caller's message names it.
    EXPECT_EQ(ResolveProgramFile(dir.Path(), "FirmWare\\new.upd"), dir / "FirmWare" / "new.upd");
}

TEST(ProgramFiles, SettingsFolderFollowsXdgDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(UserSettingsFolder(), std::filesystem::path("/tmp/xdg-test/velto/GANTRY/"));
    if (old) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

// Firmware files never belong in a package's folder: an installed program folder is searched
// last, after the user's data folder and the system-wide one, and a file found nowhere is named
// where it belongs. A build tree's or VELTO_PROGRAM_DIR's folder comes first, as the program's
// own.
TEST(ProgramFiles, FirmwareIsLookedForOutsideThePackagesFolder) {
    EXPECT_TRUE(IsInstalledProgramFolder("/usr/share/velto-loader/"));
    EXPECT_TRUE(IsInstalledProgramFolder("/opt/x/share/velto-loader"));
    EXPECT_FALSE(IsInstalledProgramFolder("/work/build/src/app/"));
    EXPECT_FALSE(IsInstalledProgramFolder("/usr/share/velto-loader/FirmWare"));

    using Paths = std::vector<std::filesystem::path>;
    EXPECT_EQ(
        FirmwareSearchFolders("/usr/share/velto-loader/", "/home/ann/.local/share/velto/",
                              kSystemFirmwareBase),
        (Paths{"/home/ann/.local/share/velto/", kSystemFirmwareBase, "/usr/share/velto-loader/"}));
    EXPECT_EQ(
        FirmwareSearchFolders("/work/build/src/app/", "/home/ann/.local/share/velto/",
                              kSystemFirmwareBase),
        (Paths{"/work/build/src/app/", "/home/ann/.local/share/velto/", kSystemFirmwareBase}));

    TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const std::filesystem::path installed = dir / "usr/share/velto-loader";
    std::filesystem::create_directories(installed / "FirmWare");
    testing::WriteTextFile(installed / "FirmWare" / "brennick.upd", "left by an older install");
    EXPECT_EQ(ResolveFirmwareFile(installed, "FirmWare\\zrmpicusb.upd"),
              dir / "data/velto/FirmWare/zrmpicusb.upd");
    EXPECT_EQ(ResolveFirmwareFile(installed, "FirmWare\\brennick.upd"),
              installed / "FirmWare/brennick.upd");
    std::filesystem::create_directories(dir / "data/velto/firmware");
    testing::WriteTextFile(dir / "data/velto/firmware/BRENNICK.UPD", "the user's");
    EXPECT_EQ(ResolveFirmwareFile(installed, "FirmWare\\brennick.upd"),
              dir / "data/velto/firmware/BRENNICK.UPD");
    if (old) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
}  // namespace velto
