// The firmware file's integrity line, decryption and hex text.
#include "FuzzSupport.h"
#include "firmware/FirmwareFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velto::firmware;
    const std::string_view text = velto::fuzz::AsText(data, size);
    try {
        DecryptFirmwareText(text);
        HexTextToBytes(text);
    } catch (const std::exception&) {
    }
    return 0;
}
