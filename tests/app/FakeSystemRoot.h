#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/shared/SetupFacts.h"
#include "app/shared/UdevRuleCheck.h"
#include "firmware/FirmwareImage.h"
#include "support/TempDir.h"

namespace velto::testing {

// A made-up computer for the set-up checks, correctly set up until a test breaks something:
// sysfs with one FT2232 bridge at 1-2 (bus 1, device 5) and no driver on its two interfaces,
// its /dev/bus/usb node open to everyone, the shipped udev rule in /usr/lib/udev/rules.d, a
// program folder with its files and the firmware files progsetting.ini names, a home folder
// whose settings folder the made-up user may write, the xcb platform plugin in a Qt plugin
// folder outside the root (the window's Qt is this computer's, whatever the root) and a
// display that answers.
class FakeSystemRoot {
  public:
    static constexpr uid_t kUser = 54321;
    // The firmware versions a progsetting.ini without version keys expects.
    static constexpr std::uint8_t kHandheldVersion = 0xC0;
    static constexpr std::uint8_t kPortableVersion = 0x80;

    FakeSystemRoot() {
        AddUsbDevice("1-2", "0403", "6010", 1, 5, {"", ""});
        WriteFile(root_ / "usr/lib/udev/rules.d" / shared::kUdevRuleFile,
                  std::string("# the programmer\n") + shared::kUdevRuleLine + "\n");
        WriteFile(program_ / "DEVICES.INI", "[PIC16F84A]\n");
        WriteFile(program_ / "progsetting.ini",
                  "[AppSetting]\nFirmwareZRM=FirmWare\\zrmpicusb.upd\n"
                  "FirmwareZRMSuper=FirmWare\\brennick.upd\n");
        WriteFile(program_ / "FirmWare" / "zrmpicusb.upd", Firmware(kHandheldVersion));
        WriteFile(program_ / "FirmWare" / "brennick.upd", Firmware(kPortableVersion));
        // The made-up user is nobody on this computer: the folders of its home are open to
        // everyone, so that it may write there whoever runs the test.
        std::filesystem::create_directories(settings_);
        for (std::filesystem::path folder = settings_; folder != dir_.Path();
             folder = folder.parent_path()) {
            ::chmod(folder.c_str(), 0777);
        }
        WriteFile(plugins_ / "libqxcb.so", "");
        WriteFile(plugins_ / "libqoffscreen.so", "");
        environment_["DISPLAY"] = ":0";
    }

    // A firmware file of `version` holding a few bytes of firmware.
    static std::string Firmware(std::uint8_t version) {
        return firmware::PackFirmware(":020000000102FB\r\n:00000001FF\r\n", version);
    }

    std::filesystem::path Under(const std::filesystem::path& systemPath) const {
        return root_ / systemPath.relative_path();
    }

    // A USB device folder with one interface folder per entry of `drivers` (empty: no driver
    // bound), and its device node, readable and writable by everyone.
    void AddUsbDevice(const std::string& name, const std::string& vendor,
                      const std::string& product, int bus, int device,
                      const std::vector<std::string>& drivers) {
        const std::filesystem::path devices = root_ / "sys/bus/usb/devices";
        WriteFile(devices / name / "idVendor", vendor + "\n");
        WriteFile(devices / name / "idProduct", product + "\n");
        WriteFile(devices / name / "busnum", std::to_string(bus) + "\n");
        WriteFile(devices / name / "devnum", std::to_string(device) + "\n");
        for (std::size_t i = 0; i < drivers.size(); ++i) {
            const std::filesystem::path interface = devices / (name + ":1." + std::to_string(i));
            std::filesystem::create_directories(interface);
            if (!drivers[i].empty()) {
                std::filesystem::create_directory_symlink(
                    "../../../../bus/usb/drivers/" + drivers[i], interface / "driver");
            }
        }
        char node[32];
        std::snprintf(node, sizeof node, "dev/bus/usb/%03d/%03d", bus, device);
        WriteFile(root_ / node, "");
        ::chmod((root_ / node).c_str(), 0666);
    }

    void BindDriver(const std::string& interface, const std::string& driver) {
        std::filesystem::create_directory_symlink(
            "../../../../bus/usb/drivers/" + driver,
            root_ / "sys/bus/usb/devices" / interface / "driver");
    }

    std::filesystem::path BridgeNode() const { return root_ / "dev/bus/usb/001/005"; }

    static void WriteFile(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        WriteTextFile(path, text);
    }

    std::filesystem::path& ProgramFolder() { return program_; }
    std::filesystem::path& SettingsFolder() { return settings_; }
    const std::filesystem::path& Home() const { return home_; }
    std::filesystem::path DataFolder() const { return home_ / ".local/share/velto/"; }
    const std::filesystem::path& PluginFolder() const { return plugins_; }
    std::map<std::string, std::string>& Environment() { return environment_; }
    const std::filesystem::path& Root() const { return root_; }
    std::vector<gid_t>& Groups() { return groups_; }
    bool& WindowInstalled() { return windowInstalled_; }
    // What the display connection answers: no value when the display is there.
    std::optional<std::string>& DisplayFailure() { return displayFailure_; }

    shared::SetupFacts Facts() const {
        shared::SetupFacts facts;
        facts.root = root_;
        facts.programFolder = program_;
        facts.settingsFolder = settings_ / "";
        facts.userDataFolder = DataFolder();
        facts.home = home_;
        facts.user = {kUser, kUser, groups_};
        facts.builtInPlatformPlugins = plugins_;
        facts.windowInstalled = windowInstalled_;
        facts.environment = [environment = environment_](const char* name) {
            const auto found = environment.find(name);
            return found == environment.end() ? std::nullopt
                                              : std::optional<std::string>(found->second);
        };
        facts.connectDisplay = [failure = displayFailure_](const std::string&, const std::string&,
                                                           const shared::EnvironmentLookup&) {
            return failure;
        };
        return facts;
    }

  private:
    TempDir dir_;
    std::filesystem::path root_ = dir_ / "root";
    std::filesystem::path program_ = dir_ / "program";
    std::filesystem::path home_ = dir_ / "home";
    std::filesystem::path settings_ = dir_ / "home/.local/share/velto/GANTRY";
    std::filesystem::path plugins_ = dir_ / "qt/plugins/platforms";
    std::map<std::string, std::string> environment_;
    std::vector<gid_t> groups_;
    bool windowInstalled_ = true;
    std::optional<std::string> displayFailure_;
};

}  // namespace velto::testing
