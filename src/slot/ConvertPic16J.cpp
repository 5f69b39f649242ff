#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "hex/HexFile.h"
#include "slot/ConvertHex.h"
#include "slot/ConvertHexText.h"

namespace velto {

namespace {

// PIC16: the HEX image holds two bytes per program word, low byte first.
constexpr std::uint32_t kPic16LoadSize = 0x3C200;
constexpr std::uint32_t kPic16CodeLimit = 0x3FFF;
// Algorithm 12 devices keep their configuration area at word 0x8000.
constexpr std::int32_t kHighConfigColumn = 12;
constexpr std::uint32_t kConfigBaseHigh = 0x10000;
constexpr std::uint32_t kConfigBase = 0x4000;
constexpr std::uint32_t kEepromBaseHigh = 0x1E000;
constexpr std::uint32_t kEepromBase = 0x4200;
// Baseline devices ("16F5x"): one configuration word and a four-byte user ID elsewhere.
constexpr const char* kBaselineMarker = "16F5";
constexpr std::uint32_t kBaselineConfig = 0x1FFE;
constexpr std::uint32_t kBaselineUserId = 0x1000;
// The first EEPROM byte of a slot that preserves the target's data memory.
constexpr std::uint8_t kPreserveDataMark = 0xAA;

// PIC18 J: the configuration bytes are the last bytes of code memory.
constexpr std::uint32_t kJImageSize = 0x20000;
constexpr const char* kJMask = "FFF7FFFFFFFFFFFF";
constexpr const char* kJ94Mask = "FFF7FFFFFFFFFFFFFFFFFFFFFFFFFFFF";

// PIC18F and PIC18 K: the largest program memory of the family; the code image reaches beyond
// it.
constexpr std::int64_t kPic18FlashLimit = 0x20000;
// The slot header keeps the EEPROM length in 16 bits.
constexpr std::int64_t kHeaderEepromLimit = 0xFFFF;

std::uint32_t U32(std::int32_t value) {
    if (value < 0) {
        throw std::out_of_range("Negative size " + std::to_string(value));
    }
    return static_cast<std::uint32_t>(value);
}

void Box(Prompter& prompts, MsgKind kind, const std::string& title, const std::string& text) {
    prompts.Ask(kind, title, text, MsgButtons::Ok, MsgResult::Ok);
}

}  // namespace

std::int64_t ConvertibleFlashSize(PicFamily family, std::int32_t column) {
    switch (family) {
        case PicFamily::Pic16F:
            // Code ends where the user ID and configuration words begin.
            return column == kHighConfigColumn ? kConfigBaseHigh : kConfigBase;
        case PicFamily::Pic18J:
            return kJImageSize;
        case PicFamily::Pic18F:
        case PicFamily::Pic18K:
            break;
    }
    return kPic18FlashLimit;
}

std::int64_t ConvertibleEepromSize(PicFamily family, std::int32_t column) {
    if (family != PicFamily::Pic16F) {
        return kHeaderEepromLimit;
    }
    // One EEPROM byte per program word, all of them inside the load image.
    const std::int64_t base = column == kHighConfigColumn ? kEepromBaseHigh : kEepromBase;
    return std::min(kHeaderEepromLimit, (kPic16LoadSize - base + 1) / 2);
}

CommandOutcome ConvertPic16(const ConversionContext& context, ConvertedProgram& out) {
    SlotBuildRecord& data = context.Data;
    try {
        MemoryImage load(kPic16LoadSize);
        if (HexFile::LoadFromFile(data.HexFileName, load, HexFormat::Unknown) == -1) {
            Box(context.Prompts, MsgKind::Warning, "File Format Warning",
                "Error in Hex file - bad format for PIC16 Devices\rQuitting");
            return CommandOutcome::Failed;
        }
        const std::uint32_t flashSize = U32(data.FlashSize);
        MemoryImage code(flashSize);
        for (std::uint32_t a = 0; a < flashSize; ++a) {
            code.SetValue(a, load.GetValue(a));
        }
        // An unprogrammed word reads 0x3FFF on a 14-bit core.
        for (std::uint32_t w = flashSize / 2; w-- > 0;) {
            if (code.GetValue(2 * w) == 0xFF && code.GetValue(2 * w + 1) == 0xFF) {
                code.SetValue(2 * w + 1, 0x3F);
            }
        }
        const bool baseline = data.DeviceName.find(kBaselineMarker) != std::string::npos;
        if (!baseline && flashSize < kPic16CodeLimit) {
            for (std::uint32_t a = flashSize; a <= kPic16CodeLimit; ++a) {
                if (load.GetValue(a) != 0xFF) {
                    Box(context.Prompts, MsgKind::Warning, "File Size Warning",
                        "Code size is greater than Device code size\rQuitting");
                    return CommandOutcome::Failed;
                }
            }
        }
        ConvertedProgram program;
        if (data.EepromSize >= 1) {
            const std::uint32_t base =
                data.Algorithm == kHighConfigColumn ? kEepromBaseHigh : kEepromBase;
            MemoryImage eeprom(U32(data.EepromSize));
            bool used = false;
            for (std::uint32_t i = 0; i < eeprom.Size(); ++i) {
                const std::uint8_t value = load.GetValue(base + 2 * i);
                eeprom.SetValue(i, value);
                used = used || value != 0xFF;
            }
            if (context.PreserveData) {
                eeprom.SetValue(0, kPreserveDataMark);
            }
            if (used || context.PreserveData) {
                program.Eeprom = std::move(eeprom);
            }
        }
        program.Code = std::move(code);

        // Bytes a device does not have are blank, never what an earlier conversion left.
        data.ConfigBytes.fill(0xFF);
        data.UserId.fill(0xFF);
        if (baseline) {
            data.ConfigBytes[0] = load.GetValue(kBaselineConfig);
            for (std::uint32_t i = 0; i < 4; ++i) {
                data.UserId[i] = load.GetValue(kBaselineUserId + 2 * i);
            }
        } else {
            const std::uint32_t base =
                data.Algorithm == kHighConfigColumn ? kConfigBaseHigh : kConfigBase;
            for (std::uint32_t i = 0; i < 8; ++i) {
                data.UserId[i] = load.GetValue(base + i);
            }
            data.ConfigBytes[0] = load.GetValue(base + 14);
            data.ConfigBytes[1] = load.GetValue(base + 15);
            data.ConfigBytes[2] = load.GetValue(base + 16);
            data.ConfigBytes[3] = load.GetValue(base + 17) & 0x3F;
            data.ConfigBytes[4] = load.GetValue(base + 18);
            data.ConfigBytes[5] = load.GetValue(base + 19) & 0x3F;
        }
        out = std::move(program);
        return CommandOutcome::Done;
    } catch (const std::exception& e) {
        Box(context.Prompts, MsgKind::Error, "File Load Error", e.what());
        return CommandOutcome::Failed;
    }
}

CommandOutcome ConvertJ(const ConversionContext& context, ConvertedProgram& out) {
    SlotBuildRecord& data = context.Data;
    MemoryImage image(kJImageSize);
    try {
        if (HexFile::LoadFromFile(data.HexFileName, image, HexFormat::Unknown) == -1) {
            Box(context.Prompts, MsgKind::Warning, "File Warning",
                "Bad File Data\r" + data.HexFileName + "\r" + "Quitting");
            return CommandOutcome::Failed;
        }
    } catch (const std::exception& e) {
        Box(context.Prompts, MsgKind::Error, "File Load Error", e.what());
        return CommandOutcome::Failed;
    }
    try {
        CommandOutcome result = CommandOutcome::Done;
        if (data.FlashSize < image.LastUsedAddress() &&
            context.Prompts.Ask(MsgKind::Warning, "File Size Warning",
                                "Code Size is larger than device size - Continue?",
                                MsgButtons::YesNo, MsgResult::Yes) != MsgResult::Yes) {
            // The code is still converted; the upload ends after it.
            result = CommandOutcome::Declined;
        }
        if (data.FuseMask.empty() || !context.MaskUnusedFuses) {
            data.FuseMask = data.DeviceType == "J94" ? kJ94Mask : kJMask;
        }
        const auto n = static_cast<std::int32_t>(data.FuseMask.size() / 2);
        const std::uint32_t start = U32(data.FlashSize - n);
        image.SetValue(start + 1, image.GetValue(start + 1) & 0xF7);
        for (std::int32_t k = 0; k < n; ++k) {
            const auto mask = HexPairAt(data.FuseMask, 2 * static_cast<std::size_t>(k));
            if (!mask) {
                throw std::invalid_argument("Bad mask text " + data.FuseMask);
            }
            const std::uint32_t address = start + static_cast<std::uint32_t>(k);
            image.SetValue(address, image.GetValue(address) & *mask);
        }
        image.SetValue(start, image.GetValue(start) | 0x80);
        out = ConvertedProgram{};
        out.Code = std::move(image);
        return result;
    } catch (const std::exception&) {
        Box(context.Prompts, MsgKind::Error, "Bad File Error",
            "Error in Hex file or file for different device or file not found");
        return CommandOutcome::Failed;
    }
}

}  // namespace velto
