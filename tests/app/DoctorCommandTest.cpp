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
        Set("QT_QPA_PLATFORM_PLUGIN_PATH", system_.Under(FakeSystemRoot::kPluginFolder).string());
        Set("DISPLAY", ":0");
        Set("QT_QPA_PLATFORM", std::nullopt);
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
                              "60-velto-loader.rules gives access to 0403:6010\n"
                              "OK           kernel-driver    "),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(result.out.ends_with("\nNo problems found.\n")) << result.out;
}

TEST_F(DoctorCommand, JsonNamesEachCheckWithItsFix) {
    system_.BindDriver("1-2:1.0", "ftdi_sio");
    std::filesystem::remove(system_.ProgramFolder() / "DEVICES.INI");
    Set("DISPLAY", std::nullopt);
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
              "ftdi_sio holds 1-2:1.0; libftdi1 detaches it when it opens the bridge");
    EXPECT_TRUE(driver["fix"].get<std::string>().starts_with(
        "if velto cannot open the bridge: echo -n 1-2:1.0 | sudo tee "
        "/sys/bus/usb/drivers/ftdi_sio/unbind"));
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
                              "in. Fix: plug the programmer's USB cable in, then run velto "
                              "doctor again\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("NOT CHECKED  kernel-driver    not checked: no bridge plugged in\n"
                              "NOT CHECKED  usb-access       not checked: no bridge plugged in\n"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(result.out.ends_with("\nProblems found: bridge.\n")) << result.out;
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
