#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "slot/PicFamily.h"

namespace velto {

// The selected device's database values, the HEX file, the configuration bytes and user ID
// taken from it, and the option flags and option bytes of the slot being built. One record
// for the whole window: the device handlers fill it, the conversion and the header builders
// read it.
struct SlotBuildRecord {
    std::string HexFileName;
    std::string DeviceName;
    std::string DeviceId = "FFFF";
    PicFamily Family = PicFamily::Pic18F;
    std::int32_t EepromSize = 0;
    std::int32_t FlashSize = 0;
    // PIC18: CONFIG1L..CONFIG7H; PIC16: up to three configuration words, low byte first.
    std::array<std::uint8_t, 14> ConfigBytes{};
    std::string FuseMask;
    std::string FuseDefaults;
    std::string LockMask;
    std::string LockDefaults;
    std::array<std::uint8_t, 8> UserId{};

    // Option flags, 0 or 1.
    std::uint8_t SupplyFlag = 0;
    std::uint8_t LowVoltageMode = 0;
    std::uint8_t NoConfigData = 0;
    std::uint8_t MatchId = 0;
    std::uint8_t ProgramId = 0;
    std::uint8_t VerifyConfigFlag = 0;

    std::uint16_t BlockSize = 8192;
    std::uint8_t BufferSize = 8;
    std::string EraseCmd = "8080";
    std::string DeviceType = "A";
    std::int32_t Algorithm = 0;

    std::uint8_t ProgramModeCode = 0;
    bool ShortConfig = false;
    std::int32_t ProgTime = 10;
    std::int32_t EraseTime = 50;
    bool NoLvp = false;

    std::uint8_t OptionFlagsB = 0;
    std::uint8_t FamilyCode = 0;
    bool Is3VOnly = false;
    std::int32_t FuseCount = 2;
    std::uint8_t EraseBlocks = 4;
    bool Id14Bit = false;
    std::uint8_t OptionFlagsC = 0;
};

}  // namespace velto
