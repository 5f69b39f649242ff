#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "slot/PicFamily.h"
#include "slot/SlotBuildRecord.h"
#include "store/IniFile.h"

namespace velto {

// The device database's name as the program knows it; the file on disk may use any letter case.
inline constexpr const char* kDeviceFileName = "DEVICES.INI";

// One device section of the database. Every key is optional; a missing key (or a missing
// section) gives the value below.
struct DeviceValues {
    std::string Fuses;
    std::string Lockbits;
    std::string FDefs;
    std::string DeviceId = "FFFF";
    std::string LDefault;
    std::int32_t EepromSize = 0;
    std::int32_t FlashSize = 0;
    // As the file gives them; the record keeps 16 and 8 bits of them, the upload refuses what
    // does not fit.
    std::int32_t BlockSize = 8192;
    std::int32_t BufferSize = 8;
    std::string EraseCmd = "8080";
    std::string Type = "A";
    std::int32_t EraseBlocks = 4;
    std::int32_t Algorithm = 0;
    // Only the upload reads these two.
    std::int32_t ProgTime = 10;
    std::int32_t EraseTime = 50;
    bool NoLvp = false;
    std::int32_t FuseCount = 2;
    bool Is3VOnly = false;
    bool Id14Bit = false;
};

// Whether a section of the database is a device of the family. The markers are tested
// case-sensitively, so a "PIC18F..J.." name belongs to J only and a "PIC18F..K.." name to K
// only.
bool IsFamilyDevice(PicFamily family, const std::string& section);
// The sections of `family`, in the order given.
std::vector<std::string> FamilyDevices(PicFamily family, const std::vector<std::string>& sections);

// Puts a device's values into the record, all but the upload's ProgTime and EraseTime.
void StoreDeviceValues(const DeviceValues& values, SlotBuildRecord& data);

// DEVICES.INI in the program folder. The file is opened afresh by every object, so an edit
// of the database shows at the next device change or upload.
class DeviceDatabase {
  public:
    explicit DeviceDatabase(const std::filesystem::path& programFolder);
    // A database file named by the user (--devices), whatever its name.
    static DeviceDatabase FromFile(const std::filesystem::path& file);

    const std::filesystem::path& Path() const { return ini_.Path(); }
    bool Exists() const;
    // Section names in file order; none when the file is missing or unreadable.
    std::vector<std::string> SectionNames() const;
    // The number of sections whose name holds a capital "K" (the PIC18 K family's marker).
    std::int32_t CountKSections() const;
    DeviceValues Read(const std::string& device) const;
    // A key's text as the file writes it; nothing when the section or the key is missing.
    std::optional<std::string> Text(const std::string& device, const std::string& key) const;

  private:
    explicit DeviceDatabase(IniFile ini) : ini_(std::move(ini)) {}

    IniFile ini_;
};

// The sections that a family lists, sorted by name, and the family whose list holds `device`
// (letter case ignored), with the section's own spelling: the first family, in the order
// PIC18F, PIC16F-PIC12F, PIC18 J, PIC18 K, unless `family` names one.
struct DeviceChoice {
    PicFamily Family;
    std::string Device;
};
std::optional<DeviceChoice> ChooseDevice(const std::vector<std::string>& sections,
                                         const std::string& device,
                                         std::optional<PicFamily> family = std::nullopt);

// The families in the window's order.
inline constexpr PicFamily kPicFamilies[] = {PicFamily::Pic18F, PicFamily::Pic16F,
                                             PicFamily::Pic18J, PicFamily::Pic18K};

}  // namespace velto
