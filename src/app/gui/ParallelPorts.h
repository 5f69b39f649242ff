#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velto::gui {

inline constexpr const char* kNoParallelPort =
    "A Parallel port was not available!\rPlease check that the port is not being used by\r"
    "another program and try again";

// The parallel ports present, as the "Printer Port" dialog names them: "LPT1" for
// /dev/parport0 up to "LPT7" for /dev/parport6, in port order.
std::vector<std::string> PresentParallelPorts(const std::filesystem::path& devFolder = "/dev");

}  // namespace velto::gui
