#include "app/gui/ParallelPorts.h"

#include <system_error>

namespace velto::gui {

std::vector<std::string> PresentParallelPorts(const std::filesystem::path& devFolder) {
    constexpr int kMaxPorts = 7;
    std::vector<std::string> ports;
    for (int n = 0; n < kMaxPorts; ++n) {
        std::error_code error;
        if (std::filesystem::exists(devFolder / ("parport" + std::to_string(n)), error)) {
            ports.push_back("LPT" + std::to_string(n + 1));
        }
    }
    return ports;
}

}  // namespace velto::gui
