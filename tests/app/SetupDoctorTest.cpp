#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeSystemRoot.h"
#include "app/shared/SetupDoctor.h"

namespace velto::shared {
namespace {

using testing::FakeSystemRoot;
using Lines = std::vector<std::string>;

const SetupCheck& Find(const std::vector<SetupCheck>& checks, const std::string& name) {
    for (const SetupCheck& check : checks) {
        if (check.name == name) {
            return check;
        }
    }
    throw std::runtime_error("no check " + name);
}

// "{program}", "{data}", "{settings}", "{home}", "{plugins}" stand for the made-up computer's
// folders (with a trailing '/', but {settings} and {plugins}), so that a case names its exact
// text.
std::string Filled(std::string text, FakeSystemRoot& s) {
    const std::pair<const char*, std::string> fields[] = {
        {"{program}", (s.ProgramFolder() / "").string()}, {"{data}", s.DataFolder().string()},
        {"{settings}", s.SettingsFolder().string()},      {"{home}", (s.Home() / "").string()},
        {"{plugins}", s.PluginFolder().string()},
    };
    for (const auto& [field, value] : fields) {
        for (std::size_t at; (at = text.find(field)) != std::string::npos;) {
            text.replace(at, std::string(field).size(), value);
        }
    }
    return text;
}

Lines Filled(const Lines& lines, FakeSystemRoot& s) {
    Lines filled;
    for (const std::string& line : lines) {
        filled.push_back(Filled(line, s));
    }
    return filled;
}

const std::string kTrigger =
    "sudo udevadm trigger --action=change --subsystem-match=usb --attr-match=idVendor=0403 "
    "--attr-match=idProduct=6010";
const std::string kReload = "sudo udevadm control --reload-rules";
const Lines kInstallRule = {std::string("echo '") + kUdevRuleLine +
                                "' | sudo tee /etc/udev/rules.d/60-velto-loader.rules >/dev/null",
                            kReload, kTrigger};
const std::string kInstallNote =
    "writes the loader's rule, makes udev read it and applies it to a bridge plugged in";

// A fix must do no harm when pasted: each command stands alone (no prose after it), a trigger
// reaches the bridge only, no folder outside the user's home is handed over, and no driver is
// blacklisted for every FTDI adapter of the computer.
void ExpectHarmless(const SetupCheck& check, const std::filesystem::path& home) {
    for (const std::string& command : check.fix) {
        SCOPED_TRACE(command);
        EXPECT_EQ(command.find(", then"), std::string::npos);
        EXPECT_EQ(command.find("blacklist"), std::string::npos);
        if (command.find("udevadm trigger") != std::string::npos) {
            EXPECT_EQ(command, kTrigger);
        }
        if (const std::size_t at = command.find("chown"); at != std::string::npos) {
            const std::string target = command.substr(command.rfind(' ') + 1);
            const auto relative = std::filesystem::path(target).lexically_relative(home);
            EXPECT_FALSE(relative.empty() || *relative.begin() == ".." || relative == ".")
                << "chown outside the home folder";
        }
    }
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

// One thing changed on a correct computer, the check that must name it, and its exact fix.
struct BrokenThing {
    const char* what;
    std::function<void(FakeSystemRoot&)> breakIt;
    const char* check;
    CheckStatus status;
    const char* message;  // exactly, after Filled
    Lines fix;
    const char* note;
};

void Remove(const std::filesystem::path& path) {
    std::filesystem::remove_all(path);
}

// The shipped rule without the uaccess tag: the node goes to group plugdev only.
void GroupOnlyRule(FakeSystemRoot& s) {
    FakeSystemRoot::WriteFile(
        s.Under("/usr/lib/udev/rules.d/60-velto-loader.rules"),
        "SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6010\", "
        "MODE=\"0660\", GROUP=\"plugdev\"\n");
}

const std::vector<BrokenThing>& BrokenThings() {
    static const std::vector<BrokenThing> things = {
        {"no bridge plugged in",
         [](auto& s) { Remove(s.Root() / "sys/bus/usb/devices/1-2"); },
         "bridge",
         CheckStatus::Problem,
         "no FT2232 bridge (0403:6010) plugged in",
         {},
         "plug the programmer's USB cable in, then run velto doctor again (without hardware, "
         "VELTO_LINK=sim runs the loader on a simulated programmer)"},
        {"only another FTDI device",
         [](auto& s) {
             Remove(s.Root() / "sys/bus/usb/devices/1-2");
             s.AddUsbDevice("1-3", "0403", "6001", 1, 7, {""});
         },
         "bridge",
         CheckStatus::Problem,
         "no FT2232 bridge (0403:6010) plugged in",
         {},
         "plug the programmer's USB cable in, then run velto doctor again (without hardware, "
         "VELTO_LINK=sim runs the loader on a simulated programmer)"},
        {"no udev rule", [](auto& s) { Remove(s.Under("/usr/lib/udev")); }, "udev-rule",
         CheckStatus::Problem,
         "no udev rule gives access to 0403:6010 (looked in /etc/udev/rules.d, "
         "/run/udev/rules.d, /usr/lib/udev/rules.d, /lib/udev/rules.d)",
         kInstallRule, kInstallNote.c_str()},
        {"our rule names another product",
         [](auto& s) {
             Remove(s.Under("/usr/lib/udev"));
             FakeSystemRoot::WriteFile(
                 s.Under("/etc/udev/rules.d/60-velto-loader.rules"),
                 "SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", "
                 "MODE=\"0666\"\n");
         },
         "udev-rule", CheckStatus::Problem,
         "/etc/udev/rules.d/60-velto-loader.rules does not give access to 0403:6010", kInstallRule,
         kInstallNote.c_str()},
        {"the rule commented out",
         [](auto& s) {
             FakeSystemRoot::WriteFile(s.Under("/usr/lib/udev/rules.d/60-velto-loader.rules"),
                                       std::string("# ") + kUdevRuleLine + "\n");
         },
         "udev-rule", CheckStatus::Problem,
         "/usr/lib/udev/rules.d/60-velto-loader.rules does not give access to 0403:6010",
         kInstallRule, kInstallNote.c_str()},
        {"the rule hidden by an empty file of its name in /etc",
         [](auto& s) {
             FakeSystemRoot::WriteFile(s.Under("/etc/udev/rules.d/60-velto-loader.rules"), "");
         },
         "udev-rule",
         CheckStatus::Problem,
         "/etc/udev/rules.d/60-velto-loader.rules hides "
         "/usr/lib/udev/rules.d/60-velto-loader.rules, the rule that gives access to 0403:6010",
         {"sudo rm /etc/udev/rules.d/60-velto-loader.rules", kReload, kTrigger},
         "removes the file that hides the loader's rule, makes udev read the rules again and "
         "applies them to a bridge plugged in"},
        {"a rule for group plugdev only, which the user is not in",
         GroupOnlyRule,
         "udev-rule",
         CheckStatus::Problem,
         "/usr/lib/udev/rules.d/60-velto-loader.rules gives 0403:6010 to group plugdev (mode "
         "0660), and 54321 is not in it",
         {"sudo usermod -aG plugdev 54321"},
         "a new group counts from the next login: log out and in again"},
        {"a rule for root only",
         [](auto& s) {
             FakeSystemRoot::WriteFile(s.Under("/usr/lib/udev/rules.d/60-velto-loader.rules"),
                                       "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6010\", "
                                       "MODE=\"0600\"\n");
         },
         "udev-rule", CheckStatus::Problem,
         "/usr/lib/udev/rules.d/60-velto-loader.rules gives 0403:6010 to root only (mode 0600), "
         "not to 54321",
         kInstallRule,
         "writes the loader's rule (the uaccess tag and group plugdev), makes udev read it and "
         "applies it to a bridge plugged in"},
        {"ftdi_sio on channel A",
         [](auto& s) { s.BindDriver("1-2:1.0", "ftdi_sio"); },
         "kernel-driver",
         CheckStatus::Warning,
         "ftdi_sio holds 1-2:1.0 (channel A, the programmer's); libftdi1 detaches it when it "
         "opens the bridge",
         {"echo -n 1-2:1.0 | sudo tee /sys/bus/usb/drivers/ftdi_sio/unbind"},
         "only if velto cannot open the bridge (\"Error Opening USB Port\"): this frees channel A "
         "until the bridge is plugged in again. A 'blacklist ftdi_sio' line in /etc/modprobe.d "
         "would keep the driver off for good, but then no FTDI serial adapter on this PC works"},
        {"ftdi_sio on both channels: only channel A is unbound",
         [](auto& s) {
             s.BindDriver("1-2:1.0", "ftdi_sio");
             s.BindDriver("1-2:1.1", "ftdi_sio");
         },
         "kernel-driver",
         CheckStatus::Warning,
         "ftdi_sio holds 1-2:1.0 (channel A, the programmer's); libftdi1 detaches it when it "
         "opens the bridge",
         {"echo -n 1-2:1.0 | sudo tee /sys/bus/usb/drivers/ftdi_sio/unbind"},
         "only if velto cannot open the bridge (\"Error Opening USB Port\"): this frees channel A "
         "until the bridge is plugged in again. A 'blacklist ftdi_sio' line in /etc/modprobe.d "
         "would keep the driver off for good, but then no FTDI serial adapter on this PC works"},
        {"a node udev has not given the rule's access yet",
         [](auto& s) { ::chmod(s.BridgeNode().c_str(), 0664); },
         "usb-access",
         CheckStatus::Problem,
         nullptr,
         {kTrigger},
         "the rule came after the bridge was plugged in: this applies it (so does plugging the "
         "programmer in again)"},
        {"USB node missing",
         [](auto& s) { Remove(s.BridgeNode()); },
         "usb-access",
         CheckStatus::Problem,
         "/dev/bus/usb/001/005 is missing",
         {},
         "unplug the programmer and plug it in again"},
        {"DEVICES.INI missing",
         [](auto& s) { Remove(s.ProgramFolder() / "DEVICES.INI"); },
         "program-files",
         CheckStatus::Problem,
         "in {program}: DEVICES.INI missing",
         {},
         "put DEVICES.INI and progsetting.ini into {program}, or set VELTO_PROGRAM_DIR to a "
         "folder that holds them"},
        {"progsetting.ini a folder",
         [](auto& s) {
             Remove(s.ProgramFolder() / "progsetting.ini");
             std::filesystem::create_directories(s.ProgramFolder() / "progsetting.ini");
         },
         "program-files",
         CheckStatus::Problem,
         "in {program}: progsetting.ini unreadable: Is a directory",
         {},
         "put DEVICES.INI and progsetting.ini into {program}, or set VELTO_PROGRAM_DIR to a "
         "folder that holds them"},
        {"a firmware file missing",
         [](auto& s) { Remove(s.ProgramFolder() / "FirmWare" / "brennick.upd"); },
         "firmware-files",
         CheckStatus::Warning,
         "missing: {program}FirmWare/brennick.upd (FirmwareZRMSuper); needed only when a "
         "programmer asks for a firmware update",
         {"mkdir -p {program}FirmWare"},
         "then copy the .upd files from Velto support into {program}FirmWare/; in "
         "/var/lib/velto/FirmWare/ (sudo) they serve every user of this computer"},
        {"the firmware file progsetting.ini names missing",
         [](auto& s) {
             FakeSystemRoot::WriteFile(s.ProgramFolder() / "progsetting.ini",
                                       "[AppSetting]\nFirmwareZRM=firmware\\Custom.upd\n");
         },
         "firmware-files",
         CheckStatus::Warning,
         "missing: {program}FirmWare/Custom.upd (FirmwareZRM); needed only when a programmer "
         "asks for a firmware update",
         {"mkdir -p {program}FirmWare"},
         "then copy the .upd files from Velto support into {program}FirmWare/; in "
         "/var/lib/velto/FirmWare/ (sudo) they serve every user of this computer"},
        {"a folder where a firmware file belongs",
         [](auto& s) {
             Remove(s.ProgramFolder() / "FirmWare" / "zrmpicusb.upd");
             std::filesystem::create_directories(s.ProgramFolder() / "FirmWare" / "zrmpicusb.upd");
         },
         "firmware-files",
         CheckStatus::Problem,
         "cannot read {program}FirmWare/zrmpicusb.upd: Is a directory",
         {},
         "something else stands where the firmware file belongs: move it away, then copy the "
         "firmware file there"},
        {"a damaged firmware file",
         [](auto& s) {
             FakeSystemRoot::WriteFile(s.ProgramFolder() / "FirmWare/zrmpicusb.upd", "x\n");
         },
         "firmware-files",
         CheckStatus::Warning,
         "{program}FirmWare/zrmpicusb.upd: Firmware file Corrupted; needed only when a "
         "programmer asks for a firmware update",
         {},
         "replace it with the firmware file from Velto support of the version progsetting.ini "
         "expects"},
        {"a firmware file of another version",
         [](auto& s) {
             FakeSystemRoot::WriteFile(s.ProgramFolder() / "FirmWare/brennick.upd",
                                       FakeSystemRoot::Firmware(0x81));
         },
         "firmware-files",
         CheckStatus::Warning,
         "{program}FirmWare/brennick.upd: Firmware File version is incorrect (progsetting.ini "
         "expects 80); needed only when a programmer asks for a firmware update",
         {},
         "replace it with the firmware file from Velto support of the version progsetting.ini "
         "expects"},
        {"a file where the settings folder goes",
         [](auto& s) {
             Remove(s.SettingsFolder().parent_path());
             FakeSystemRoot::WriteFile(s.SettingsFolder().parent_path(), "");
         },
         "settings-folder",
         CheckStatus::Problem,
         "{home}.local/share/velto is not a folder, so {settings}/ cannot be created",
         {"mv {home}.local/share/velto {home}.local/share/velto.old", "mkdir -p {settings}"},
         "keeps the file under another name and makes the folder"},
        {"a settings folder another user made",
         [](auto& s) { ::chmod(s.SettingsFolder().c_str(), 0755); },
         "settings-folder",
         CheckStatus::Problem,
         nullptr,
         {"sudo chown -R 54321: {settings}"},
         "gives the settings folder and its files back to 54321"},
        {"no settings folder, and its parent another user's",
         [](auto& s) {
             Remove(s.SettingsFolder().parent_path());
             ::chmod(s.SettingsFolder().parent_path().parent_path().c_str(), 0755);
         },
         "settings-folder",
         CheckStatus::Problem,
         nullptr,
         {"sudo chown 54321: {home}.local/share", "mkdir -p {settings}"},
         "gives 54321 back a folder of their home, then makes the settings folder"},
        {"no home folder at all: nothing above it is handed over",
         [](auto& s) { Remove(s.Home()); },
         "settings-folder",
         CheckStatus::Problem,
         nullptr,
         {},
         "set XDG_DATA_HOME to a folder of yours, or ask the computer's administrator"},
        {"no display",
         [](auto& s) { s.Environment().erase("DISPLAY"); },
         "window-platform",
         CheckStatus::Warning,
         "no display for the window: DISPLAY is not set (Qt platform 'xcb'); velto needs none",
         {},
         "run velto-loader in a desktop session (or over ssh -X); QT_QPA_PLATFORM=offscreen runs "
         "it without one"},
        {"a display that does not answer",
         [](auto& s) { s.DisplayFailure() = "no X server answers on DISPLAY=:0 (refused)"; },
         "window-platform",
         CheckStatus::Problem,
         "Qt platform 'xcb' ({plugins}/libqxcb.so), but no X server answers on DISPLAY=:0 "
         "(refused)",
         {},
         "start velto-loader in the desktop session the display belongs to (or over ssh -X), or "
         "unset the variable where no display is meant to be; velto needs none"},
        {"no xcb plugin",
         [](auto& s) { Remove(s.PluginFolder() / "libqxcb.so"); },
         "window-platform",
         CheckStatus::Problem,
         "Qt platform plugin 'xcb' not found in {plugins}",
         {"sudo apt install --reinstall libqt6gui6"},
         ""},
        {"a plugin path without the plugin",
         [](auto& s) {
             Remove(s.PluginFolder() / "libqxcb.so");
             s.Environment()["QT_QPA_PLATFORM_PLUGIN_PATH"] = "/nowhere";
         },
         "window-platform",
         CheckStatus::Problem,
         "Qt platform plugin 'xcb' not found in /nowhere, {plugins}",
         {"unset QT_QPA_PLATFORM_PLUGIN_PATH"},
         "or install the plugin: sudo apt install libqt6gui6"},
        {"an unknown platform",
         [](auto& s) { s.Environment()["QT_QPA_PLATFORM"] = "bogus"; },
         "window-platform",
         CheckStatus::Problem,
         "unknown Qt platform 'bogus' in QT_QPA_PLATFORM",
         {"unset QT_QPA_PLATFORM"},
         "Qt then picks the platform of the session"},
        {"the window not installed",
         [](auto& s) { s.WindowInstalled() = false; },
         "window-platform",
         CheckStatus::NotChecked,
         "not checked: velto-loader, the window, is not installed (velto needs no window)",
         {"sudo apt install velto-loader"},
         "only for the window"},
    };
    return things;
}

// Each broken thing is named by its own check, with the exact fix, and by no other: the checks
// a missing bridge keeps from looking say so. No fix does harm.
TEST(SetupDoctor, NamesEachBrokenThingInItsOwnCheckWithItsExactFix) {
    for (const BrokenThing& thing : BrokenThings()) {
        SCOPED_TRACE(thing.what);
        FakeSystemRoot system;
        thing.breakIt(system);
        const std::vector<SetupCheck> checks = RunSetupChecks(system.Facts());
        const SetupCheck& named = Find(checks, thing.check);
        EXPECT_EQ(named.status, thing.status);
        if (thing.message != nullptr) {
            EXPECT_EQ(named.message, Filled(thing.message, system));
        }
        EXPECT_EQ(named.fix, Filled(thing.fix, system));
        EXPECT_EQ(named.note, Filled(thing.note, system));
        const bool noBridge = std::string(thing.check) == "bridge";
        for (const SetupCheck& check : checks) {
            ExpectHarmless(check, system.Home());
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
