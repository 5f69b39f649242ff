#include "app/shared/UsbSetupChecks.h"

#include <grp.h>
#include <pwd.h>

#include <cstdio>
#include <string>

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

std::string UserName(uid_t uid) {
    if (const passwd* entry = ::getpwuid(uid)) {
        return entry->pw_name;
    }
    return std::to_string(uid);
}

std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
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
        return {"bridge", CheckStatus::Problem,
                std::string("no FT2232 bridge (") + kBridgeVendorId + ":" + kBridgeProductId +
                    ") plugged in",
                "plug the programmer's USB cable in, then run velto doctor again"};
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
    std::vector<UsbInterfaceBinding> held;
    for (const FoundBridge& bridge : bridges) {
        for (const UsbInterfaceBinding& binding : bridge.interfaces) {
            if (!binding.driver.empty() && binding.driver != kUsbfsDriver) {
                held.push_back(binding);
            }
        }
    }
    if (held.empty()) {
        return {"kernel-driver", CheckStatus::Ok,
                "no kernel driver holds the bridge, libftdi1 can claim it"};
    }
    // libftdi1 detaches the driver from the channel it opens, which takes only the access the
    // usb-access check looks at; should that fail anyway, the loader cannot open the bridge
    // ("Error Opening USB Port"), and unbinding the driver by hand is the way out.
    const std::string message =
        Joined(held, ", ", [](const auto& b) { return b.driver + " holds " + b.name; }) +
        "; libftdi1 detaches it when it opens the bridge";
    std::string fix =
        "if velto cannot open the bridge: " + Joined(held, " && ", [](const auto& b) {
            return "echo -n " + b.name + " | sudo tee /sys/bus/usb/drivers/" + b.driver + "/unbind";
        });
    if (held.front().driver == "ftdi_sio") {
        // Unbinding lasts until the bridge is plugged in again; a blacklist keeps the driver
        // off for good (and off every other FTDI serial adapter too).
        fix +=
            " (until replugged; for good: echo 'blacklist ftdi_sio' | sudo tee "
            "/etc/modprobe.d/velto-ftdi.conf && sudo modprobe -r ftdi_sio)";
    }
    return {"kernel-driver", CheckStatus::Warning, message, fix};
}

SetupCheck CheckUsbAccess(const SetupFacts& facts, const std::vector<FoundBridge>& bridges) {
    if (bridges.empty()) {
        return {"usb-access", CheckStatus::NotChecked, kNoBridgeText};
    }
    for (const FoundBridge& bridge : bridges) {
        const std::string node = NodeText(bridge);
        const std::optional<NodeAccess> access = ReadNodeAccess(UsbDeviceNode(facts.root, bridge));
        if (!access) {
            return {"usb-access", CheckStatus::Problem, node + " is missing",
                    "unplug the programmer and plug it in again"};
        }
        if (!GrantsReadWrite(*access, facts.user)) {
            const std::string group = GroupName(access->group);
            const std::string message = "no read and write access to " + node + " for " +
                                        UserName(facts.user.uid) + " (owner " +
                                        UserName(access->owner) + ", group " + group + ", mode " +
                                        ModeText(access->mode) + ")";
            // A node handed to a group the user is not in needs the user in that group; a
            // node left to root needs the udev rule.
            if (access->group != 0) {
                return {"usb-access", CheckStatus::Problem, message,
                        "sudo usermod -aG " + group + " " + UserName(facts.user.uid) +
                            ", then log out and in again"};
            }
            return {"usb-access", CheckStatus::Problem, message,
                    "install the udev rule (see udev-rule), then unplug the programmer and plug "
                    "it in again"};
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
