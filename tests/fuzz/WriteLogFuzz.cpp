// The write log as `velto log` and the Write Log window read it, line by line, and the table
// rows made of each record.
#include <string_view>

#include "FuzzSupport.h"
#include "window/WriteLogTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velto;
    std::string_view text = fuzz::AsText(data, size);
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = text.substr(0, end);
        if (const auto record = ReadWriteLogLine(line)) {
            WriteLogRow(*record);
        }
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return 0;
}
