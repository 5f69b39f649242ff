#include "app/shared/UsbSetupChecks.h"

#include <grp.h>

#include <cstdio>
#include <optional>
#include <string>

#include "app/shared/UdevRuleCheck.h"

namespace velto::shared {

namespace {

// The driver that stands for "opened by a program through libusb": the bridge is in use.
constexpr const char* kUsbfsDriver = "usbfs";

const char* kNoBridgeText = "not checked: no bridge plugged in";

std::string NodeText(const FoundBridge& bridge) {
    return ("/" / UsbDeviceNode("", bridge).relative_path()).string();
}

std::string GroupName(gid_t gid) {
    if (const group* entry = ::getgrgid(gid)) {
        return entry->gr_name;
    }
    return std::to_string(gid);
}

// The first rule in force that gives the user access.
std::optional<BridgeRule> GrantingRule(const SetupFacts& facts) {
    for (const BridgeRule& rule : BridgeRulesInForce(facts)) {
        if (JudgeGrant(rule.grant, facts.user).grants) {
            return rule;
        }
    }
    return std::nullopt;
}

// The node carries the group and mode the rule gives: udev has applied the rule to it.
bool RuleApplied(const UdevGrant& grant, const NodeAccess& node) {
    if ((node.mode & 07777) != grant.EffectiveMode()) {
        return false;
    }
    if (grant.group.empty()) {
        return true;
    }
    const group* entry = ::getgrnam(grant.group.c_str());
    return entry != nullptr && entry->gr_gid == node.group;
}

template <typename Item, typename Text>
std::string Joined(const std::vector<Item>& items, const char* separator, Text text) {
    std::string joined;
    for (const Item& item : items) {
        joined += (joined.empty() ? "" : separator) + text(item);
    }
    return joined;
}

}  // namespace

SetupCheck CheckBridgePlugged(const std::vector<FoundBridge>& bridges) {
    if (bridges.empty()) {
        return {"bridge",
                CheckStatus::Problem,
                std::string("no FT2232 bridge (") + kBridgeVendorId + ":" + kBridgeProductId +
                    ") plugged in",
                {},
                "plug the programmer's USB cable in, then run velto doctor again (without "
                "hardware, VELTO_LINK=sim runs the loader on a simulated programmer)"};
    }
    return {"bridge", CheckStatus::Ok,
            std::string("FT2232 bridge ") + kBridgeVendorId + ":" + kBridgeProductId + " at " +
                Joined(bridges, ", ", [](const FoundBridge& b) {
                    return "USB " + b.sysName + " (" + NodeText(b) + ")";
                })};
}

SetupCheck CheckKernelDriver(const std::vector<FoundBridge>& bridges) {
    if (bridges.empty()) {
        return {"kernel-driver", CheckStatus::NotChecked, kNoBridgeText};
    }
    // Only channel A, interface 0, is the programmer's; a serial driver on channel B is no
    // concern of the loader's.
    std::vector<UsbInterfaceBinding> held;
    std::vector<UsbInterfaceBinding> elsewhere;
    for (const FoundBridge& bridge : bridges) {
        for (const UsbInterfaceBinding& binding : bridge.interfaces) {
            if (binding.driver.empty() || binding.driver == kUsbfsDriver) {
                continue;
            }
            (binding.name.ends_with(".0") ? held : elsewhere).push_back(binding);
        }
    }
    const auto holds = [](const auto& b) { return b.driver + " holds " + b.name; };
    if (held.empty()) {
        std::string message = "no kernel driver holds channel A, libftdi1 can claim it";
        if (!elsewhere.empty()) {
            message += " (" + Joined(elsewhere, ", ", holds) +
                       ", channel B, which the loader does not use)";
        }
        return {"kernel-driver", CheckStatus::Ok, message};
    }
    // libftdi1 detaches the driver from the channel it opens, which takes only the access the
    // usb-access check looks at; should that fail anyway, the loader cannot open the bridge
    // ("Error Opening USB Port"), and unbinding the driver by hand is the way out.
    std::vector<std::string> fix;
    for (const UsbInterfaceBinding& binding : held) {
        fix.push_back("echo -n " + binding.name + " | sudo tee /sys/bus/usb/drivers/" +
                      binding.driver + "/unbind");
    }
    return {"kernel-driver", CheckStatus::Warning,
            Joined(held, ", ", holds) +
                " (channel A, the programmer's); libftdi1 detaches it when it opens the bridge",
            fix,
            "only if velto cannot open the bridge (\"Error Opening USB Port\"): this frees "
            "channel A until the bridge is plugged in again. A 'blacklist ftdi_sio' line in "
            "/etc/modprobe.d would keep the driver off for good, but then no FTDI serial adapter "
            "on this PC works"};
}

SetupCheck CheckUsbAccess(const SetupFacts& facts, const std::vector<FoundBridge>& bridges) {
    if (bridges.empty()) {
        return {"usb-access", CheckStatus::NotChecked, kNoBridgeText};
    }
    for (const FoundBridge& bridge : bridges) {
        const std::string node = NodeText(bridge);
        const std::optional<NodeAccess> access = ReadNodeAccess(UsbDeviceNode(facts.root, bridge));
        if (!access) {
            return {"usb-access",
                    CheckStatus::Problem,
                    node + " is missing",
                    {},
                    "unplug the programmer and plug it in again"};
        }
        if (!GrantsReadWrite(*access, facts.user)) {
            const std::string user = UserNameOf(facts.user.uid);
            SetupCheck check{"usb-access", CheckStatus::Problem,
                             "no read and write access to " + node + " for " + user + " (owner " +
                                 UserNameOf(access->owner) + ", group " + GroupName(access->group) +
                                 ", mode " + ModeText(access->mode) + ")"};
            // The fix follows what the udev rules give: no rule for this user needs the
            // udev-rule check's fix; a rule that does, not yet applied to this node, a trigger.
            const SetupCheck rule = CheckUdevRule(facts);
            if (rule.status != CheckStatus::Ok) {
                check.fix = rule.fix;
                check.note = "no udev rule gives " + user + " this access (see udev-rule)";
                return check;
            }
            const std::optional<BridgeRule> granting = GrantingRule(facts);
            if (granting && RuleApplied(granting->grant, *access) && granting->grant.uaccess &&
                !granting->grant.group.empty()) {
                check.fix = {"sudo usermod -aG " + granting->grant.group + " " + user};
                check.note =
                    "uaccess gives the bridge only to the user logged in at this computer's own "
                    "screen; from elsewhere (ssh) group " +
                    granting->grant.group + " does: log out and in again after this";
                return check;
            }
            check.fix = {TriggerBridgeCommand()};
            check.note =
                "the rule came after the bridge was plugged in: this applies it (so does "
                "plugging the programmer in again)";
            return check;
        }
    }
    const std::string nodes = Joined(bridges, ", ", NodeText);
    if (facts.user.uid == 0) {
        return {"usb-access", CheckStatus::Ok,
                "read and write access to " + nodes +
                    " as root (run velto doctor as the loader's user to check theirs)"};
    }
    return {"usb-access", CheckStatus::Ok, "read and write access to " + nodes};
}

}  // namespace velto::shared
