#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "CliTestSupport.h"
#include "FakeSystemRoot.h"

namespace velto::cli {
namespace {

using testing::FakeSystemRoot;

// `velto doctor` run on a made-up computer: the environment points the program and settings
// folders and the Qt plugin path into it, and is put back afterwards.
class DoctorCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        Set("VELTO_PROGRAM_DIR", system_.ProgramFolder().string());
        Set("XDG_DATA_HOME", system_.SettingsFolder().parent_path().parent_path().string());
        Set("QT_QPA_PLATFORM_PLUGIN_PATH", system_.PluginFolder().string());
        // A display that needs no server: the connection to one is SetupDoctor's to test.
        Set("DISPLAY", std::nullopt);
        Set("QT_QPA_PLATFORM", "offscreen");
        Set("HOME", system_.Home().string());
        Set("QT_PLUGIN_PATH", std::nullopt);
        Set("XDG_SESSION_TYPE", std::nullopt);
        Set("VELTO_DOCTOR_ROOT", std::nullopt);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

    void Set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

    testing::CliResult Run(const Args& args) {
        // velto-loader beside velto: the window is installed.
        FakeSystemRoot::WriteFile(system_.Root() / "bin" / "velto-loader", "");
        return testing::RunCli(system_.Root() / "bin" / "velto", args);
    }

    FakeSystemRoot system_;
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(DoctorCommand, PassesOnACorrectlySetUpComputer) {
    const auto result = Run({"doctor", "--root", system_.Root().string()});
    EXPECT_EQ(result.status, kExitOk) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("OK           bridge           FT2232 bridge 0403:6010 at USB 1-2 "
                              "(/dev/bus/usb/001/005)\n"
                              "OK           udev-rule        /usr/lib/udev/rules.d/"
                              "60-velto-loader.rules gives 0403:6010 to the user logged in at "
                              "this computer (uaccess) and to group plugdev (mode 0660)\n"
                              "OK           kernel-driver    "),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(result.out.ends_with("\nNo problems found.\n")) << result.out;
}

TEST_F(DoctorCommand, JsonNamesEachCheckWithItsFix) {
    system_.BindDriver("1-2:1.0", "ftdi_sio");
    std::filesystem::remove(system_.ProgramFolder() / "DEVICES.INI");
    Set("QT_QPA_PLATFORM", std::nullopt);
    const auto result = Run({"doctor", "--json", "--root", system_.Root().string()});
    EXPECT_EQ(result.status, kExitFailure);
    const nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["passed"], false);
    std::vector<std::string> names;
    for (const auto& check : report["checks"]) {
        names.push_back(check["name"]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"bridge", "udev-rule", "kernel-driver", "usb-access",
                                               "program-files", "firmware-files", "settings-folder",
                                               "window-platform"}));
    const auto& driver = report["checks"][2];
    EXPECT_EQ(driver["status"], "warning");
    EXPECT_EQ(driver["message"],
              "ftdi_sio holds 1-2:1.0 (channel A, the programmer's); libftdi1 detaches it when "
              "it opens the bridge");
    EXPECT_EQ(
        driver["fix"],
        nlohmann::json::array({"echo -n 1-2:1.0 | sudo tee /sys/bus/usb/drivers/ftdi_sio/unbind"}));
    EXPECT_TRUE(
        driver["note"].get<std::string>().starts_with("only if velto cannot open the bridge"));
    EXPECT_EQ(report["checks"][4]["status"], "problem");
    EXPECT_EQ(report["checks"][4]["message"].get<std::string>().substr(0, 3), "in ");
    EXPECT_EQ(report["checks"][7]["status"], "warning");
    EXPECT_EQ(report["checks"][0]["status"], "ok");
    EXPECT_FALSE(report["checks"][0].contains("fix"));
}

TEST_F(DoctorCommand, TakesTheRootFromTheEnvironmentAndSaysWhatItCouldNotCheck) {
    std::filesystem::remove_all(system_.Root() / "sys/bus/usb/devices/1-2");
    Set("VELTO_DOCTOR_ROOT", system_.Root().string());
    const auto result = Run({"doctor"});
    EXPECT_EQ(result.status, kExitFailure);
    EXPECT_NE(result.out.find("PROBLEM      bridge           no FT2232 bridge (0403:6010) plugged "
                              "in\n"
                              "             # plug the programmer's USB cable in, then run velto "
                              "doctor again (without hardware, VELTO_LINK=sim runs the loader on "
                              "a simulated programmer)\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("NOT CHECKED  kernel-driver    not checked: no bridge plugged in\n"
                              "NOT CHECKED  usb-access       not checked: no bridge plugged in\n"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(result.out.ends_with("\nProblems found: bridge.\n")) << result.out;
}

// Under each finding, its fix: one bare command a line, then what they do as a shell comment.
TEST_F(DoctorCommand, PrintsEachFixCommandOnALineOfItsOwn) {
    std::filesystem::remove_all(system_.Under("/usr/lib/udev"));
    const auto result = Run({"doctor", "--root", system_.Root().string()});
    EXPECT_EQ(result.status, kExitFailure);
    EXPECT_NE(result.out.find(
                  "PROBLEM      udev-rule        no udev rule gives access to 0403:6010 (looked in "
                  "/etc/udev/rules.d, /run/udev/rules.d, /usr/lib/udev/rules.d, "
                  "/lib/udev/rules.d)\n"
                  "             echo 'SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", "
                  "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6010\", MODE=\"0660\", "
                  "GROUP=\"plugdev\", TAG+=\"uaccess\"' | sudo tee "
                  "/etc/udev/rules.d/60-velto-loader.rules >/dev/null\n"
                  "             sudo udevadm control --reload-rules\n"
                  "             sudo udevadm trigger --action=change --subsystem-match=usb "
                  "--attr-match=idVendor=0403 --attr-match=idProduct=6010\n"
                  "             # writes the loader's rule, makes udev read it and applies it to a "
                  "bridge plugged in\n"),
              std::string::npos)
        << result.out;
}

// A made-up root stands in for the system's files, not for the window's Qt: the plugin check
// still looks where the window's Qt keeps its plugins.
TEST_F(DoctorCommand, RootDoesNotMoveTheQtPluginCheck) {
    Set("QT_QPA_PLATFORM_PLUGIN_PATH", std::nullopt);
    const auto result = Run({"doctor", "--json", "--root", system_.Root().string()});
    const nlohmann::json report = nlohmann::json::parse(result.out);
    const auto& window = report["checks"][7];
    EXPECT_EQ(window["name"], "window-platform");
    EXPECT_EQ(window["status"], "ok") << window["message"];
    EXPECT_EQ(window["message"].get<std::string>().find(system_.Root().string()), std::string::npos)
        << window["message"];
}

TEST_F(DoctorCommand, BadUsageAndHelp) {
    EXPECT_EQ(Run({"doctor", "extra"}).status, kExitUsage);
    EXPECT_EQ(Run({"doctor", "--root"}).status, kExitUsage);
    const auto help = Run({"doctor", "--help"});
    EXPECT_EQ(help.status, kExitOk);
    EXPECT_TRUE(help.out.starts_with("Usage: velto doctor [--json] [--root DIR]\n"));
}

}  // namespace
}  // namespace velto::cli
