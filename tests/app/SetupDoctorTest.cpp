#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "FakeSystemRoot.h"
#include "app/shared/SetupDoctor.h"

namespace velto::shared {
namespace {

using testing::FakeSystemRoot;

const SetupCheck& Find(const std::vector<SetupCheck>& checks, const std::string& name) {
    for (const SetupCheck& check : checks) {
        if (check.name == name) {
            return check;
        }
    }
    throw std::runtime_error("no check " + name);
}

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
        EXPECT_EQ(checks[i].fix, "") << checks[i].name;
    }
    EXPECT_TRUE(SetupPasses(checks));
    EXPECT_EQ(Find(checks, "bridge").message,
              "FT2232 bridge 0403:6010 at USB 1-2 (/dev/bus/usb/001/005)");
    EXPECT_EQ(Find(checks, "udev-rule").message,
              "/usr/lib/udev/rules.d/60-velto-loader.rules gives access to 0403:6010");
    EXPECT_EQ(Find(checks, "window-platform").message,
              "Qt platform 'xcb' (/usr/lib/qt6/plugins/platforms/libqxcb.so) on DISPLAY=:0");
}

// One thing changed on a correct computer, and the check that must name it.
struct BrokenThing {
    const char* what;
    std::function<void(FakeSystemRoot&)> breakIt;
    const char* check;
    CheckStatus status;
    const char* message;  // a part of the check's message
    const char* fix;      // a part of its fix
};

void Remove(const std::filesystem::path& path) {
    std::filesystem::remove_all(path);
}

const std::vector<BrokenThing>& BrokenThings() {
    static const std::vector<BrokenThing> things = {
        {"no bridge plugged in", [](auto& s) { Remove(s.Root() / "sys/bus/usb/devices/1-2"); },
         "bridge", CheckStatus::Problem, "no FT2232 bridge (0403:6010) plugged in",
         "plug the programmer's USB cable in"},
        {"only another FTDI device",
         [](auto& s) {
             Remove(s.Root() / "sys/bus/usb/devices/1-2");
             s.AddUsbDevice("1-3", "0403", "6001", 1, 7, {""});
         },
         "bridge", CheckStatus::Problem, "no FT2232 bridge", "plug"},
        {"no udev rule", [](auto& s) { Remove(s.Under("/usr/lib/udev")); }, "udev-rule",
         CheckStatus::Problem,
         "no udev rule gives access to 0403:6010 (looked in /etc/udev/rules.d, "
         "/run/udev/rules.d, /usr/lib/udev/rules.d, /lib/udev/rules.d)",
         "| sudo tee /etc/udev/rules.d/60-velto-loader.rules && sudo udevadm control "
         "--reload-rules && sudo udevadm trigger"},
        {"our rule names another product",
         [](auto& s) {
             Remove(s.Under("/usr/lib/udev"));
             FakeSystemRoot::WriteFile(
                 s.Under("/etc/udev/rules.d/60-velto-loader.rules"),
                 "SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", "
                 "MODE=\"0666\"\n");
         },
         "udev-rule", CheckStatus::Problem,
         "/etc/udev/rules.d/60-velto-loader.rules does not give access to 0403:6010",
         "ATTRS{idProduct}==\"6010\""},
        {"the rule commented out",
         [](auto& s) {
             FakeSystemRoot::WriteFile(s.Under("/usr/lib/udev/rules.d/60-velto-loader.rules"),
                                       std::string("# ") + kUdevRuleLine + "\n");
         },
         "udev-rule", CheckStatus::Problem, "does not give access to 0403:6010", "udevadm"},
        {"the rule hidden by an empty file of its name in /etc",
         [](auto& s) {
             FakeSystemRoot::WriteFile(s.Under("/etc/udev/rules.d/60-velto-loader.rules"), "");
         },
         "udev-rule", CheckStatus::Problem,
         "/etc/udev/rules.d/60-velto-loader.rules hides "
         "/usr/lib/udev/rules.d/60-velto-loader.rules",
         "sudo rm /etc/udev/rules.d/60-velto-loader.rules"},
        {"ftdi_sio on channel A", [](auto& s) { s.BindDriver("1-2:1.0", "ftdi_sio"); },
         "kernel-driver", CheckStatus::Warning,
         "ftdi_sio holds 1-2:1.0; libftdi1 detaches it when it opens the bridge",
         "if velto cannot open the bridge: echo -n 1-2:1.0 | sudo tee "
         "/sys/bus/usb/drivers/ftdi_sio/unbind (until replugged; "
         "for good: echo 'blacklist ftdi_sio' | sudo tee /etc/modprobe.d/velto-ftdi.conf"},
        {"ftdi_sio on both channels",
         [](auto& s) {
             s.BindDriver("1-2:1.0", "ftdi_sio");
             s.BindDriver("1-2:1.1", "ftdi_sio");
         },
         "kernel-driver", CheckStatus::Warning, "ftdi_sio holds 1-2:1.0, ftdi_sio holds 1-2:1.1",
         "echo -n 1-2:1.0 | sudo tee /sys/bus/usb/drivers/ftdi_sio/unbind && echo -n 1-2:1.1 | "
         "sudo tee /sys/bus/usb/drivers/ftdi_sio/unbind"},
        {"USB node only for root", [](auto& s) { ::chmod(s.BridgeNode().c_str(), 0664); },
         "usb-access", CheckStatus::Problem,
         "no read and write access to /dev/bus/usb/001/005 for 54321 (owner root, group root, "
         "mode 0664)",
         "install the udev rule (see udev-rule), then unplug the programmer and plug it in"},
        {"USB node missing", [](auto& s) { Remove(s.BridgeNode()); }, "usb-access",
         CheckStatus::Problem, "/dev/bus/usb/001/005 is missing", "unplug the programmer"},
        {"DEVICES.INI missing", [](auto& s) { Remove(s.ProgramFolder() / "DEVICES.INI"); },
         "program-files", CheckStatus::Problem, "DEVICES.INI missing",
         "sudo apt install --reinstall velto"},
        {"progsetting.ini a folder",
         [](auto& s) {
             Remove(s.ProgramFolder() / "progsetting.ini");
             std::filesystem::create_directories(s.ProgramFolder() / "progsetting.ini");
         },
         "program-files", CheckStatus::Problem, "progsetting.ini unreadable: Is a directory",
         "VELTO_PROGRAM_DIR"},
        {"a firmware file missing",
         [](auto& s) { Remove(s.ProgramFolder() / "FirmWare" / "brennick.upd"); }, "firmware-files",
         CheckStatus::Warning,
         "FirmWare/brennick.upd (FirmwareZRMSuper); needed only when a programmer asks for a "
         "firmware update",
         "copy the .upd files from Velto support into"},
        {"the firmware file progsetting.ini names missing",
         [](auto& s) {
             FakeSystemRoot::WriteFile(s.ProgramFolder() / "progsetting.ini",
                                       "[AppSetting]\nFirmwareZRM=firmware\\Custom.upd\n");
         },
         "firmware-files", CheckStatus::Warning, "FirmWare/Custom.upd (FirmwareZRM)", "FirmWare"},
        {"a firmware file unreadable",
         [](auto& s) {
             Remove(s.ProgramFolder() / "FirmWare" / "zrmpicusb.upd");
             std::filesystem::create_directories(s.ProgramFolder() / "FirmWare" / "zrmpicusb.upd");
         },
         "firmware-files", CheckStatus::Problem,
         "cannot read FirmWare/zrmpicusb.upd: Is a directory", "chmod"},
        {"a file where the settings folder goes",
         [](auto& s) {
             Remove(s.SettingsFolder().parent_path());
             FakeSystemRoot::WriteFile(s.SettingsFolder().parent_path(), "");
         },
         "settings-folder", CheckStatus::Problem, "velto is not a folder, so", "mv "},
        {"no display", [](auto& s) { s.Environment().erase("DISPLAY"); }, "window-platform",
         CheckStatus::Warning, "no display for the window: DISPLAY is not set (Qt platform 'xcb')",
         "run velto-loader in a desktop session"},
        {"no xcb plugin",
         [](auto& s) { Remove(s.Under(FakeSystemRoot::kPluginFolder) / "libqxcb.so"); },
         "window-platform", CheckStatus::Problem,
         "Qt platform plugin 'xcb' not found in /usr/lib/qt6/plugins/platforms",
         "sudo apt install --reinstall libqt6gui6"},
        {"a plugin path without the plugin",
         [](auto& s) {
             Remove(s.Under(FakeSystemRoot::kPluginFolder) / "libqxcb.so");
             s.Environment()["QT_QPA_PLATFORM_PLUGIN_PATH"] = "/nowhere";
         },
         "window-platform", CheckStatus::Problem, "not found in /nowhere, /usr/lib/qt6",
         "unset QT_QPA_PLATFORM_PLUGIN_PATH"},
        {"an unknown platform", [](auto& s) { s.Environment()["QT_QPA_PLATFORM"] = "bogus"; },
         "window-platform", CheckStatus::Problem, "unknown Qt platform 'bogus' in QT_QPA_PLATFORM",
         "unset QT_QPA_PLATFORM"},
    };
    return things;
}

// Each broken thing is named by its own check, with the command that fixes it, and by no
// other: the checks a missing bridge keeps from looking say so.
TEST(SetupDoctor, NamesEachBrokenThingInItsOwnCheck) {
    for (const BrokenThing& thing : BrokenThings()) {
        SCOPED_TRACE(thing.what);
        FakeSystemRoot system;
        thing.breakIt(system);
        const std::vector<SetupCheck> checks = RunSetupChecks(system.Facts());
        const SetupCheck& named = Find(checks, thing.check);
        EXPECT_EQ(named.status, thing.status);
        EXPECT_NE(named.message.find(thing.message), std::string::npos) << named.message;
        EXPECT_NE(named.fix.find(thing.fix), std::string::npos) << named.fix;
        const bool noBridge = std::string(thing.check) == "bridge";
        for (const SetupCheck& check : checks) {
            if (check.name == thing.check) {
                continue;
            }
            const bool blind =
                noBridge && (check.name == "kernel-driver" || check.name == "usb-access");
            EXPECT_EQ(check.status, blind ? CheckStatus::NotChecked : CheckStatus::Ok)
                << check.name << ": " << check.message;
            if (blind) {
                EXPECT_EQ(check.message, "not checked: no bridge plugged in");
            }
        }
        EXPECT_EQ(SetupPasses(checks), thing.status != CheckStatus::Problem);
    }
}

// Set-ups that differ from the usual one and still work.
TEST(SetupDoctor, AcceptsOtherWorkingSetUps) {
    struct Case {
        const char* what;
        std::function<void(FakeSystemRoot&)> change;
        const char* check;
        const char* message;
    };
    const Case cases[] = {
        {"the rule in /etc only, uaccess alone, ENV keys",
         [](auto& s) {
             Remove(s.Under("/usr/lib/udev"));
             FakeSystemRoot::WriteFile(s.Under("/etc/udev/rules.d/70-ftdi.rules"),
                                       "SUBSYSTEM==\"usb\", ENV{ID_VENDOR_ID}==\"0403\", \\\n"
                                       "  ENV{ID_MODEL_ID}==\"6010\", TAG+=\"uaccess\"\n");
         },
         "udev-rule", "/etc/udev/rules.d/70-ftdi.rules gives access to 0403:6010"},
        {"the bridge opened by a program", [](auto& s) { s.BindDriver("1-2:1.0", "usbfs"); },
         "kernel-driver", "no kernel driver holds the bridge"},
        {"the settings folder not created yet",
         [](auto& s) { Remove(s.SettingsFolder().parent_path()); }, "settings-folder",
         "velto/GANTRY/ can be created (the programs create it on first use)"},
        {"offscreen without a display",
         [](auto& s) {
             s.Environment().erase("DISPLAY");
             s.Environment()["QT_QPA_PLATFORM"] = "offscreen";
         },
         "window-platform", "Qt platform 'offscreen' (/usr/lib/qt6/plugins/platforms/"},
        {"a Wayland session without the Wayland plugin falls back to xcb",
         [](auto& s) {
             s.Environment()["XDG_SESSION_TYPE"] = "wayland";
             s.Environment()["WAYLAND_DISPLAY"] = "wayland-0";
         },
         "window-platform", "Qt platform 'xcb'"},
        {"the plugin found through QT_PLUGIN_PATH",
         [](auto& s) {
             Remove(s.Under(FakeSystemRoot::kPluginFolder));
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

// A node handed to a group: members pass, others are told to join it.
TEST(SetupDoctor, UsbAccessThroughTheNodesGroup) {
    FakeSystemRoot system;
    constexpr gid_t kGroup = 4242;
    if (::chown(system.BridgeNode().c_str(), 0, kGroup) != 0) {
        GTEST_SKIP() << "changing a file's group needs root";
    }
    ::chmod(system.BridgeNode().c_str(), 0660);
    SetupFacts facts = system.Facts();
    const SetupCheck outside = Find(RunSetupChecks(facts), "usb-access");
    EXPECT_EQ(outside.status, CheckStatus::Problem);
    EXPECT_NE(outside.fix.find("sudo usermod -aG 4242 54321, then log out and in again"),
              std::string::npos)
        << outside.fix;

    facts.user.groups = {kGroup};
    EXPECT_EQ(Find(RunSetupChecks(facts), "usb-access").status, CheckStatus::Ok);
}

}  // namespace
}  // namespace velto::shared
