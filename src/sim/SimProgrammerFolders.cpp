#include "sim/SimProgrammerFolders.h"

#include <algorithm>
#include <system_error>

namespace velto::sim {

namespace {

// The most characters of a serial number the link reads from the device list.
constexpr std::size_t kLongestSerial = 16;

bool SerialCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

}  // namespace

std::vector<SimProgrammerFolder> FindSimProgrammers(const std::filesystem::path& dir) {
    std::vector<SimProgrammerFolder> found;
    if (SimStateExists(dir)) {
        found.push_back({std::string(kProgrammerSerial), dir, ""});
    }
    std::vector<SimProgrammerFolder> more;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(ec) && SimSerialProblem(name).empty() && name != kProgrammerSerial &&
            SimStateExists(entry.path())) {
            more.push_back({name, entry.path(), ""});
        }
    }
    std::sort(more.begin(), more.end(),
              [](const auto& a, const auto& b) { return a.serial < b.serial; });
    found.insert(found.end(), more.begin(), more.end());
    for (std::size_t i = 0; i < found.size(); ++i) {
        found[i].location = "1-" + std::to_string(i + 1);
    }
    return found;
}

std::filesystem::path SimFolderForSerial(const std::filesystem::path& dir,
                                         const std::string& serial) {
    return serial == kProgrammerSerial ? dir : dir / serial;
}

std::string SimSerialProblem(std::string_view serial) {
    if (serial.empty() || serial.size() > kLongestSerial ||
        !std::all_of(serial.begin(), serial.end(), SerialCharacter)) {
        return "A serial number is 1 to 16 letters, digits, '-' or '_', not '" +
               std::string(serial) + "'";
    }
    return {};
}

std::unique_ptr<SimUsbBus> OpenSimUsbBus(const std::filesystem::path& dir) {
    std::vector<SimUsbBus::Programmer> programmers;
    for (const SimProgrammerFolder& found : FindSimProgrammers(dir)) {
        programmers.push_back({found.serial, found.location, OpenPersistentSim(found.folder)});
    }
    return std::make_unique<SimUsbBus>(std::move(programmers));
}

}  // namespace velto::sim
