// A HEX file converted and assembled into a slot for a device of each family, every question
// answered Yes: the steps of a New after the check of the file. The first byte picks the
// device, the rest is the HEX file's text (seeded with the HEX files of tests/data). A slot
// that is assembled has the programmer's slot size.
//
// The check of the file against the device reads it into a 16 MiB image and scans it all; run
// for every input, it held the fuzzer to a few inputs a second, so it stays out of this target.
#include <array>
#include <cstdlib>

#include "FuzzSupport.h"
#include "link/ProgrammerLink.h"
#include "slot/ConvertHex.h"
#include "slot/PicFamily.h"
#include "slot/SlotAssembly.h"
#include "slot/SlotBuild.h"
#include "slot/SlotGeometry.h"
#include "slot/SlotHeader.h"
#include "slot/UploadDevice.h"

namespace {

constexpr const char* kDevices =
    "[PIC18F4550]\r\nFuses=3FCF3F1F00C7E500\r\nLockbits=0FC00FE00F40\r\n"
    "FDefs=00051F1FFF8385FF\r\nLDefault=0FC00FE00F40\r\nDeviceID=1200\r\nEEPROMSIZE=256\r\n"
    "FlashSize=32768\r\nBufferSize=32\r\nEraseCMD=3F8F\r\nType=B\r\n"
    "[PIC16F877A]\r\nDeviceID=0E20\r\nEEPROMSIZE=256\r\nFlashSize=16384\r\nColumn=0\r\n"
    "FuseCount=2\r\n"
    "[PIC16F1938]\r\nEEPROMSIZE=256\r\nFlashSize=32768\r\nColumn=12\r\nFuseCount=4\r\n"
    "[PIC18F46J50]\r\nDeviceID=4C00\r\nFlashSize=65536\r\nBlockSize=1024\r\nBufferSize=64\r\n"
    "Type=J\r\n"
    "[PIC18F45K22]\r\nDeviceID=5640\r\nEEPROMSIZE=256\r\nFlashSize=32768\r\nBufferSize=64\r\n"
    "Type=K22\r\n";

struct Choice {
    const char* device;
    velto::PicFamily family;
};
constexpr std::array<Choice, 5> kChoices{{{"PIC18F4550", velto::PicFamily::Pic18F},
                                          {"PIC16F877A", velto::PicFamily::Pic16F},
                                          {"PIC16F1938", velto::PicFamily::Pic16F},
                                          {"PIC18F46J50", velto::PicFamily::Pic18J},
                                          {"PIC18F45K22", velto::PicFamily::Pic18K}}};

// The device records, read once from the database written once: the devices never change.
std::array<velto::SlotBuildRecord, kChoices.size()> ReadDevices() {
    using namespace velto;
    const std::filesystem::path program = fuzz::WorkFolder() / "program";
    std::filesystem::create_directories(program);
    fuzz::WriteInput("program/DEVICES.INI", kDevices);
    std::array<SlotBuildRecord, kChoices.size()> records;
    for (std::size_t i = 0; i < kChoices.size(); ++i) {
        records[i].Family = kChoices[i].family;
        records[i].DeviceName = kChoices[i].device;
        if (ReadDeviceForUpload(program, kChoices[i].device, records[i])) {
            std::abort();
        }
    }
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velto;
    if (size == 0) {
        return 0;
    }
    static const std::array<SlotBuildRecord, kChoices.size()> devices = ReadDevices();
    const std::size_t choice = data[0] % kChoices.size();
    SlotBuildRecord record = devices[choice];
    record.HexFileName = fuzz::WriteInput("user.hex", fuzz::AsText(data + 1, size - 1)).string();
    if (DeviceDataFault(record)) {
        std::abort();
    }
    const ProgrammerTypeInfo& row = *ProgrammerTypeRow(3);
    SlotGeometry geometry{.ProgrammerType = 3,
                          .DataFlashSize = row.DataFlashSize,
                          .SlotBlockSize = row.SlotBlockSize,
                          .PageSize = row.PageSize};
    fuzz::YesPrompter prompts;
    const SlotOptions options;
    ConvertedProgram program;
    const ConversionContext conversion{record, prompts, options.PreserveData,
                                       options.MaskUnusedFuses, false};
    if (ConvertProgram(conversion, program) != CommandOutcome::Done) {
        return 0;
    }
    const SlotDirectory entries;
    const auto prepared =
        PrepareEntry(SlotRequest{UploadMode::New, "Fuzz", 0}, entries, record, 3, prompts);
    if (!prepared) {
        return 0;
    }
    MemoryImage header(kHeaderImageSize);
    try {
        BuildHeader(header, record, options, prompts);
    } catch (const HeaderTextError&) {
        return 0;
    }
    AssembledSlot slot;
    const AssemblyContext assembly{header,   record,          options, program,
                                   geometry, UploadMode::New, prompts};
    if (AssembleSlot(assembly, *prepared, slot) == CommandOutcome::Done &&
        slot.Image.Size() != static_cast<std::uint32_t>(geometry.SlotBlockSize)) {
        std::abort();
    }
    return 0;
}
