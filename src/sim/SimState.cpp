#include <algorithm>
#include <stdexcept>

#include "sim/SimBridge.h"

namespace velto::sim {

namespace {

// DataFlash per programmer type: JEDEC identity, the size and page the loader addresses, and
// the status register's density bits of the chip.
constexpr std::array<DataFlashKind, kProgrammerTypes> kDataFlashes{{
    {0x1F, 0x23, 270336, 264, 9, 0x94},
    {0xFF, 0xFF, 270336, 264, 9, 0x94},
    {0x1F, 0x26, 2097152, 512, 9, 0xAC},
    {0x1F, 0x28, 8388608, 1024, 10, 0xBC},
}};

// The two controllers: the large one drives the portable programmer (type 3).
constexpr std::array<ControllerKind, 2> kControllers{{
    {{0x1E, 0x97, 0x02}, 0x20000, 256},
    {{0x1E, 0x93, 0x06}, 8192, 64},
}};

}  // namespace

const DataFlashKind& DataFlashOf(int programmerType) {
    if (programmerType < 0 || programmerType >= kProgrammerTypes) {
        throw std::invalid_argument("Programmer type must be 0 to 3, not " +
                                    std::to_string(programmerType));
    }
    return kDataFlashes[static_cast<std::size_t>(programmerType)];
}

const ControllerKind& ControllerForType(int programmerType) {
    return programmerType == 3 ? kControllers[0] : kControllers[1];
}

const ControllerKind* ControllerWithSignature(const std::array<std::uint8_t, 3>& signature) {
    for (const ControllerKind& c : kControllers) {
        if (c.signature == signature) {
            return &c;
        }
    }
    return nullptr;
}

SimState MakeState(int type, std::uint8_t firmwareVersion) {
    SimState s;
    s.type = type;
    s.dataFlash.assign(DataFlashOf(type).size, 0xFF);
    s.controller.signature = ControllerForType(type).signature;
    s.controller.flash.assign(ControllerForType(type).flashSize, 0xFF);
    SetFirmwareVersion(s, firmwareVersion);
    return s;
}

void SetFirmwareVersion(SimState& state, std::uint8_t version) {
    std::vector<std::uint8_t>& flash = state.controller.flash;
    const std::size_t end = kFirmwareMarkerAddress + kFirmwareMarker.size() + 1;
    if (flash.size() < end) {
        flash.resize(end, 0xFF);
    }
    std::copy(kFirmwareMarker.begin(), kFirmwareMarker.end(),
              flash.begin() + kFirmwareMarkerAddress);
    flash[end - 1] = version;
    state.firmwareVersion = version;
}

std::optional<std::uint8_t> FirmwareVersionInFlash(const std::vector<std::uint8_t>& flash) {
    const std::size_t end = kFirmwareMarkerAddress + kFirmwareMarker.size() + 1;
    if (flash.size() < end || !std::equal(kFirmwareMarker.begin(), kFirmwareMarker.end(),
                                          flash.begin() + kFirmwareMarkerAddress)) {
        return std::nullopt;
    }
    return flash[end - 1];
}

std::vector<UsbDevice> DefaultDevices() {
    return {{"Dual RS232 A", std::string(kProgrammerSerial), false},
            {"Dual RS232 B", "ZRMB", false}};
}

}  // namespace velto::sim
