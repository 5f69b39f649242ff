#include "slot/UploadDevice.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "slot/ConvertHex.h"
#include "slot/ConvertHexText.h"
#include "slot/DeviceDatabase.h"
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

// The numbers of a device section with what the slot header (or the family, for the sizes)
// can hold. Algorithm comes first: the PIC16 sizes depend on it.
struct NumberRange {
    const char* Key;
    std::int64_t Low;
    std::int64_t High;
};

constexpr std::int64_t kLargestColumn = 14;  // the PIC16 algorithms the header knows
constexpr std::int64_t kLargestFuseCount = 8;
constexpr std::int64_t kByte = 0xFF;
constexpr std::int64_t kWord = 0xFFFF;

std::vector<NumberRange> NumberRanges(PicFamily family, std::int32_t column) {
    return {{"Column", 0, kLargestColumn},
            {"FlashSize", 1, ConvertibleFlashSize(family, column)},
            {"EEPROMSIZE", 0, ConvertibleEepromSize(family, column)},
            {"BlockSize", 0, kWord},
            {"BufferSize", 1, kByte},
            {"EraseBlocks", 0, kByte},
            {"ProgTime", 0, kByte},
            {"EraseTime", 0, kByte},
            {"FuseCount", 0, kLargestFuseCount}};
}

constexpr std::array<const char*, 3> kFlagKeys{"noLVP", "is3Vonly", "14bitID"};

std::optional<std::string> NotANumber(const std::string& device, const std::string& key,
                                      const std::string& text, const char* expected) {
    return Fault(device, key + " \"" + text + "\" is not " + expected);
}

// A number the file writes so that it cannot be read would silently become the key's default
// (a device without EEPROM, one without code); it is refused instead, as is one the header
// or the family cannot hold, before anything is allocated from it.
std::optional<std::string> FileNumberFault(const DeviceDatabase& database,
                                           const std::string& device, PicFamily family) {
    std::int32_t column = 0;
    if (const auto text = database.Text(device, "Column")) {
        const auto value = ParseIniInteger(*text);
        if (value && *value >= 0 && *value <= kLargestColumn) {
            column = static_cast<std::int32_t>(*value);
        }
    }
    for (const NumberRange& range : NumberRanges(family, column)) {
        const auto text = database.Text(device, range.Key);
        if (!text) {
            continue;
        }
        const auto value = ParseIniInteger(*text);
        if (!value) {
            return NotANumber(device, range.Key, *text, "a number");
        }
        if (auto f = RangeFault(device, range.Key, *value, range.Low, range.High)) {
            return f;
        }
    }
    for (const char* key : kFlagKeys) {
        const auto text = database.Text(device, key);
        if (!text) {
            continue;
        }
        const auto value = ParseIniInteger(*text);
        if (!value || (*value != 0 && *value != 1)) {
            return NotANumber(device, key, *text, "1 or 0");
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> DeviceDataFault(const SlotBuildRecord& d) {
    const std::string& n = d.DeviceName;
    // BlockSize and EraseBlocks are held in the header's widths already; FileNumberFault saw
    // them before they were cut.
    const std::array<std::pair<const char*, std::int64_t>, 7> held{{{"Column", d.Algorithm},
                                                                    {"FlashSize", d.FlashSize},
                                                                    {"EEPROMSIZE", d.EepromSize},
                                                                    {"BufferSize", d.BufferSize},
                                                                    {"ProgTime", d.ProgTime},
                                                                    {"EraseTime", d.EraseTime},
                                                                    {"FuseCount", d.FuseCount}}};
    const std::vector<NumberRange> ranges = NumberRanges(d.Family, d.Algorithm);
    for (const auto& [key, value] : held) {
        const auto range = std::find_if(ranges.begin(), ranges.end(), [key = key](const auto& r) {
            return std::string_view(r.Key) == key;
        });
        if (auto f = RangeFault(n, key, value, range->Low, range->High)) {
            return f;
        }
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
                                               const std::string& deviceName,
                                               SlotBuildRecord& data) {
    return ReadDeviceFrom(DeviceDatabase(programFolder), deviceName, data);
}

std::optional<std::string> ReadDeviceFrom(const DeviceDatabase& database,
                                          const std::string& deviceName, SlotBuildRecord& data) {
    const std::filesystem::path& path = database.Path();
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
    if (auto f = FileNumberFault(database, deviceName, data.Family)) {
        return f;
    }
    const DeviceValues values = database.Read(deviceName);
    SlotBuildRecord read = data;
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
