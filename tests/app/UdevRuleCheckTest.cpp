#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/shared/UdevRuleCheck.h"
#include "app/shared/WindowPlatformCheck.h"

namespace velto::shared {
namespace {

TEST(UdevRuleCheck, TellsRulesThatHandTheBridgeToSomeone) {
    struct Case {
        const char* rule;
        bool grants;
    };
    const Case cases[] = {
        {kUdevRuleLine, true},
        {R"(ATTRS{idVendor}=="0403", ATTRS{idProduct}=="6010", MODE="0666")", true},
        {R"(ATTR{idVendor}=="0403", ATTR{idProduct}=="6010", GROUP="dialout")", true},
        {R"(ENV{ID_VENDOR_ID}=="0403", ENV{ID_MODEL_ID}=="6010", TAG+="uaccess")", true},
        {R"(ATTRS{idVendor} == "0403", ATTRS{idProduct} == "6010", OWNER:="ann")", true},
        {R"(ATTRS{idVendor}=="0403", ATTRS{idProduct}=="6010", SYMLINK+="velto")", false},
        {R"(ATTRS{idVendor}=="0403", ATTRS{idProduct}=="6001", MODE="0666")", false},
        {R"(ATTRS{idVendor}=="0404", ATTRS{idProduct}=="6010", MODE="0666")", false},
        {R"(ATTRS{idProduct}=="6010", MODE="0666")", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RuleGrantsBridgeAccess(c.rule), c.grants) << c.rule;
    }
}

// The fix command writes the rule the package installs, word for word.
TEST(UdevRuleCheck, FixWritesTheShippedRule) {
    std::ifstream shipped(std::string(VELTO_TEST_DATA) + "/../../packaging/linux/" + kUdevRuleFile);
    ASSERT_TRUE(shipped) << "packaging/linux/" << kUdevRuleFile;
    std::string lastRule;
    for (std::string line; std::getline(shipped, line);) {
        if (!line.empty() && line[0] != '#') {
            lastRule = line;
        }
    }
    EXPECT_EQ(lastRule, kUdevRuleLine);
}

TEST(WindowPlatformCheck, TriesThePlatformsQtWould) {
    struct Case {
        std::optional<std::string> platform;
        std::optional<std::string> session;
        std::vector<std::string> candidates;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {"xcb"}},
        {std::nullopt, "x11", {"xcb"}},
        {std::nullopt, "wayland", {"wayland", "xcb"}},
        {"offscreen", "wayland", {"offscreen"}},
        {"wayland;xcb", std::nullopt, {"wayland", "xcb"}},
        {"xcb:nograb", std::nullopt, {"xcb"}},
    };
    for (const Case& c : cases) {
        const EnvironmentLookup environment = [&c](const char* name) -> std::optional<std::string> {
            if (std::string(name) == "QT_QPA_PLATFORM") {
                return c.platform;
            }
            if (std::string(name) == "XDG_SESSION_TYPE") {
                return c.session;
            }
            return std::nullopt;
        };
        EXPECT_EQ(PlatformCandidates(environment), c.candidates)
            << c.platform.value_or("-") << " " << c.session.value_or("-");
    }
}

}  // namespace
}  // namespace velto::shared
