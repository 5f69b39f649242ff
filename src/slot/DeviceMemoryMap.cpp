#include "slot/DeviceMemoryMap.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "hex/HexText.h"
#include "slot/ConvertHexText.h"

namespace velto {

namespace {

// The PIC16 algorithm whose devices keep their configuration at word 0x8007.
constexpr std::int32_t kEnhancedAlgorithm = 12;
// Baseline devices, as the conversion tells them.
constexpr std::string_view kBaselineMarker = "16F5";

// Where each core keeps what is not program memory (the cores' programming guides;
// the conversion reads exactly these places).
struct CoreLayout {
    PicCore Core;
    std::uint16_t LocationMask;
    std::uint32_t CodeSpaceEnd;
    AddressRange UserId;
    AddressRange DeviceId;
    AddressRange ConfigurationArea;
    std::uint32_t EepromBase;
    std::uint32_t EepromAreaSize;
};

constexpr std::array<CoreLayout, 4> kLayouts{{
    // Configuration 0x300000-0x30000D; device ID 0x3FFFFE-0x3FFFFF; EEPROM from 0xF00000.
    {PicCore::Pic18,
     0xFF,
     0x200000,
     {0x200000, 8},
     {0x3FFFFE, 2},
     {0x300000, 0xFFFFE},
     0xF00000,
     0x100000},
    // ID 0x2000-0x2003, device ID 0x2006, configuration from 0x2007 (the conversion reads up to
    // three words), data EEPROM from 0x2100.
    {PicCore::MidRange, 0x3FFF, 0x2000, {0x2000, 4}, {0x2006, 1}, {0x2007, 3}, 0x2100, 0x1F00},
    // ID 0x8000-0x8003, revision and device ID 0x8005-0x8006, configuration from 0x8007 (up to
    // five words on the core), data EEPROM from 0xF000.
    {PicCore::EnhancedMidRange,
     0x3FFF,
     0x8000,
     {0x8000, 4},
     {0x8005, 2},
     {0x8007, 5},
     0xF000,
     0x1000},
    // One configuration word at 0xFFF; the conversion takes the ID from 0x800-0x803.
    {PicCore::Baseline, 0x0FFF, 0x800, {0x800, 4}, {}, {0xFFF, 1}, 0x2100, 0x1F00},
}};

const CoreLayout& LayoutOf(PicCore core) {
    for (const CoreLayout& layout : kLayouts) {
        if (layout.Core == core) {
            return layout;
        }
    }
    return kLayouts[0];
}

// Factory calibration words, from the devices' data sheets and gputils' linker scripts (their
// ".oscval" and ".calib" sections).
enum class CalibrationPlace { LastProgramWord, BesideConfig };

struct CalibratedDevice {
    std::string_view Name;
    CalibrationPlace Place;
};

constexpr std::array<CalibratedDevice, 10> kCalibratedDevices{{
    {"PIC12F629", CalibrationPlace::LastProgramWord},
    {"PIC12F675", CalibrationPlace::LastProgramWord},
    {"PIC16F630", CalibrationPlace::LastProgramWord},
    {"PIC16F676", CalibrationPlace::LastProgramWord},
    {"PIC16F631", CalibrationPlace::BesideConfig},
    {"PIC16F677", CalibrationPlace::BesideConfig},
    {"PIC16F685", CalibrationPlace::BesideConfig},
    {"PIC16F687", CalibrationPlace::BesideConfig},
    {"PIC16F689", CalibrationPlace::BesideConfig},
    {"PIC16F690", CalibrationPlace::BesideConfig},
}};

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

std::optional<CalibrationPlace> CalibrationOf(const std::string& device) {
    for (const CalibratedDevice& d : kCalibratedDevices) {
        if (SameName(d.Name, device)) {
            return d.Place;
        }
    }
    return std::nullopt;
}

std::uint32_t NonNegative(std::int32_t value) {
    return value < 0 ? 0u : static_cast<std::uint32_t>(value);
}

// A PIC16 device carries one configuration word, a second with a FuseCount above 2 and a
// third above 4 (the slot header's rule).
std::uint32_t Pic16ConfigWords(std::int32_t fuseCount) {
    if (fuseCount > 4) {
        return 3;
    }
    return fuseCount > 2 ? 2 : 1;
}

std::optional<std::uint16_t> MaskByte(const std::string& text, std::size_t index) {
    if (const auto pair = HexPairAt(text, 2 * index)) {
        return *pair;
    }
    return std::nullopt;
}

// The configuration locations' values of two database texts: PIC18 bytes 0-7 from the first,
// 8-13 from the second; PIC18 J bytes from the first; PIC16 words from the first, low byte
// first as the HEX file holds a word.
std::vector<std::optional<std::uint16_t>> ConfigValuesOf(const std::string& low8,
                                                         const std::string& high6, PicCore core,
                                                         std::uint32_t count) {
    std::vector<std::optional<std::uint16_t>> values;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (core == PicCore::Pic18) {
            values.push_back(i < 8 ? MaskByte(low8, i) : MaskByte(high6, i - 8));
        } else if (core == PicCore::Pic18J) {
            values.push_back(MaskByte(low8, i));
        } else {
            const auto low = MaskByte(low8, 2 * i);
            const auto high = MaskByte(low8, 2 * i + 1);
            values.push_back(low && high ? std::optional<std::uint16_t>(*low | (*high << 8))
                                         : std::nullopt);
        }
    }
    return values;
}

void TakeConfigValues(const SlotBuildRecord& device, DeviceMemoryMap& map) {
    const std::uint32_t n = map.Configuration.Count;
    map.ConfigMasks = ConfigValuesOf(device.FuseMask, device.LockMask, map.Core, n);
    map.ConfigDefaults = ConfigValuesOf(device.FuseDefaults, device.LockDefaults, map.Core, n);
}

}  // namespace

PicCore CoreOf(const SlotBuildRecord& device) {
    switch (device.Family) {
        case PicFamily::Pic18F:
        case PicFamily::Pic18K:
            return PicCore::Pic18;
        case PicFamily::Pic18J:
            return PicCore::Pic18J;
        case PicFamily::Pic16F:
            break;
    }
    if (device.DeviceName.find(kBaselineMarker) != std::string::npos) {
        return PicCore::Baseline;
    }
    return device.Algorithm == kEnhancedAlgorithm ? PicCore::EnhancedMidRange : PicCore::MidRange;
}

const char* PicCoreName(PicCore core) {
    switch (core) {
        case PicCore::Pic18:
            return "PIC18";
        case PicCore::Pic18J:
            return "PIC18 J";
        case PicCore::MidRange:
            return "mid-range PIC16";
        case PicCore::EnhancedMidRange:
            return "enhanced mid-range PIC16";
        case PicCore::Baseline:
            return "baseline PIC16";
    }
    return "";
}

std::string DeviceMemoryMap::AddressText(std::uint32_t address) const {
    const int digits = WordAddressed ? (address > 0xFFFF ? 5 : 4) : 6;
    return "0x" + image::HexText(address, digits);
}

DeviceMemoryMap MemoryMapOf(const SlotBuildRecord& device) {
    DeviceMemoryMap map;
    map.Device = device.DeviceName;
    map.Core = CoreOf(device);
    const std::uint32_t flashBytes = NonNegative(device.FlashSize);
    const std::uint32_t eepromBytes = NonNegative(device.EepromSize);

    if (map.Core == PicCore::Pic18J) {
        // The configuration bytes are the last bytes of program memory.
        const std::uint32_t n =
            std::min<std::uint32_t>(device.DeviceType == "J94" ? 16 : 8, flashBytes);
        const CoreLayout& pic18 = LayoutOf(PicCore::Pic18);
        map.LocationMask = 0xFF;
        map.Program = {0, flashBytes - n};
        map.CodeSpaceEnd = pic18.CodeSpaceEnd;
        map.Configuration = {flashBytes - n, n};
        map.ConfigurationArea = map.Configuration;
        map.DeviceId = pic18.DeviceId;
        // The family's slots carry no data EEPROM.
        map.EepromArea = {pic18.EepromBase, pic18.EepromAreaSize};
        TakeConfigValues(device, map);
        return map;
    }

    const CoreLayout& layout = LayoutOf(map.Core);
    map.WordAddressed = map.Core != PicCore::Pic18;
    map.LocationMask = layout.LocationMask;
    map.Program = {0, map.WordAddressed ? flashBytes / 2 : flashBytes};
    map.CodeSpaceEnd = layout.CodeSpaceEnd;
    map.UserId = layout.UserId;
    if (map.Core == PicCore::Baseline && map.Program.Count < layout.UserId.First) {
        map.UserIdNotCarried = {map.Program.Count, layout.UserId.Count};
    }
    map.DeviceId = layout.DeviceId;
    map.ConfigurationArea = layout.ConfigurationArea;
    const std::uint32_t configCount = map.Core == PicCore::Pic18 ? 14
                                      : map.Core == PicCore::Baseline
                                          ? 1
                                          : Pic16ConfigWords(device.FuseCount);
    map.Configuration = {layout.ConfigurationArea.First, configCount};
    map.Eeprom = {layout.EepromBase, eepromBytes};
    map.EepromArea = {layout.EepromBase, layout.EepromAreaSize};
    TakeConfigValues(device, map);
    if (const auto place = CalibrationOf(device.DeviceName)) {
        if (*place == CalibrationPlace::LastProgramWord && map.Program.Count > 0) {
            map.CalibrationInProgram = map.Program.Last();
        } else if (*place == CalibrationPlace::BesideConfig) {
            map.CalibrationBesideConfig = layout.ConfigurationArea.First + 1;
        }
    }
    return map;
}

}  // namespace velto
