#include "slot/ProgramCheck.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "hex/HexFile.h"
#include "slot/ProgramChecksum.h"
#include "slot/RepeatedConfigurationSettings.h"

namespace velto {

namespace {

// Where a used HEX address lies for the chosen device.
enum class Place {
    Program,
    Configuration,
    UserId,
    Eeprom,
    Ignored,
    // What refuses the slot, in the order it is told.
    Beyond,
    ConfigurationBeyond,
    ForeignConfiguration,
    EepromNone,
    EepromBeyond,
    ForeignEeprom,
    Dropped,
    // What the slot leaves out and the user may want to know.
    UserIdNotCarried,
    ForeignUserId,
    CalibrationBesideConfig,
    DeviceId,
};

// The places another core keeps its configuration, ID locations and data EEPROM, in HEX byte
// addresses. A file holding data there was made for that core.
struct ForeignPlace {
    PicCore Core;
    Place What;
    std::uint32_t FirstByte;
    std::uint32_t Bytes;
};

constexpr std::array<ForeignPlace, 9> kForeignPlaces{{
    {PicCore::Pic18, Place::ForeignConfiguration, 0x300000, 14},
    {PicCore::Pic18, Place::ForeignUserId, 0x200000, 8},
    {PicCore::Pic18, Place::ForeignEeprom, 0xF00000, 0x100000},
    {PicCore::MidRange, Place::ForeignConfiguration, 2 * 0x2007, 2 * 3},
    {PicCore::MidRange, Place::ForeignUserId, 2 * 0x2000, 2 * 4},
    {PicCore::MidRange, Place::ForeignEeprom, 2 * 0x2100, 2 * 0x100},
    {PicCore::EnhancedMidRange, Place::ForeignConfiguration, 2 * 0x8007, 2 * 5},
    {PicCore::EnhancedMidRange, Place::ForeignUserId, 2 * 0x8000, 2 * 4},
    {PicCore::EnhancedMidRange, Place::ForeignEeprom, 2 * 0xF000, 2 * 0x100},
}};

// Which other cores' places are told as such. Beyond a PIC18's program memory a PIC16 place
// may as well be a larger PIC18's code, so there it is code beyond program memory.
bool TellsForeign(PicCore target, PicCore other) {
    switch (target) {
        case PicCore::Pic18:
            return false;
        case PicCore::Pic18J:
            return other == PicCore::Pic18;
        case PicCore::MidRange:
        case PicCore::EnhancedMidRange:
        case PicCore::Baseline:
            return other != target;
    }
    return false;
}

struct Classified {
    Place Where;
    const ForeignPlace* Foreign = nullptr;
};

Classified Classify(const DeviceMemoryMap& map, std::uint32_t hexAddress) {
    const std::uint32_t a = map.WordAddressed ? hexAddress / 2 : hexAddress;
    if (map.Program.Contains(a)) {
        return {Place::Program};
    }
    if (map.Configuration.Contains(a)) {
        return {Place::Configuration};
    }
    if (map.CalibrationBesideConfig == a) {
        return {Place::CalibrationBesideConfig};
    }
    if (map.ConfigurationArea.Contains(a)) {
        return {Place::ConfigurationBeyond};
    }
    if (map.UserId.Contains(a)) {
        return {Place::UserId};
    }
    if (map.UserIdNotCarried.Contains(a)) {
        return {Place::UserIdNotCarried};
    }
    if (map.DeviceId.Contains(a)) {
        return {Place::DeviceId};
    }
    if (map.EepromArea.Contains(a)) {
        // A PIC16 EEPROM byte is the low byte of its word; the conversion takes nothing else.
        if (map.WordAddressed && hexAddress % 2 != 0) {
            return {Place::Ignored};
        }
        if (map.Eeprom.Contains(a)) {
            return {Place::Eeprom};
        }
        return {map.Eeprom.Count == 0 ? Place::EepromNone : Place::EepromBeyond};
    }
    for (const ForeignPlace& place : kForeignPlaces) {
        if (TellsForeign(map.Core, place.Core) && hexAddress >= place.FirstByte &&
            hexAddress - place.FirstByte < place.Bytes) {
            return {place.What, &place};
        }
    }
    return {a < map.CodeSpaceEnd ? Place::Beyond : Place::Dropped};
}

// Where one kind of place was met: its first and last device address and the foreign core's
// first HEX byte address.
struct Met {
    std::uint32_t First = 0;
    std::uint32_t Last = 0;
    const ForeignPlace* Foreign = nullptr;
    std::uint32_t ForeignFirstByte = 0;
};

std::map<Place, Met> PlacesMet(const MemoryImage& hex, const DeviceMemoryMap& map) {
    std::map<Place, Met> met;
    const std::uint8_t* data = hex.Size() > 0 ? hex.DataPointer(0) : nullptr;
    for (std::uint32_t b = 0; b < hex.Size(); ++b) {
        // Most of the 16 MiB image is blank: skip it eight bytes at a time.
        if (b % 8 == 0 && hex.Size() - b >= 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, data + b, sizeof eight);
            if (eight == ~std::uint64_t{0}) {
                b += 7;
                continue;
            }
        }
        if (data[b] == 0xFF) {
            continue;
        }
        const Classified where = Classify(map, b);
        if (where.Where == Place::Program || where.Where == Place::Ignored) {
            continue;
        }
        std::uint32_t a = map.WordAddressed ? b / 2 : b;
        // PIC18 code is told by its instruction words, at even addresses.
        if (where.Where == Place::Beyond && !map.WordAddressed) {
            a &= ~1u;
        }
        const auto it = met.try_emplace(where.Where, Met{a, a, where.Foreign, b}).first;
        it->second.Last = a;
    }
    return met;
}

std::string Hex(std::uint32_t value, int digits) {
    return "0x" + image::HexText(value, digits);
}

struct Texts {
    const DeviceMemoryMap& Map;
    const std::string& File;

    std::string At(const Met& m) const {
        return m.First == m.Last
                   ? "at " + Map.AddressText(m.First)
                   : "from " + Map.AddressText(m.First) + " to " + Map.AddressText(m.Last);
    }
    std::string Range(const AddressRange& r) const {
        return r.Count == 1 ? Map.AddressText(r.First)
                            : Map.AddressText(r.First) + "-" + Map.AddressText(r.Last());
    }
    // "words" or "bytes" of the device's configuration; "word" for a single one.
    std::string ConfigUnit() const {
        const std::string unit = Map.WordAddressed ? "word" : "byte";
        return Map.Configuration.Count == 1 ? unit : unit + "s";
    }
    std::string Value(std::uint16_t value) const { return Hex(value, Map.WordAddressed ? 4 : 2); }
    // The foreign core's own address of what was met (0x2007, 0x300000), and as text.
    static std::uint32_t ForeignAt(const Met& m) {
        return m.Foreign->Core != PicCore::Pic18 ? m.ForeignFirstByte / 2 : m.ForeignFirstByte;
    }
    static std::string ForeignAddress(const Met& m) {
        return Hex(ForeignAt(m), m.Foreign->Core != PicCore::Pic18 ? 4 : 6);
    }
};

CheckFinding Refuse(CheckFindingKind kind, std::uint32_t address, std::string text) {
    return {kind, CheckSeverity::Refused, address, std::move(text)};
}

CheckFinding Warn(CheckFindingKind kind, std::uint32_t address, std::string text) {
    return {kind, CheckSeverity::Warning, address, std::move(text)};
}

void AddPlaceFindings(const std::map<Place, Met>& met, const Texts& t,
                      std::vector<CheckFinding>& out) {
    const DeviceMemoryMap& map = t.Map;
    const std::string& f = t.File;
    const std::string& d = map.Device;
    for (const auto& [place, m] : met) {
        switch (place) {
            case Place::Beyond:
                out.push_back(
                    Refuse(CheckFindingKind::CodeBeyondProgramMemory, m.First,
                           f + " holds code " + t.At(m) + ", beyond the program memory of " + d +
                               " (" + t.Range(map.Program) + ", " +
                               std::to_string(map.Program.Count) + " " + map.UnitName() + ")"));
                break;
            case Place::ConfigurationBeyond:
                out.push_back(Refuse(CheckFindingKind::ConfigurationBeyondDevice, m.First,
                                     f + " holds configuration " + t.At(m) + ", but " + d +
                                         " has " + std::to_string(map.Configuration.Count) +
                                         " configuration " + t.ConfigUnit() + " (" +
                                         t.Range(map.Configuration) +
                                         "): the slot would leave it out"));
                break;
            case Place::CalibrationBesideConfig:
                out.push_back(Warn(CheckFindingKind::CalibrationWord, m.First,
                                   f + " holds data at " + map.AddressText(m.First) +
                                       ", the factory calibration word of " + d +
                                       ": it is read-only, and the slot leaves it out"));
                break;
            case Place::DeviceId:
                out.push_back(Warn(CheckFindingKind::ReadOnlyLocation, m.First,
                                   f + " holds data " + t.At(m) + ", the device ID of " + d +
                                       ": it is read-only, and the slot leaves it out"));
                break;
            case Place::EepromNone:
                out.push_back(
                    Refuse(CheckFindingKind::EepromWithoutEeprom, m.First,
                           f + " holds data EEPROM " + t.At(m) + ", but " + d +
                               (map.Core == PicCore::Pic18J ? "'s slots carry no data EEPROM"
                                                            : " has no data EEPROM")));
                break;
            case Place::EepromBeyond:
                out.push_back(Refuse(CheckFindingKind::EepromBeyondSize, m.First,
                                     f + " holds data EEPROM " + t.At(m) + ", beyond the " +
                                         std::to_string(map.Eeprom.Count) + " bytes of " + d +
                                         " (" + t.Range(map.Eeprom) + ")"));
                break;
            case Place::UserIdNotCarried:
                out.push_back(Warn(CheckFindingKind::UserIdMisplaced, m.First,
                                   f + " holds ID locations " + t.At(m) + ", where " + d +
                                       " keeps them, but a baseline slot takes them from " +
                                       t.Range(map.UserId) + ": they are not programmed"));
                break;
            case Place::ForeignConfiguration:
                out.push_back(Refuse(CheckFindingKind::ConfigurationMisplaced, Texts::ForeignAt(m),
                                     f + " holds configuration at " + Texts::ForeignAddress(m) +
                                         ", where a " + PicCoreName(m.Foreign->Core) +
                                         " keeps it; " + d + " keeps its configuration " +
                                         t.ConfigUnit() + " at " + t.Range(map.Configuration)));
                break;
            case Place::ForeignUserId:
                out.push_back(Warn(CheckFindingKind::UserIdMisplaced, Texts::ForeignAt(m),
                                   f + " holds ID locations at " + Texts::ForeignAddress(m) +
                                       ", where a " + PicCoreName(m.Foreign->Core) +
                                       " keeps them; " + d +
                                       (map.UserId.Count == 0
                                            ? " has none the slot carries: they are not programmed"
                                            : " keeps its ID locations at " + t.Range(map.UserId) +
                                                  ": they are not programmed")));
                break;
            case Place::ForeignEeprom:
                out.push_back(
                    Refuse(CheckFindingKind::EepromMisplaced, Texts::ForeignAt(m),
                           f + " holds data EEPROM at " + Texts::ForeignAddress(m) + ", where a " +
                               PicCoreName(m.Foreign->Core) + " keeps it; " + d +
                               (map.Eeprom.Count == 0
                                    ? " has no data EEPROM"
                                    : " keeps its data EEPROM at " + t.Range(map.Eeprom))));
                break;
            case Place::Dropped:
                out.push_back(Refuse(CheckFindingKind::DroppedRecords, m.First,
                                     f + " holds data " + t.At(m) + ", where " + d +
                                         " has nothing the slot carries: it would be left out"));
                break;
            case Place::Program:
            case Place::Configuration:
            case Place::UserId:
            case Place::Eeprom:
            case Place::Ignored:
                break;
        }
    }
}

// The unimplemented bits of a location are blank when they are all clear (as the device reads
// them), all set (as erased, and as tool chains that start a word from all ones write them) or
// as the device's default value has them.
bool UnimplementedBitsBlank(std::uint16_t bits, std::uint16_t outside,
                            const std::optional<std::uint16_t>& defaultValue) {
    return bits == 0 || bits == outside || (defaultValue && bits == (*defaultValue & outside));
}

void AddConfigurationFindings(const MemoryImage& hex, const Texts& t,
                              std::vector<CheckFinding>& out) {
    const DeviceMemoryMap& map = t.Map;
    const std::string& f = t.File;
    const std::string& d = map.Device;
    bool any = false;
    for (std::uint32_t i = 0; i < map.Configuration.Count; ++i) {
        const std::uint32_t address = map.Configuration.First + i;
        const auto value = LocationValue(hex, map, address);
        if (!value) {
            continue;
        }
        any = true;
        for (const MixedSetting& mixed : MixedSettings(d, i, *value)) {
            out.push_back(
                Warn(CheckFindingKind::ConfigurationMixedSetting, address,
                     f + " gives the copies of the " + mixed.Setting + " setting in bits " +
                         mixed.Bits + " of the configuration word at " + map.AddressText(address) +
                         " (" + t.Value(*value & map.LocationMask) + ") different values; " + d +
                         " requires them to be the same: a word made for another device?"));
        }
        if (i >= map.ConfigMasks.size() || !map.ConfigMasks[i]) {
            continue;
        }
        const std::uint16_t outside =
            static_cast<std::uint16_t>(~*map.ConfigMasks[i] & map.LocationMask);
        const std::uint16_t bits = *value & outside;
        if (!UnimplementedBitsBlank(bits, outside, map.ConfigDefaults[i])) {
            out.push_back(Warn(CheckFindingKind::ConfigurationUnimplementedBits, address,
                               f + " sets bits " + t.Value(bits) + " of the configuration " +
                                   (map.WordAddressed ? "word" : "byte") + " at " +
                                   map.AddressText(address) + " (" +
                                   t.Value(*value & map.LocationMask) + ") that " + d +
                                   " does not implement (its mask in DEVICES.INI is " +
                                   t.Value(*map.ConfigMasks[i]) + ")"));
        }
    }
    if (any || map.Configuration.Count == 0) {
        return;
    }
    std::string what;
    switch (map.Core) {
        case PicCore::Pic18:
            what = "configuration bytes for " + d + " (" + t.Range(map.Configuration) +
                   "): the defaults of DEVICES.INI will be programmed";
            break;
        case PicCore::Pic18J:
            what = "configuration bytes for " + d + " (" + t.Range(map.Configuration) +
                   ", the end of its program memory): erased ones will be programmed";
            break;
        case PicCore::MidRange:
        case PicCore::EnhancedMidRange:
        case PicCore::Baseline:
            what = std::string("configuration word for ") + d + " (" + t.Range(map.Configuration) +
                   "): erased ones (" + t.Value(map.LocationMask) + ") will be programmed";
            break;
    }
    out.push_back(Warn(CheckFindingKind::ConfigurationMissing, map.Configuration.First,
                       f + " holds no " + what));
}

void AddCalibrationFinding(const MemoryImage& hex, const Texts& t, std::vector<CheckFinding>& out) {
    const DeviceMemoryMap& map = t.Map;
    if (!map.CalibrationInProgram) {
        return;
    }
    const std::uint32_t address = *map.CalibrationInProgram;
    if (const auto value = LocationValue(hex, map, address)) {
        out.push_back(Warn(CheckFindingKind::CalibrationWord, address,
                           t.File + " writes " + t.Value(*value & map.LocationMask) + " at " +
                               map.AddressText(address) +
                               ", the factory oscillator calibration word of " + map.Device +
                               ": every chip programmed from the slot loses its own "
                               "calibration value"));
    }
}

ProgramSummary Summarise(const MemoryImage& hex, const DeviceMemoryMap& map,
                         const SlotBuildRecord& device, const std::string& file) {
    ProgramSummary s;
    s.File = file;
    s.Device = device.DeviceName;
    s.Family = device.Family;
    s.Core = map.Core;
    s.ProgramSize = map.Program.Count;
    for (std::uint32_t i = 0; i < map.Program.Count; ++i) {
        // A PIC16 word the file gives as the erased 0x3FFF is not used.
        const auto value = LocationValue(hex, map, map.Program.First + i);
        if (value && (!map.WordAddressed || (*value & map.LocationMask) != map.LocationMask)) {
            ++s.ProgramUsed;
        }
    }
    s.EepromSize = map.Eeprom.Count;
    for (std::uint32_t i = 0; i < map.Eeprom.Count; ++i) {
        if (HexByteAt(hex, map.HexAddress(map.Eeprom.First + i)) != 0xFF) {
            ++s.EepromUsed;
        }
    }
    for (std::uint32_t i = 0; i < map.Configuration.Count; ++i) {
        const std::uint32_t a = map.Configuration.First + i;
        s.Configuration.push_back({a, LocationValue(hex, map, a)});
    }
    for (std::uint32_t i = 0; i < map.UserId.Count; ++i) {
        const std::uint32_t a = map.UserId.First + i;
        s.UserId.push_back({a, LocationValue(hex, map, a)});
    }
    s.Checksum = ProgramChecksum(hex, map);
    return s;
}

std::string NameWithoutFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool ProgramCheck::Refused() const {
    return std::any_of(Findings.begin(), Findings.end(),
                       [](const CheckFinding& f) { return f.Severity == CheckSeverity::Refused; });
}

bool ProgramCheck::HasWarnings() const {
    return std::any_of(Findings.begin(), Findings.end(),
                       [](const CheckFinding& f) { return f.Severity == CheckSeverity::Warning; });
}

ProgramCheck CheckProgram(const MemoryImage& hex, const SlotBuildRecord& device,
                          const std::string& file) {
    ProgramCheck check;
    check.Map = MemoryMapOf(device);
    const Texts texts{check.Map, file};
    AddConfigurationFindings(hex, texts, check.Findings);
    AddPlaceFindings(PlacesMet(hex, check.Map), texts, check.Findings);
    AddCalibrationFinding(hex, texts, check.Findings);
    // What refuses the slot is told first.
    std::stable_partition(check.Findings.begin(), check.Findings.end(),
                          [](const auto& f) { return f.Severity == CheckSeverity::Refused; });
    check.Summary = Summarise(hex, check.Map, device, file);
    return check;
}

ProgramCheck CheckProgramFile(const std::filesystem::path& hexFile, const SlotBuildRecord& device) {
    MemoryImage image(kProgramCheckImageSize);
    LoadHexFile(hexFile, image, kProgramFileMemoryBytes);
    return CheckProgram(image, device, NameWithoutFolder(hexFile.string()));
}

const char* CheckFindingKindName(CheckFindingKind kind) {
    switch (kind) {
        case CheckFindingKind::CodeBeyondProgramMemory:
            return "codeBeyondProgramMemory";
        case CheckFindingKind::ConfigurationMissing:
            return "configurationMissing";
        case CheckFindingKind::ConfigurationMisplaced:
            return "configurationMisplaced";
        case CheckFindingKind::ConfigurationBeyondDevice:
            return "configurationBeyondDevice";
        case CheckFindingKind::ConfigurationUnimplementedBits:
            return "configurationUnimplementedBits";
        case CheckFindingKind::ConfigurationMixedSetting:
            return "configurationMixedSetting";
        case CheckFindingKind::EepromWithoutEeprom:
            return "eepromWithoutEeprom";
        case CheckFindingKind::EepromBeyondSize:
            return "eepromBeyondSize";
        case CheckFindingKind::EepromMisplaced:
            return "eepromMisplaced";
        case CheckFindingKind::UserIdMisplaced:
            return "userIdMisplaced";
        case CheckFindingKind::CalibrationWord:
            return "calibrationWord";
        case CheckFindingKind::ReadOnlyLocation:
            return "readOnlyLocation";
        case CheckFindingKind::DroppedRecords:
            return "droppedRecords";
    }
    return "";
}

const char* CheckSeverityName(CheckSeverity severity) {
    return severity == CheckSeverity::Refused ? "refused" : "warning";
}

}  // namespace velto
