#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/SimUsbBus.h"

namespace velto::sim {

// One simulated programmer kept under a simulator folder.
struct SimProgrammerFolder {
    std::string serial;  // channel A's serial number, as the device list shows it
    std::filesystem::path folder;
    std::string location;  // where the bus lists it ("1-1", "1-2"...)
};

// The simulated programmers kept in `dir`: a state directly in `dir` is the programmer "ZRMA"
// (where the one simulated programmer has always been kept); each sub-folder holding a state
// is one more, named by its serial number. "ZRMA" first, then by serial number; the locations
// count up in that order.
std::vector<SimProgrammerFolder> FindSimProgrammers(const std::filesystem::path& dir);
// Where the programmer with `serial` is kept under `dir` (`dir` itself for "ZRMA").
std::filesystem::path SimFolderForSerial(const std::filesystem::path& dir,
                                         const std::string& serial);
// Why `serial` cannot name a simulated programmer (empty when it can): 1 to 16 letters,
// digits, '-' or '_', as a bridge's serial number and as a folder name.
std::string SimSerialProblem(std::string_view serial);
// A bus over every programmer kept in `dir`, each saving its changes in its own folder.
// Throws std::runtime_error when a state is unreadable.
std::unique_ptr<SimUsbBus> OpenSimUsbBus(const std::filesystem::path& dir);

}  // namespace velto::sim
