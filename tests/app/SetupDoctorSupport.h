#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FakeSystemRoot.h"
#include "app/shared/SetupCheck.h"
#include "app/shared/UdevRuleCheck.h"

// What the set-up checks' tests share: finding a check, the made-up computer's folders in the
// expected texts, the fixes every test knows, and what makes a fix harmless.
namespace velto::shared::setup_test {

using velto::testing::FakeSystemRoot;
using Lines = std::vector<std::string>;

inline const SetupCheck& Find(const std::vector<SetupCheck>& checks, const std::string& name) {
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
inline std::string Filled(std::string text, FakeSystemRoot& s) {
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

inline Lines Filled(const Lines& lines, FakeSystemRoot& s) {
    Lines filled;
    for (const std::string& line : lines) {
        filled.push_back(Filled(line, s));
    }
    return filled;
}

inline const std::string kTrigger =
    "sudo udevadm trigger --action=change --subsystem-match=usb --attr-match=idVendor=0403 "
    "--attr-match=idProduct=6010";
inline const std::string kReload = "sudo udevadm control --reload-rules";
inline const Lines kInstallRule = {
    std::string("echo '") + kUdevRuleLine +
        "' | sudo tee /etc/udev/rules.d/60-velto-loader.rules >/dev/null",
    kReload, kTrigger};
inline const std::string kInstallNote =
    "writes the loader's rule, makes udev read it and applies it to a bridge plugged in";

// A fix must do no harm when pasted: each command stands alone (no prose after it), a trigger
// reaches the bridge only, no folder outside the user's home is handed over, and no driver is
// blacklisted for every FTDI adapter of the computer.
inline void ExpectHarmless(const SetupCheck& check, const std::filesystem::path& home) {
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

inline void Remove(const std::filesystem::path& path) {
    std::filesystem::remove_all(path);
}

// The shipped rule without the uaccess tag: the node goes to group plugdev only.
inline void GroupOnlyRule(FakeSystemRoot& s) {
    FakeSystemRoot::WriteFile(
        s.Under("/usr/lib/udev/rules.d/60-velto-loader.rules"),
        "SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6010\", "
        "MODE=\"0660\", GROUP=\"plugdev\"\n");
}

}  // namespace velto::shared::setup_test
