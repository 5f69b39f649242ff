#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "sim/SimBridge.h"
#include "store/AtomicFile.h"
#include "store/IniFile.h"
#include "store/ProgramFiles.h"

namespace velto::sim {

namespace {

constexpr const char* kIniName = "sim.ini";
constexpr const char* kDataFlashName = "dataflash.bin";
constexpr const char* kControllerFlashName = "controller-flash.bin";

std::string Hex2(unsigned value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}

std::string SignatureText(const std::array<std::uint8_t, 3>& signature) {
    return Hex2(signature[0]) + Hex2(signature[1]) + Hex2(signature[2]);
}

std::array<std::uint8_t, 3> ParseSignature(const std::string& text,
                                           const std::filesystem::path& file) {
    std::array<std::uint8_t, 3> signature{};
    if (text.size() != 6) {
        throw std::runtime_error("Bad controller signature \"" + text + "\" in " + file.string());
    }
    for (std::size_t i = 0; i < 3; ++i) {
        char* end = nullptr;
        const std::string pair = text.substr(2 * i, 2);
        const unsigned long value = std::strtoul(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2) {
            throw std::runtime_error("Bad controller signature \"" + text + "\" in " +
                                     file.string());
        }
        signature[i] = static_cast<std::uint8_t>(value);
    }
    return signature;
}

std::vector<std::uint8_t> ReadBinary(const std::filesystem::path& path, std::size_t size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Cannot read " + path.string());
    }
    std::error_code ec;
    const std::uintmax_t actual = std::filesystem::file_size(path, ec);
    if (ec || actual != size) {
        throw std::runtime_error(path.string() + " holds " + std::to_string(ec ? 0 : actual) +
                                 " bytes, not " + std::to_string(size));
    }
    std::vector<std::uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        throw std::runtime_error("Cannot read " + path.string());
    }
    return bytes;
}

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::uint8_t ReadByte(const IniFile& ini, const std::string& section, const std::string& key,
                      std::int64_t fallback) {
    const std::int64_t value = ini.ReadInteger(section, key, fallback);
    if (value < 0 || value > 0xFF) {
        throw std::runtime_error(key + " must be a byte in " + ini.Path().string());
    }
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::filesystem::path DefaultSimFolder() {
    if (const char* dir = std::getenv("VELTO_SIM_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    return UserSettingsFolder() / "sim";
}

bool SimStateExists(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::exists(dir / kIniName, ec);
}

SimState LoadSimState(const std::filesystem::path& dir) {
    if (!SimStateExists(dir)) {
        throw std::runtime_error("No simulated programmer in " + dir.string() +
                                 " (create one with 'velto sim init')");
    }
    const IniFile ini(dir / kIniName);
    SimState s;
    const std::int64_t type = ini.ReadInteger("Programmer", "Type", -1);
    if (type < 0 || type >= kProgrammerTypes) {
        throw std::runtime_error("Programmer type must be 0 to 3 in " + ini.Path().string());
    }
    s.type = static_cast<int>(type);
    s.dataFlashDevice = ReadByte(ini, "Programmer", "DataFlashDevice", 0);
    if (ini.ReadBool("Programmer", "HasFirmware", true)) {
        s.firmwareVersion = ReadByte(ini, "Programmer", "FirmwareVersion", 0xC1);
    } else {
        s.firmwareVersion.reset();
    }
    s.hardwareVersion = ReadByte(ini, "Programmer", "HardwareVersion", 0x02);
    s.binaryPageMode = ini.ReadBool("Programmer", "BinaryPageMode", true);
    const std::int64_t tag = ini.ReadInteger("Programmer", "Tag", 0);
    s.tag = tag > 0 && tag <= 0xFFFF ? static_cast<std::uint16_t>(tag) : 0;
    s.controller.signature =
        ParseSignature(ini.ReadString("Controller", "Signature",
                                      SignatureText(ControllerForType(s.type).signature)),
                       ini.Path());
    s.controller.lowFuse = ReadByte(ini, "Controller", "LowFuse", 0xEF);
    s.controller.highFuse = ReadByte(ini, "Controller", "HighFuse", 0xD9);
    s.eepromMarker = ini.ReadBool("Bridge", "EepromMarker", true);
    s.voltageSense = ini.ReadBool("Bridge", "VoltageSense", true);

    s.dataFlash = ReadBinary(dir / kDataFlashName, DataFlashOf(s.type).size);
    const ControllerKind* controller = ControllerWithSignature(s.controller.signature);
    s.controller.flash =
        ReadBinary(dir / kControllerFlashName,
                   (controller != nullptr ? *controller : ControllerForType(s.type)).flashSize);
    return s;
}

void SaveSimState(const std::filesystem::path& dir, const SimState& state) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        throw std::runtime_error("Cannot create " + dir.string() + ": " + ec.message());
    }
    std::ostringstream ini;
    ini << "; The simulated programmer (velto sim). DataFlash and controller flash are in the\n"
           "; .bin files beside this one.\n"
           "[Programmer]\n"
        << "Type=" << state.type << "\n"
        << "DataFlashDevice=$" << Hex2(state.dataFlashDevice) << "\n"
        << "HasFirmware=" << (state.firmwareVersion ? 1 : 0) << "\n"
        << "FirmwareVersion=$" << Hex2(state.firmwareVersion.value_or(0)) << "\n"
        << "HardwareVersion=$" << Hex2(state.hardwareVersion) << "\n"
        << "BinaryPageMode=" << (state.binaryPageMode ? 1 : 0) << "\n"
        << "Tag=" << state.tag << "\n"
        << "\n[Controller]\n"
        << "Signature=" << SignatureText(state.controller.signature) << "\n"
        << "LowFuse=$" << Hex2(state.controller.lowFuse) << "\n"
        << "HighFuse=$" << Hex2(state.controller.highFuse) << "\n"
        << "\n[Bridge]\n"
        << "EepromMarker=" << (state.eepromMarker ? 1 : 0) << "\n"
        << "VoltageSense=" << (state.voltageSense ? 1 : 0) << "\n";
    // The binary files first: a state folder is only complete once its sim.ini is there.
    WriteFileAtomically(dir / kDataFlashName, AsText(state.dataFlash));
    WriteFileAtomically(dir / kControllerFlashName, AsText(state.controller.flash));
    WriteFileAtomically(dir / kIniName, ini.str());
}

std::unique_ptr<SimBridge> OpenPersistentSim(const std::filesystem::path& dir) {
    auto bridge = std::make_unique<SimBridge>(LoadSimState(dir), LoadSimFaults(dir));
    bridge->SetSaver([dir](const SimState& state) { SaveSimState(dir, state); });
    bridge->SetOpenLockFile(dir / "open.lock");
    bridge->SetFaultSource([dir, bridge = bridge.get()] {
        try {
            return LoadSimFaults(dir);
        } catch (const std::exception&) {
            return bridge->Faults();  // a file being written meanwhile: the faults stay
        }
    });
    // A page is kept from the moment it is written, so a run that is killed part way leaves
    // the DataFlash as the hardware would be; the atomic save at the end stays the rule.
    bridge->SetDataFlashWriter([file = dir / kDataFlashName](std::uint32_t offset,
                                                             const std::uint8_t* bytes,
                                                             std::size_t count) {
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        if (out) {
            out.seekp(static_cast<std::streamoff>(offset));
            out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
            out.flush();
        }
    });
    return bridge;
}

}  // namespace velto::sim
