// A device database as the upload reads it: a device it accepts has values the slot header
// and its family can hold.
#include <cstdlib>

#include "FuzzSupport.h"
#include "slot/DeviceDatabase.h"
#include "slot/UploadDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velto;
    const std::filesystem::path program = fuzz::WorkFolder() / "program";
    std::filesystem::create_directories(program);
    fuzz::WriteInput("program/DEVICES.INI", fuzz::AsText(data, size));
    try {
        const DeviceDatabase database(program);
        const std::vector<std::string> sections = database.SectionNames();
        for (std::size_t s = 0; s < sections.size() && s < 8; ++s) {
            for (const PicFamily family :
                 {PicFamily::Pic18F, PicFamily::Pic16F, PicFamily::Pic18J, PicFamily::Pic18K}) {
                SlotBuildRecord record;
                record.Family = family;
                if (!ReadDeviceForUpload(program, sections[s], record) && DeviceDataFault(record)) {
                    std::abort();
                }
            }
        }
    } catch (const std::exception&) {
    }
    return 0;
}
