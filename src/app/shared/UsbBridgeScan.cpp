#include "app/shared/UsbBridgeScan.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace velto::shared {

namespace {

// The first line of a sysfs attribute file, empty when it cannot be read.
std::string ReadAttribute(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    return line;
}

bool SameHexId(std::string text, const std::string& id) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text == id;
}

int ReadNumber(const std::filesystem::path& file) {
    try {
        return std::stoi(ReadAttribute(file));
    } catch (const std::exception&) {
        return 0;
    }
}

// The name of the driver a sysfs `driver` link points at ("../../../bus/usb/drivers/ftdi_sio").
std::string BoundDriver(const std::filesystem::path& interfaceFolder) {
    std::error_code error;
    const std::filesystem::path target =
        std::filesystem::read_symlink(interfaceFolder / "driver", error);
    return error ? std::string() : target.filename().string();
}

std::vector<UsbInterfaceBinding> InterfacesOf(const std::filesystem::path& devices,
                                              const std::string& sysName) {
    std::vector<UsbInterfaceBinding> interfaces;
    std::error_code error;
    for (std::filesystem::directory_iterator it(devices, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > sysName.size() + 1 && name.compare(0, sysName.size(), sysName) == 0 &&
            name[sysName.size()] == ':') {
            interfaces.push_back({name, BoundDriver(it->path())});
        }
    }
    std::sort(interfaces.begin(), interfaces.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    return interfaces;
}

}  // namespace

std::vector<FoundBridge> FindBridges(const std::filesystem::path& root) {
    const std::filesystem::path devices = root / "sys" / "bus" / "usb" / "devices";
    std::vector<FoundBridge> bridges;
    std::error_code error;
    for (std::filesystem::directory_iterator it(devices, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path folder = it->path();
        const std::string name = folder.filename().string();
        if (name.find(':') != std::string::npos ||
            !SameHexId(ReadAttribute(folder / "idVendor"), kBridgeVendorId) ||
            !SameHexId(ReadAttribute(folder / "idProduct"), kBridgeProductId)) {
            continue;
        }
        bridges.push_back({name, ReadNumber(folder / "busnum"), ReadNumber(folder / "devnum"),
                           InterfacesOf(devices, name)});
    }
    std::sort(bridges.begin(), bridges.end(),
              [](const auto& a, const auto& b) { return a.sysName < b.sysName; });
    return bridges;
}

std::filesystem::path UsbDeviceNode(const std::filesystem::path& root, const FoundBridge& bridge) {
    char bus[16];
    char device[16];
    std::snprintf(bus, sizeof bus, "%03d", bridge.bus);
    std::snprintf(device, sizeof device, "%03d", bridge.device);
    return root / "dev" / "bus" / "usb" / bus / device;
}

}  // namespace velto::shared
