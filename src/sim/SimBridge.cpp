#include "sim/SimBridge.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

#include "sim/Ft2232Chip.h"

namespace velto::sim {

SimBridge::SimBridge(SimState state, SimFaults faults)
    : chip_(std::make_unique<Ft2232Chip>(std::move(state), faults)), devices_(DefaultDevices()) {}

SimBridge::~SimBridge() {
    if (openLock_ >= 0) {
        ::close(openLock_);
    }
}

void SimBridge::SetOpenLockFile(std::filesystem::path file) {
    openLockFile_ = std::move(file);
}

SimState& SimBridge::State() {
    return chip_->State();
}
const SimState& SimBridge::State() const {
    return chip_->State();
}
SimFaults& SimBridge::Faults() {
    return chip_->Faults();
}

namespace {

// A call's status on a chip: only an open handle talks to it, and not after the cable is pulled.
FtStatus Usable(const Ft2232Chip& chip) {
    if (!chip.IsOpen()) {
        return FT_INVALID_HANDLE;
    }
    return chip.Unplugged() ? FT_IO_ERROR : FT_OK;
}

}  // namespace

FtStatus SimBridge::GetDeviceCount(std::uint32_t& count) {
    chip_->Enumerated();
    count = chip_->Unplugged() ? 0 : static_cast<std::uint32_t>(devices_.size());
    return FT_OK;
}

FtStatus SimBridge::GetSerialNumber(std::uint32_t index, std::string& serial) {
    if (chip_->Unplugged() || index >= devices_.size()) {
        return FT_DEVICE_NOT_FOUND;
    }
    serial = devices_[index].serial;
    return FT_OK;
}

FtStatus SimBridge::GetDescription(std::uint32_t index, std::string& description) {
    if (chip_->Unplugged() || index >= devices_.size()) {
        return FT_DEVICE_NOT_FOUND;
    }
    description = devices_[index].description;
    return FT_OK;
}

FtStatus SimBridge::GetLocation(std::uint32_t index, std::string& location) {
    if (chip_->Unplugged() || index >= devices_.size()) {
        return FT_DEVICE_NOT_FOUND;
    }
    location = devices_[index].location;
    return FT_OK;
}

FtStatus SimBridge::OpenBySerialNumber(const std::string& serial) {
    if (chip_->IsOpen()) {
        return FT_DEVICE_NOT_OPENED;  // one handle at a time
    }
    const auto device = std::find_if(devices_.begin(), devices_.end(), [&](const UsbDevice& d) {
        return d.serial == serial && !d.vanishesBeforeOpen;
    });
    if (chip_->Unplugged() || device == devices_.end()) {
        return FT_DEVICE_NOT_FOUND;
    }
    if (!openLockFile_.empty()) {
        const int fd = ::open(openLockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return FT_DEVICE_NOT_OPENED;  // another process has it open
        }
        openLock_ = fd;
    }
    chip_->Open(serial == kProgrammerSerial ? 0 : 1);
    return FT_OK;
}

FtStatus SimBridge::Close() {
    if (!chip_->IsOpen()) {
        return FT_INVALID_HANDLE;
    }
    const bool closed = chip_->Close();
    if (openLock_ >= 0) {
        ::close(openLock_);
        openLock_ = -1;
    }
    return closed ? FT_OK : FT_OTHER_ERROR;
}

FtStatus SimBridge::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) {
    got = 0;
    if (const FtStatus status = Usable(*chip_); status != FT_OK) {
        return status;
    }
    got = chip_->Read(buffer, count);
    return FT_OK;
}

FtStatus SimBridge::Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& put) {
    put = 0;
    if (const FtStatus status = Usable(*chip_); status != FT_OK) {
        return status;
    }
    put = chip_->Write(buffer, count);
    return put < count ? FT_IO_ERROR : FT_OK;
}

FtStatus SimBridge::GetQueueStatus(std::uint32_t& count) {
    count = 0;
    if (const FtStatus status = Usable(*chip_); status != FT_OK) {
        return status;
    }
    count = chip_->QueuedBytes();
    return FT_OK;
}

FtStatus SimBridge::ReadEepromUserArea(std::uint8_t* buffer, std::uint32_t size,
                                       std::uint32_t& got) {
    got = 0;
    if (const FtStatus status = Usable(*chip_); status != FT_OK) {
        return status;
    }
    const std::vector<std::uint8_t> area = chip_->UserArea();
    got = std::min(size, static_cast<std::uint32_t>(area.size()));
    std::copy_n(area.begin(), got, buffer);
    return FT_OK;
}

FtStatus SimBridge::SetLatencyTimer(std::uint8_t milliseconds) {
    if (const FtStatus status = Usable(*chip_); status != FT_OK) {
        return status;
    }
    chip_->SetLatencyTimer(milliseconds);
    return FT_OK;
}

FtStatus SimBridge::SetBitMode(std::uint8_t mask, std::uint8_t mode) {
    if (const FtStatus status = Usable(*chip_); status != FT_OK) {
        return status;
    }
    chip_->SetBitMode(mask, mode);
    return FT_OK;
}

void SimBridge::PowerCycle() {
    chip_->PowerCycle();
}

void SimBridge::SetSaver(std::function<void(const SimState&)> saver) {
    chip_->SetSaver(std::move(saver));
}

void SimBridge::SetFaultSource(std::function<SimFaults()> source) {
    chip_->SetFaultSource(std::move(source));
}

void SimBridge::SetDataFlashWriter(
    std::function<void(std::uint32_t, const std::uint8_t*, std::size_t)> writer) {
    chip_->SetDataFlashWriter(std::move(writer));
}

bool SimBridge::IsOpen() const {
    return chip_->IsOpen();
}
bool SimBridge::Unplugged() const {
    return chip_->Unplugged();
}
std::uint8_t SimBridge::LatencyTimer() const {
    return chip_->LatencyTimer();
}
std::uint8_t SimBridge::BitModeMask() const {
    return chip_->BitModeMask();
}
std::uint8_t SimBridge::BitMode() const {
    return chip_->BitMode();
}
std::uint16_t SimBridge::ClockDivisor() const {
    return chip_->ClockDivisor();
}
std::uint8_t SimBridge::LowPinValue() const {
    return chip_->LowPinValue();
}
std::uint8_t SimBridge::LowPinDirection() const {
    return chip_->LowPinDirection();
}
std::uint8_t SimBridge::HighPinValue() const {
    return chip_->HighPinValue();
}
std::uint8_t SimBridge::HighPinDirection() const {
    return chip_->HighPinDirection();
}
bool SimBridge::ControllerInReset() const {
    return chip_->ControllerInReset();
}
bool SimBridge::ProgrammingEnabled() const {
    return chip_->ProgrammingEnabled();
}
std::uint16_t SimBridge::ProgrammerTag() const {
    return chip_->ProgrammerTag();
}
std::uint64_t SimBridge::FirmwareCommandsRun(char letter) const {
    return chip_->FirmwareCommandsRun(letter);
}
std::uint64_t SimBridge::BytesWritten() const {
    return chip_->BytesWritten();
}

}  // namespace velto::sim
