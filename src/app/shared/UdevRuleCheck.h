#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/shared/SetupCheck.h"
#include "app/shared/SetupFacts.h"

namespace velto::shared {

// The rule the loader ships (packaging/linux/60-velto-loader.rules), for the fix command.
inline constexpr const char* kUdevRuleLine =
    "SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTRS{idVendor}==\"0403\", "
    "ATTRS{idProduct}==\"6010\", MODE=\"0660\", GROUP=\"plugdev\", TAG+=\"uaccess\"";
inline constexpr const char* kUdevRuleFile = "60-velto-loader.rules";

// What a rule that matches the bridge hands its device node to: owner, group, mode, and the
// uaccess tag (an ACL entry for the user logged in at this computer's seat).
struct UdevGrant {
    std::string owner;
    std::string group;
    std::optional<mode_t> mode;
    bool uaccess = false;

    // The mode udev gives the node: the rule's, else 0660 with a group, 0600 with an owner,
    // else the kernel's 0664.
    mode_t EffectiveMode() const;
};

// The grant of one rule (a line of a rules file) that matches the bridge's vendor and product
// and hands its device node to someone (MODE, GROUP, OWNER or the uaccess tag); nothing else.
std::optional<UdevGrant> BridgeRuleGrant(const std::string& rule);
inline bool RuleGrantsBridgeAccess(const std::string& rule) {
    return BridgeRuleGrant(rule).has_value();
}

// Whether a grant lets `user` read and write the node, and how, in words ("to the user logged
// in at this computer (uaccess)", "to group plugdev (mode 0660), which ann is in"...). Groups
// are looked up by name on this system.
struct GrantVerdict {
    bool grants = false;
    std::string how;
};
GrantVerdict JudgeGrant(const UdevGrant& grant, const UserIdentity& user);

// The rule files udev reads that give the bridge's node to someone, each by the name udev
// sees, with its grant; a file hidden by one of the same name in a folder read first is left
// out, as udev leaves it out.
struct BridgeRule {
    std::filesystem::path file;
    UdevGrant grant;
};
std::vector<BridgeRule> BridgeRulesInForce(const SetupFacts& facts);

// The commands that put the loader's rule in force and apply it to a bridge plugged in, and
// the one that applies the rules in force to a bridge plugged in (only to the bridge).
std::vector<std::string> InstallRuleCommands();
std::string TriggerBridgeCommand();

// The user's name, or the number when it has none.
std::string UserNameOf(uid_t uid);

// A udev rule in force gives this user access to the bridge: one of the rule folders udev
// reads holds a file with a rule that matches 0403:6010 and hands the node to the user (the
// uaccess tag, a group the user is in, the owner, or a mode for everyone), not hidden by a
// file of the same name in a folder read before it.
SetupCheck CheckUdevRule(const SetupFacts& facts);

}  // namespace velto::shared
