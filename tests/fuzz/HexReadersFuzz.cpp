// Every hex reader behind format detection. Whatever a text held, what was read must write
// back as Intel HEX and read again to the same bytes.
#include <cstdlib>

#include "FuzzSupport.h"
#include "hex/HexFile.h"
#include "hex/MemoryImage.h"

namespace {
constexpr std::uint32_t kImageSize = 0x40000;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velto;
    MemoryImage image(kImageSize);
    try {
        LoadHexText(image, fuzz::AsText(data, size));
    } catch (const std::exception&) {
        return 0;
    }
    MemoryImage again(kImageSize);
    LoadHexText(again, FormatHexText(image, HexFormat::IntelPlain));
    for (std::uint32_t a = 0; a < kImageSize; ++a) {
        if (image.GetValue(a) != again.GetValue(a)) {
            std::abort();
        }
    }
    return 0;
}
