#include "build/UploadDevice.h"

#include <algorithm>
#include <cstdint>

#include "build/ConvertHexText.h"
#include "build/DeviceDatabase.h"
#include "store/IniFile.h"
#include "store/ProgramFiles.h"

namespace velto {

namespace {

std::string Fault(const std::string& device, const std::string& what) {
    return std::string(kDeviceFileName) + ", device " + device + ": " + what;
}

std::optional<std::string> RangeFault(const std::string& device, const char* key,
                                      std::int64_t value, std::int64_t low, std::int64_t high) {
    if (value < low || value > high) {
        return Fault(device, std::string(key) + " " + std::to_string(value) + " cannot be used (" +
                                 std::to_string(low) + " to " + std::to_string(high) + ")");
    }
    return std::nullopt;
}

// Texts that become header or configuration bytes two digits at a time.
std::optional<std::string> HexTextFault(const std::string& device, const char* key,
                                        const std::string& text, std::size_t exactDigits) {
    bool good = text.size() % 2 == 0 && (exactDigits == 0 || text.size() == exactDigits);
    for (std::size_t pos = 0; good && pos < text.size(); pos += 2) {
        good = HexPairAt(text, pos).has_value();
    }
    if (good) {
        return std::nullopt;
    }
    const std::string expected =
        exactDigits != 0 ? std::to_string(exactDigits) + " hex digits" : "pairs of hex digits";
    return Fault(device, std::string(key) + " \"" + text + "\" is not " + expected);
}

}  // namespace

std::optional<std::string> DeviceDataFault(const TData& d) {
    const std::string& n = d.DeviceName;
    if (auto f = RangeFault(n, "BufferSize", d.BufferSize, 1, 255)) {
        return f;
    }
    if (auto f = RangeFault(n, "ProgTime", d.ProgTime, 0, 255)) {
        return f;
    }
    if (auto f = RangeFault(n, "EraseTime", d.EraseTime, 0, 255)) {
        return f;
    }
    if (auto f = RangeFault(n, "FlashSize", d.FlashSize, 0, INT32_MAX)) {
        return f;
    }
    if (auto f = RangeFault(n, "EEPROMSIZE", d.EepromSize, 0, INT32_MAX)) {
        return f;
    }
    if (auto f = HexTextFault(n, "DeviceID", d.DeviceId, 4)) {
        return f;
    }
    if (auto f = HexTextFault(n, "EraseCMD", d.EraseCmd, 4)) {
        return f;
    }
    if (auto f = HexTextFault(n, "Fuses", d.FuseMask, 0)) {
        return f;
    }
    if (auto f = HexTextFault(n, "Lockbits", d.LockMask, 0)) {
        return f;
    }
    if (auto f = HexTextFault(n, "FDefs", d.FuseDefaults, 0)) {
        return f;
    }
    return HexTextFault(n, "LDefault", d.LockDefaults, 0);
}

std::optional<std::string> ReadDeviceForUpload(const std::filesystem::path& programFolder,
                                               const std::string& deviceName, TData& data) {
    const DeviceDatabase database(programFolder);
    const std::filesystem::path path = ResolveProgramFile(programFolder, kDeviceFileName);
    if (!database.Exists()) {
        return "Error opening Device File - " + path.string();
    }
    std::vector<std::string> sections;
    try {
        sections = database.SectionNames();
    } catch (const std::exception& e) {
        return "Error opening Device File - " + std::string(e.what());
    }
    if (std::none_of(sections.begin(), sections.end(),
                     [&](const std::string& s) { return SameIgnoringCase(s, deviceName); })) {
        return Fault(deviceName, "no such device in " + path.string());
    }
    const DeviceValues values = database.Read(deviceName);
    // Values kept in fewer bits than the file can hold are checked before they are cut.
    if (auto f = RangeFault(deviceName, "BufferSize", values.BufferSize, 1, 255)) {
        return f;
    }
    if (auto f = RangeFault(deviceName, "ProgTime", values.ProgTime, 0, 255)) {
        return f;
    }
    if (auto f = RangeFault(deviceName, "EraseTime", values.EraseTime, 0, 255)) {
        return f;
    }
    TData read = data;
    StoreDeviceValues(values, read);
    read.ProgTime = values.ProgTime;
    read.EraseTime = values.EraseTime;
    read.DeviceName = deviceName;
    if (auto f = DeviceDataFault(read)) {
        return f;
    }
    data = std::move(read);
    return std::nullopt;
}

}  // namespace velto
