#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "SetupDoctorSupport.h"
#include "app/shared/SetupDoctor.h"

namespace velto::shared {
namespace {

using namespace velto::shared::setup_test;

TEST(SetupDoctor, ACorrectlySetUpComputerPassesEveryCheck) {
    FakeSystemRoot system;
    const std::vector<SetupCheck> checks = RunSetupChecks(system.Facts());
    const std::vector<std::string> expected = {
        "bridge",        "udev-rule",      "kernel-driver",   "usb-access",
        "program-files", "firmware-files", "settings-folder", "window-platform"};
    ASSERT_EQ(checks.size(), expected.size());
    for (std::size_t i = 0; i < checks.size(); ++i) {
        EXPECT_EQ(checks[i].name, expected[i]);
        EXPECT_EQ(checks[i].status, CheckStatus::Ok) << checks[i].name << ": " << checks[i].message;
        EXPECT_EQ(checks[i].fix, Lines{}) << checks[i].name;
        EXPECT_EQ(checks[i].note, "") << checks[i].name;
    }
    EXPECT_TRUE(SetupPasses(checks));
    EXPECT_EQ(Find(checks, "bridge").message,
              "FT2232 bridge 0403:6010 at USB 1-2 (/dev/bus/usb/001/005)");
    EXPECT_EQ(Find(checks, "udev-rule").message,
              "/usr/lib/udev/rules.d/60-velto-loader.rules gives 0403:6010 to the user logged in "
              "at this computer (uaccess) and to group plugdev (mode 0660)");
    EXPECT_EQ(Find(checks, "firmware-files").message,
              Filled("{program}FirmWare/zrmpicusb.upd (version C0), "
                     "{program}FirmWare/brennick.upd (version 80)",
                     system));
    EXPECT_EQ(Find(checks, "window-platform").message,
              Filled("Qt platform 'xcb' ({plugins}/libqxcb.so) on DISPLAY=:0", system));
}

// Set-ups that differ from the usual one and still work.
TEST(SetupDoctor, AcceptsOtherWorkingSetUps) {
    struct Case {
        const char* what;
        std::function<void(FakeSystemRoot&)> change;
        const char* check;
        const char* message;
    };
    const gid_t plugdev = ::getgrnam("plugdev") != nullptr ? ::getgrnam("plugdev")->gr_gid : 0;
    const Case cases[] = {
        {"the rule in /etc only, uaccess alone, ENV keys",
         [](auto& s) {
             Remove(s.Under("/usr/lib/udev"));
             FakeSystemRoot::WriteFile(s.Under("/etc/udev/rules.d/70-ftdi.rules"),
                                       "SUBSYSTEM==\"usb\", ENV{ID_VENDOR_ID}==\"0403\", \\\n"
                                       "  ENV{ID_MODEL_ID}==\"6010\", TAG+=\"uaccess\"\n");
         },
         "udev-rule",
         "/etc/udev/rules.d/70-ftdi.rules gives 0403:6010 to the user logged in at this computer "
         "(uaccess)"},
        {"a rule for everyone",
         [](auto& s) {
             FakeSystemRoot::WriteFile(s.Under("/usr/lib/udev/rules.d/60-velto-loader.rules"),
                                       "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6010\", "
                                       "MODE=\"0666\"\n");
         },
         "udev-rule",
         "/usr/lib/udev/rules.d/60-velto-loader.rules gives 0403:6010 to everyone (mode 0666)"},
        {"a rule for a group the user is in",
         [plugdev](auto& s) {
             GroupOnlyRule(s);
             s.Groups() = {plugdev};
         },
         "udev-rule",
         "/usr/lib/udev/rules.d/60-velto-loader.rules gives 0403:6010 to group plugdev (mode "
         "0660), which 54321 is in"},
        {"the bridge opened by a program", [](auto& s) { s.BindDriver("1-2:1.0", "usbfs"); },
         "kernel-driver", "no kernel driver holds channel A, libftdi1 can claim it"},
        {"ftdi_sio on channel B only", [](auto& s) { s.BindDriver("1-2:1.1", "ftdi_sio"); },
         "kernel-driver",
         "no kernel driver holds channel A, libftdi1 can claim it (ftdi_sio holds 1-2:1.1, "
         "channel B, which the loader does not use)"},
        {"the settings folder not created yet",
         [](auto& s) { Remove(s.SettingsFolder().parent_path()); }, "settings-folder",
         "velto/GANTRY/ can be created (the programs create it on first use)"},
        {"offscreen without a display",
         [](auto& s) {
             s.Environment().erase("DISPLAY");
             s.Environment()["QT_QPA_PLATFORM"] = "offscreen";
         },
         "window-platform", "Qt platform 'offscreen' ("},
        {"a Wayland session without the Wayland plugin falls back to xcb",
         [](auto& s) {
             s.Environment()["XDG_SESSION_TYPE"] = "wayland";
             s.Environment()["WAYLAND_DISPLAY"] = "wayland-0";
         },
         "window-platform", "Qt platform 'xcb'"},
        {"the plugin found through QT_PLUGIN_PATH",
         [](auto& s) {
             Remove(s.PluginFolder());
             FakeSystemRoot::WriteFile(s.Root() / "qt/platforms/libqxcb.so", "");
             s.Environment()["QT_PLUGIN_PATH"] = "/nowhere:" + (s.Root() / "qt").string();
         },
         "window-platform", "/qt/platforms/libqxcb.so) on DISPLAY=:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSystemRoot system;
        c.change(system);
        const std::vector<SetupCheck> checks = RunSetupChecks(system.Facts());
        const SetupCheck& named = Find(checks, c.check);
        EXPECT_EQ(named.status, CheckStatus::Ok);
        EXPECT_NE(named.message.find(c.message), std::string::npos) << named.message;
        EXPECT_TRUE(SetupPasses(checks));
    }
}

// Installed, the program folder is the package's: firmware files are looked for in the user's
// data folder and in /var/lib/velto, and a missing one is pointed there, never into the
// package's folder.
TEST(SetupDoctor, FirmwareOfAnInstalledLoaderLivesOutsideThePackage) {
    FakeSystemRoot system;
    const std::filesystem::path installed = system.Root() / "usr/share/velto-loader";
    std::filesystem::create_directories(installed.parent_path());
    std::filesystem::rename(system.ProgramFolder(), installed);
    std::filesystem::remove_all(installed / "FirmWare");
    system.ProgramFolder() = installed;

    SetupCheck check = Find(RunSetupChecks(system.Facts()), "firmware-files");
    EXPECT_EQ(check.status, CheckStatus::Warning);
    EXPECT_EQ(check.fix, Lines{"mkdir -p " + (system.DataFolder() / "FirmWare").string()});
    EXPECT_NE(check.note.find("/var/lib/velto/FirmWare/ (sudo)"), std::string::npos);

    FakeSystemRoot::WriteFile(system.DataFolder() / "FirmWare/zrmpicusb.upd",
                              FakeSystemRoot::Firmware(FakeSystemRoot::kHandheldVersion));
    FakeSystemRoot::WriteFile(system.Under("/var/lib/velto/FirmWare/brennick.upd"),
                              FakeSystemRoot::Firmware(FakeSystemRoot::kPortableVersion));
    check = Find(RunSetupChecks(system.Facts()), "firmware-files");
    EXPECT_EQ(check.status, CheckStatus::Ok) << check.message;
    EXPECT_EQ(check.message,
              (system.DataFolder() / "FirmWare/zrmpicusb.upd").string() +
                  " (version C0), /var/lib/velto/FirmWare/brennick.upd (version 80)");

    std::filesystem::remove(installed / "DEVICES.INI");
    check = Find(RunSetupChecks(system.Facts()), "program-files");
    EXPECT_EQ(check.fix, Lines{"sudo apt install --reinstall velto"});
}

// A node handed to a group: members pass. Others are told to join it when udev has applied the
// rule (uaccess did not give them the node: they are not at the computer's screen), or to have
// the rule applied when the node predates it.
TEST(SetupDoctor, UsbAccessFollowsTheRuleInForce) {
    const group* plugdev = ::getgrnam("plugdev");
    if (plugdev == nullptr) {
        GTEST_SKIP() << "this system has no group plugdev";
    }
    FakeSystemRoot system;
    if (::chown(system.BridgeNode().c_str(), 0, plugdev->gr_gid) != 0) {
        GTEST_SKIP() << "changing a file's group needs root";
    }
    ::chmod(system.BridgeNode().c_str(), 0660);
    SetupCheck check = Find(RunSetupChecks(system.Facts()), "usb-access");
    EXPECT_EQ(check.status, CheckStatus::Problem);
    EXPECT_EQ(check.message,
              "no read and write access to /dev/bus/usb/001/005 for 54321 (owner root, group "
              "plugdev, mode 0660)");
    EXPECT_EQ(check.fix, Lines{"sudo usermod -aG plugdev 54321"});
    EXPECT_EQ(check.note,
              "uaccess gives the bridge only to the user logged in at this computer's own screen; "
              "from elsewhere (ssh) group plugdev does: log out and in again after this");

    system.Groups() = {plugdev->gr_gid};
    EXPECT_EQ(Find(RunSetupChecks(system.Facts()), "usb-access").status, CheckStatus::Ok);

    // No rule at all: the node's fix is the rule's.
    system.Groups() = {};
    std::filesystem::remove_all(system.Under("/usr/lib/udev"));
    check = Find(RunSetupChecks(system.Facts()), "usb-access");
    EXPECT_EQ(check.fix, kInstallRule);
    EXPECT_EQ(check.note, "no udev rule gives 54321 this access (see udev-rule)");
}

}  // namespace
}  // namespace velto::shared
