// Each thing that can be wrong with the set-up, the check that names it and the exact fix
// velto doctor prints for it.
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

}  // namespace
}  // namespace velto::shared
