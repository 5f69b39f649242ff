#include "store/ProgramFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
}  // namespace velto
