// A HEX file built into a slot for a device of each family, every question answered Yes. The
// first byte picks the device; a slot that is built has the programmer's slot size.
#include <array>
#include <cstdlib>

#include "FuzzSupport.h"
#include "link/ProgrammerLink.h"
#include "slot/PicFamily.h"
#include "slot/SlotBuild.h"
#include "slot/SlotGeometry.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velto;
    if (size == 0) {
        return 0;
    }
    const std::filesystem::path program = fuzz::WorkFolder() / "program";
    std::filesystem::create_directories(program);
    fuzz::WriteInput("program/DEVICES.INI", kDevices);
    const Choice& choice = kChoices[data[0] % kChoices.size()];
    const auto hex = fuzz::WriteInput("user.hex", fuzz::AsText(data + 1, size - 1));

    SlotBuildRecord record;
    record.Family = choice.family;
    record.DeviceName = choice.device;
    record.HexFileName = hex.string();
    if (ReadDeviceForUpload(program, choice.device, record)) {
        std::abort();
    }
    const ProgrammerTypeInfo& row = *ProgrammerTypeRow(3);
    SlotGeometry geometry{.ProgrammerType = 3,
                          .DataFlashSize = row.DataFlashSize,
                          .SlotBlockSize = row.SlotBlockSize,
                          .PageSize = row.PageSize};
    SlotDirectory entries;
    fuzz::YesPrompter prompts;
    const SlotOptions options;
    const SlotBuildContext context{record, geometry, entries, prompts, [&] { return options; },
                                   {},     {}};
    const SlotBuildResult built = BuildSlot(context, SlotRequest{UploadMode::New, "Fuzz", 0});
    if (built.Outcome == CommandOutcome::Done &&
        built.SlotImage.Size() != static_cast<std::uint32_t>(geometry.SlotBlockSize)) {
        std::abort();
    }
    return 0;
}
