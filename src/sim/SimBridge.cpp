#include "sim/SimBridge.h"

#include <stdexcept>

namespace velto::sim {

namespace {

constexpr std::array<DataFlashKind, kProgrammerTypes> kDataFlashes{{
    {0x1F, 0x23, 270336, 264, 9, 0x94},
    {0xFF, 0xFF, 270336, 264, 9, 0x94},
    {0x1F, 0x26, 2097152, 512, 9, 0xAC},
    {0x1F, 0x28, 8388608, 1024, 10, 0xBC},
}};

constexpr std::array<ControllerKind, 2> kControllers{{
    {{0x1E, 0x97, 0x02}, 0x20000, 256},
    {{0x1E, 0x93, 0x06}, 8192, 64},
}};

}  // namespace

const DataFlashKind& DataFlashOf(int programmerType) {
    return kDataFlashes.at(static_cast<std::size_t>(programmerType));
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

struct SimBridge::Engine {};

SimBridge::SimBridge(SimState state, SimFaults faults)
    : state_(std::move(state)), faults_(faults), devices_(DefaultDevices()) {}
SimBridge::~SimBridge() = default;

FtStatus SimBridge::GetDeviceCount(std::uint32_t& count) {
    count = 0;
    return FT_OTHER_ERROR;
}
FtStatus SimBridge::GetSerialNumber(std::uint32_t, std::string&) {
    return FT_OTHER_ERROR;
}
FtStatus SimBridge::GetDescription(std::uint32_t, std::string&) {
    return FT_OTHER_ERROR;
}
FtStatus SimBridge::OpenBySerialNumber(const std::string&) {
    return FT_DEVICE_NOT_FOUND;
}
FtStatus SimBridge::Close() {
    return FT_OK;
}
FtStatus SimBridge::Read(std::uint8_t*, std::uint32_t, std::uint32_t& got) {
    got = 0;
    return FT_OTHER_ERROR;
}
FtStatus SimBridge::Write(const std::uint8_t*, std::uint32_t, std::uint32_t& put) {
    put = 0;
    return FT_OTHER_ERROR;
}
FtStatus SimBridge::GetQueueStatus(std::uint32_t& count) {
    count = 0;
    return FT_OTHER_ERROR;
}
FtStatus SimBridge::ReadEepromUserArea(std::uint8_t*, std::uint32_t, std::uint32_t& got) {
    got = 0;
    return FT_OTHER_ERROR;
}
FtStatus SimBridge::SetLatencyTimer(std::uint8_t) {
    return FT_OTHER_ERROR;
}
FtStatus SimBridge::SetBitMode(std::uint8_t, std::uint8_t) {
    return FT_OTHER_ERROR;
}

void SimBridge::PowerCycle() {}
void SimBridge::SetSaver(std::function<void(const SimState&)>) {}
bool SimBridge::IsOpen() const {
    return false;
}
bool SimBridge::Unplugged() const {
    return false;
}
std::uint8_t SimBridge::LatencyTimer() const {
    return 0;
}
std::uint8_t SimBridge::BitModeMask() const {
    return 0;
}
std::uint8_t SimBridge::BitMode() const {
    return 0;
}
std::uint16_t SimBridge::ClockDivisor() const {
    return 0;
}
std::uint8_t SimBridge::LowPinValue() const {
    return 0;
}
std::uint8_t SimBridge::LowPinDirection() const {
    return 0;
}
std::uint8_t SimBridge::HighPinValue() const {
    return 0;
}
std::uint8_t SimBridge::HighPinDirection() const {
    return 0;
}
bool SimBridge::ControllerInReset() const {
    return false;
}
bool SimBridge::ProgrammingEnabled() const {
    return false;
}
std::uint16_t SimBridge::ProgrammerTag() const {
    return 0;
}
std::uint64_t SimBridge::BytesWritten() const {
    return 0;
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
    state.firmwareVersion = version;
}
std::optional<std::uint8_t> FirmwareVersionInFlash(const std::vector<std::uint8_t>&) {
    return std::nullopt;
}
std::vector<UsbDevice> DefaultDevices() {
    return {{"Dual RS232 A", "ZRMA", false}, {"Dual RS232 B", "ZRMB", false}};
}
std::filesystem::path DefaultSimFolder() {
    return {};
}
bool SimStateExists(const std::filesystem::path&) {
    return false;
}
SimState LoadSimState(const std::filesystem::path& dir) {
    throw std::runtime_error("No simulator state in " + dir.string());
}
void SaveSimState(const std::filesystem::path&, const SimState&) {}
std::unique_ptr<SimBridge> OpenPersistentSim(const std::filesystem::path& dir) {
    return std::make_unique<SimBridge>(LoadSimState(dir));
}

}  // namespace velto::sim
