#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataflash/SlotDirectory.h"
#include "hex/HexFile.h"
#include "hex/HexText.h"
#include "link/ProgrammerLink.h"
#include "slot/PicFamily.h"
#include "slot/SlotBuild.h"
#include "slot/SlotGeometry.h"
#include "slot/SlotHeader.h"
#include "slot/UploadDevice.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

namespace velto::testing {

// The device database of the slot building tests. Masks and defaults are chosen so that
// masking shows: bytes at 0x300004 and 0x300007 that a file leaves blank become 0x00.
inline constexpr const char* kTestDevicesIni =
    "; devices for the slot building tests\r\n"
    "[PIC18F4550]\r\n"
    "Fuses=3FCF3F1F00C7E500\r\n"
    "Lockbits=0FC00FE00F40\r\n"
    "FDefs=00051F1FFF8385FF\r\n"
    "LDefault=0FC00FE00F40\r\n"
    "DeviceID=1200\r\n"
    "EEPROMSIZE=256\r\n"
    "FlashSize=32768\r\n"
    "BlockSize=64\r\n"
    "BufferSize=32\r\n"
    "EraseCMD=3F8F\r\n"
    "Type=A\r\n"
    "ProgTime=4\r\n"
    "EraseTime=20\r\n"
    "[PIC18F45K22]\r\n"
    "Fuses=FFFFFFFFFFFFFFFF\r\n"
    "Lockbits=FFFFFFFFFFFF\r\n"
    "DeviceID=5640\r\n"
    "EEPROMSIZE=256\r\n"
    "FlashSize=32768\r\n"
    "BufferSize=64\r\n"
    "Type=K22\r\n"
    "EraseBlocks=5\r\n"
    "[PIC16F877A]\r\n"
    "DeviceID=0E20\r\n"
    "EEPROMSIZE=256\r\n"
    "FlashSize=16384\r\n"
    "BufferSize=8\r\n"
    "Column=0\r\n"
    "FuseCount=2\r\n"
    "[PIC16F54]\r\n"
    "FlashSize=1024\r\n"
    "Column=3\r\n"
    "[PIC18F46J50]\r\n"
    "DeviceID=4C00\r\n"
    "FlashSize=65536\r\n"
    "BlockSize=1024\r\n"
    "BufferSize=64\r\n"
    "EraseCMD=0101\r\n"
    "Type=J\r\n"
    "[PIC18F47J53 ZERO BUFFER]\r\n"
    "FlashSize=131072\r\n"
    "BufferSize=0\r\n"
    "[PIC18F4550 SLOW]\r\n"
    "FlashSize=32768\r\n"
    "ProgTime=300\r\n"
    "[PIC18F4550 BAD ID]\r\n"
    "FlashSize=32768\r\n"
    "DeviceID=12G0\r\n";

inline std::filesystem::path BuildData(const std::string& name) {
    return std::filesystem::path(VELTO_TEST_DATA) / "slot" / name;
}

// One Intel HEX record with its checksum.
inline std::string HexRecord(std::uint16_t address, const std::vector<std::uint8_t>& bytes,
                             std::uint8_t type = 0) {
    std::string line = ":" + image::HexText(static_cast<std::uint32_t>(bytes.size()), 2) +
                       image::HexText(address, 4) + image::HexText(type, 2);
    unsigned sum = static_cast<unsigned>(bytes.size()) + (address >> 8) + (address & 0xFF) + type;
    for (const std::uint8_t b : bytes) {
        line += image::HexText(b, 2);
        sum += b;
    }
    return line + image::HexText((0x100 - (sum & 0xFF)) & 0xFF, 2);
}

inline std::string JoinLines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// An image of `size` bytes as the records of a hex text fill it.
inline MemoryImage ImageOf(const std::string& text, std::uint32_t size) {
    MemoryImage image(size);
    LoadHexText(image, text);
    return image;
}

inline std::vector<std::uint8_t> Bytes(const MemoryImage& image, std::uint32_t from,
                                       std::uint32_t count) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < count; ++i) {
        bytes.push_back(image.GetValue(from + i));
    }
    return bytes;
}

// The same size and the same bytes; the first byte that differs is told.
inline void ExpectSameBytes(const MemoryImage& actual, const MemoryImage& expected) {
    ASSERT_EQ(actual.Size(), expected.Size());
    for (std::uint32_t a = 0; a < actual.Size(); ++a) {
        if (actual.GetValue(a) != expected.GetValue(a)) {
            ADD_FAILURE() << "byte " << a << " is " << int(actual.GetValue(a)) << ", expected "
                          << int(expected.GetValue(a));
            return;
        }
    }
}

inline std::vector<std::uint8_t> TextBytes(const std::string& text, std::size_t length) {
    std::vector<std::uint8_t> bytes(length, ' ');
    for (std::size_t i = 0; i < text.size() && i < length; ++i) {
        bytes[i] = static_cast<std::uint8_t>(text[i]);
    }
    return bytes;
}

// A slot build outside any window: the program folder in a temporary folder, the test device
// database, a programmer geometry and an entry list.
class BuildFixture {
  public:
    explicit BuildFixture(std::uint8_t programmerType = 3) : program(dir / "program") {
        std::filesystem::create_directories(program);
        WriteTextFile(program / "devices.ini", kTestDevicesIni);
        const ProgrammerTypeInfo& row = *ProgrammerTypeRow(programmerType);
        geometry.ProgrammerType = programmerType;
        geometry.DataFlashSize = row.DataFlashSize;
        geometry.SlotBlockSize = row.SlotBlockSize;
        geometry.PageSize = row.PageSize;
    }

    // Selects a device as the device handler and an upload would, and the HEX file.
    void Device(const std::string& name, PicFamily family, const std::filesystem::path& hex) {
        data.Family = family;
        data.DeviceName = name;
        data.HexFileName = hex.string();
        const auto fault = ReadDeviceForUpload(program, name, data);
        ASSERT_FALSE(fault) << *fault;
    }

    std::filesystem::path WriteHex(const std::string& name, const std::string& text) {
        const auto path = dir / name;
        WriteTextFile(path, text);
        return path;
    }

    SlotBuildResult Build(const SlotRequest& request) {
        const SlotBuildContext context{
            data, geometry, entries, prompter, [this] { return options; }, {}, {}};
        return BuildSlot(context, request);
    }
    SlotBuildResult Build(const std::string& description = "Blink") {
        return Build(SlotRequest{UploadMode::New, description, 0});
    }

    TempDir dir;
    std::filesystem::path program;
    SlotBuildRecord data;
    SlotGeometry geometry;
    SlotDirectory entries;
    ScriptedPrompter prompter;
    SlotOptions options;
};

}  // namespace velto::testing
