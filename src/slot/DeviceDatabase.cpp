#include "slot/DeviceDatabase.h"

#include <limits>

#include "store/ProgramFiles.h"

namespace velto {

namespace {

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The database's integers are 32-bit; a number beyond that range is no number and gives the
// default, as for any other text that does not read as one.
std::int32_t ReadInt32(const IniFile& ini, const std::string& section, const char* key,
                       std::int32_t defaultValue) {
    const std::int64_t value = ini.ReadInteger(section, key, defaultValue);
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return defaultValue;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

bool IsFamilyDevice(PicFamily family, const std::string& section) {
    switch (family) {
        case PicFamily::Pic18F:
            return Contains(section, "PIC18F") && !Contains(section, "J") &&
                   !Contains(section, "K");
        case PicFamily::Pic16F:
            return Contains(section, "PIC16") || Contains(section, "PIC12");
        case PicFamily::Pic18J:
            return Contains(section, "J");
        case PicFamily::Pic18K:
            return Contains(section, "K");
    }
    return false;
}

std::vector<std::string> FamilyDevices(PicFamily family, const std::vector<std::string>& sections) {
    std::vector<std::string> devices;
    for (const std::string& section : sections) {
        if (IsFamilyDevice(family, section)) {
            devices.push_back(section);
        }
    }
    return devices;
}

void StoreDeviceValues(const DeviceValues& values, SlotBuildRecord& data) {
    data.FuseMask = values.Fuses;
    data.LockMask = values.Lockbits;
    data.FuseDefaults = values.FDefs;
    data.DeviceId = values.DeviceId;
    data.LockDefaults = values.LDefault;
    data.EepromSize = values.EepromSize;
    data.FlashSize = values.FlashSize;
    // Held in 16 and 8 bits as the slot header carries them; larger numbers keep their low bits.
    data.BlockSize = static_cast<std::uint16_t>(values.BlockSize);
    data.BufferSize = static_cast<std::uint8_t>(values.BufferSize);
    data.EraseCmd = values.EraseCmd;
    data.DeviceType = values.Type;
    data.EraseBlocks = static_cast<std::uint8_t>(values.EraseBlocks);
    data.Algorithm = values.Algorithm;
    data.NoLvp = values.NoLvp;
    data.FuseCount = values.FuseCount;
    data.Is3VOnly = values.Is3VOnly;
    data.Id14Bit = values.Id14Bit;
}

DeviceDatabase::DeviceDatabase(const std::filesystem::path& programFolder)
    : ini_(ResolveProgramFile(programFolder, kDeviceFileName)) {}

DeviceDatabase DeviceDatabase::FromFile(const std::filesystem::path& file) {
    return DeviceDatabase(IniFile(file));
}

std::optional<DeviceChoice> ChooseDevice(const std::vector<std::string>& sections,
                                         const std::string& device,
                                         std::optional<PicFamily> family) {
    for (const PicFamily f : kPicFamilies) {
        if (family && *family != f) {
            continue;
        }
        for (const std::string& section : FamilyDevices(f, sections)) {
            if (SameIgnoringCase(section, device)) {
                return DeviceChoice{f, section};
            }
        }
    }
    return std::nullopt;
}

bool DeviceDatabase::Exists() const {
    return ini_.Exists();
}

std::vector<std::string> DeviceDatabase::SectionNames() const {
    return ini_.Sections();
}

std::int32_t DeviceDatabase::CountKSections() const {
    std::int32_t count = 0;
    for (const std::string& section : ini_.Sections()) {
        if (Contains(section, "K")) {
            ++count;
        }
    }
    return count;
}

DeviceValues DeviceDatabase::Read(const std::string& device) const {
    const DeviceValues d;
    DeviceValues v;
    v.Fuses = ini_.ReadString(device, "Fuses", d.Fuses);
    v.Lockbits = ini_.ReadString(device, "Lockbits", d.Lockbits);
    v.FDefs = ini_.ReadString(device, "FDefs", d.FDefs);
    v.DeviceId = ini_.ReadString(device, "DeviceID", d.DeviceId);
    v.LDefault = ini_.ReadString(device, "LDefault", d.LDefault);
    v.EepromSize = ReadInt32(ini_, device, "EEPROMSIZE", d.EepromSize);
    v.FlashSize = ReadInt32(ini_, device, "FlashSize", d.FlashSize);
    v.BlockSize = ReadInt32(ini_, device, "BlockSize", d.BlockSize);
    v.BufferSize = ReadInt32(ini_, device, "BufferSize", d.BufferSize);
    v.EraseCmd = ini_.ReadString(device, "EraseCMD", d.EraseCmd);
    v.Type = ini_.ReadString(device, "Type", d.Type);
    v.EraseBlocks = ReadInt32(ini_, device, "EraseBlocks", d.EraseBlocks);
    v.Algorithm = ReadInt32(ini_, device, "Column", d.Algorithm);
    v.ProgTime = ReadInt32(ini_, device, "ProgTime", d.ProgTime);
    v.EraseTime = ReadInt32(ini_, device, "EraseTime", d.EraseTime);
    v.NoLvp = ini_.ReadBool(device, "noLVP", d.NoLvp);
    v.FuseCount = ReadInt32(ini_, device, "FuseCount", d.FuseCount);
    v.Is3VOnly = ini_.ReadBool(device, "is3Vonly", d.Is3VOnly);
    v.Id14Bit = ini_.ReadBool(device, "14bitID", d.Id14Bit);
    return v;
}

std::optional<std::string> DeviceDatabase::Text(const std::string& device,
                                                const std::string& key) const {
    if (!ini_.HasKey(device, key)) {
        return std::nullopt;
    }
    return ini_.ReadString(device, key, "");
}

}  // namespace velto
