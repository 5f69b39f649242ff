#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velto::shared {

// The programmer's USB bridge: an FTDI FT2232.
inline constexpr const char* kBridgeVendorId = "0403";
inline constexpr const char* kBridgeProductId = "6010";

// One interface of a USB device as sysfs shows it ("1-2:1.0") and the kernel driver bound to
// it, empty when none is.
struct UsbInterfaceBinding {
    std::string name;
    std::string driver;
};

// A bridge found in sysfs: its device folder name ("1-2"), its bus and device numbers (the
// /dev/bus/usb/BBB/DDD node libusb opens) and its interfaces, channel A first.
struct FoundBridge {
    std::string sysName;
    int bus = 0;
    int device = 0;
    std::vector<UsbInterfaceBinding> interfaces;
};

// Every FT2232 under `root`/sys/bus/usb/devices, in name order. A missing sysfs is no bridge.
std::vector<FoundBridge> FindBridges(const std::filesystem::path& root);

// `root`/dev/bus/usb/BBB/DDD for `bridge`.
std::filesystem::path UsbDeviceNode(const std::filesystem::path& root, const FoundBridge& bridge);

}  // namespace velto::shared
