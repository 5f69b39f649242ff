#include "link/MpsseSpi.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "link/ByteFields.h"
#include "link/ConnectedProgrammers.h"
#include "link/ProgrammerError.h"

namespace velto {

namespace {

// MPSSE command bytes.
constexpr std::uint8_t kClockBytesInOut = 0x31;
constexpr std::uint8_t kClockBytesOut = 0x11;
constexpr std::uint8_t kClockBytesIn = 0x20;
constexpr std::uint8_t kSetLowByte = 0x80;
constexpr std::uint8_t kReadLowByte = 0x81;
constexpr std::uint8_t kSetHighByte = 0x82;
constexpr std::uint8_t kReadHighByte = 0x83;
constexpr std::uint8_t kLoopbackOff = 0x85;
constexpr std::uint8_t kSetDivisor = 0x86;

// High-byte pins: 1 is held high, 2 is the select line, 3 the link line (both active low).
constexpr std::uint8_t kHighHeld = 1u << 1;
constexpr std::uint8_t kSelectLine = 1u << 2;
constexpr std::uint8_t kLinkLine = 1u << 3;
constexpr std::uint8_t kHighDirection = 0x0F;
// Low-byte pin 5 is driven low by the clock pulses; bit 2 reads 1 when the supply is missing.
constexpr int kPulseLowPin = 5;
constexpr std::uint8_t kNoVoltageBit = 0x04;
constexpr std::uint8_t kPulseDirection = 0x7B;

// The controller's programming-enable instruction and the echo that proves it listens.
constexpr std::array<std::uint8_t, 4> kProgrammingEnable{0xAC, 0x53, 0xFF, 0xFF};
constexpr std::uint8_t kProgrammingEcho = 0x53;
constexpr int kIspAttempts = 34;

// Waits of the protocol, in milliseconds.
constexpr std::uint32_t kSupplySettleMs = 25;
constexpr std::uint32_t kResetStepMs = 50;
constexpr std::uint32_t kClockPulseMs = 20;
constexpr std::uint32_t kAfterIspEchoMs = 500;
constexpr std::uint32_t kPowerStepMs = 750;

constexpr std::array<std::int32_t, 8> kClockDivisors{2, 23, 64, 128, 288, 352, 512, 544};
constexpr std::int32_t kSlowestDivisor = 0x3000;

// The command byte and the two length bytes in front of the clocked bytes.
constexpr std::uint32_t kClockFraming = 3;
// Each single byte clocked in is a command of its own: the command byte and two length bytes.
constexpr std::uint32_t kByteReadCommandSize = 3;

const std::string kTimeoutMessage = "Programmer not responding - USB read timed out";

}  // namespace

std::int32_t ClockDivisorForSpeed(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(kClockDivisors.size())) {
        return kSlowestDivisor;
    }
    return kClockDivisors[static_cast<std::size_t>(index)];
}

void RequireFitsOneCommand(const char* what, std::uint32_t count, std::uint32_t limit) {
    if (count > limit) {
        throw ProgrammerError(std::string(what) + " of " + std::to_string(count) +
                              " bytes is too long for one USB command (at most " +
                              std::to_string(limit) + ")");
    }
}

MpsseSpi::MpsseSpi(Bridge& bridge, Clock& clock, Prompter& prompter)
    : clock_(clock), usb_(bridge, prompter) {}

// --- Connection
// ------------------------------------------------------------------------------------

bool MpsseSpi::ConnectUsb() {
    Connected = false;
    SpeedIndex = 1;
    SetClockSpeed(1);
    ProgrammerFound = false;
    usb_.UsbErrorReporting = false;

    usb_.CountDevices();
    if (usb_.UsbDeviceCount == 0) {
        throw ProgrammerError("No USB devices found!");
    }

    if (ChosenProgrammer.empty()) {
        OpenTheOnlyProgrammer();
    } else {
        OpenChosenProgrammer();
    }

    // Only our own dongles carry the marker; byte 8 says whether the supply can be sensed.
    static constexpr std::string_view kMarker = "(C)Velto";
    usb_.ReadEepromUserArea();
    const bool marked =
        usb_.EepromUserAreaCount >= kMarker.size() &&
        std::equal(kMarker.begin(), kMarker.end(), usb_.EepromUserArea.begin(),
                   [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
    if (!marked) {
        usb_.CloseUsbDevice();
        throw ProgrammerError("USB dongle not recognised - unplug and reconnect dongle");
    }
    VoltageSense = usb_.EepromUserAreaCount > kMarker.size() &&
                   usb_.EepromUserArea[kMarker.size()] == static_cast<std::uint8_t>('1');

    usb_.SetUsbLatency(1);
    usb_.SetUsbBitMode(0x3B, 0x00);
    usb_.SetUsbBitMode(0x3B, 0x02);

    auto& out = usb_.UsbOutBuffer;
    const auto divisor = static_cast<std::uint32_t>(ClockDivisor);
    out[0] = kSetDivisor;
    out[1] = LowByte(divisor);
    out[2] = HighByte(divisor);
    usb_.SetUsbLatency(16);
    out[3] = kLoopbackOff;
    out[4] = kSetHighByte;
    out[5] = 0x01;
    out[6] = kHighDirection;
    WriteOut(7);

    if (VoltageSense) {
        WriteLowByte(0x02, 0xF3);
        Wait(kSupplySettleMs);
        out[0] = kReadLowByte;
        WriteOut(1);
        ReadReply(1);
        PortState = usb_.UsbInBuffer[0];
        if ((PortState & kNoVoltageBit) != 0) {
            DisconnectUsb();
            throw ProgrammerError("No Voltage Detected! Check battery or power supply");
        }
    }

    SetLinkActive();
    Connected = true;
    return true;
}

void MpsseSpi::OpenTheOnlyProgrammer() {
    // Several programmers on one PC: taking the first would write to whichever the bus lists
    // first. An entry that cannot be read is left to the scan below, which reports it.
    std::vector<ListedProgrammer> listed;
    try {
        listed = ListProgrammers(usb_);
    } catch (const ProgrammerError&) {
    }
    if (listed.size() > 1) {
        throw ProgrammerChoiceNeeded(SeveralProgrammersText(listed));
    }

    // Scan until the programmer's channel A turns up. When it is not there the scan reaches an
    // index past the last device, whose query fails and ends the connection attempt.
    int channelADevices = 0;
    for (std::uint32_t index = 0; index <= 126; ++index) {
        if (usb_.ReadDescription(index) != FT_OK) {
            throw ProgrammerError("Error Opening USB Port - unplug and reconnect dongle");
        }
        if (usb_.UsbDeviceString != "Dual RS232 A") {
            continue;
        }
        if (usb_.ReadSerial(index) != FT_OK || usb_.UsbDeviceString.empty()) {
            continue;
        }
        ++channelADevices;
        if (usb_.UsbDeviceString == "ZRMA") {
            ProgrammerFound = true;
            break;
        }
    }
    if (channelADevices == 0) {
        throw ProgrammerError("No USB Dongle available");
    }

    const std::string location = listed.size() == 1 && listed.front().Serial == "ZRMA"
                                     ? listed.front().Location
                                     : std::string();
    LockProgrammer("ZRMA", location);
    usb_.CloseUsbDevice();
    RequireOpened(usb_.OpenBySerial("ZRMA"));
    OpenedSerial = "ZRMA";
    OpenedLocation = location;
}

void MpsseSpi::RequireOpened(FtStatus status) {
    if (status == FT_DEVICE_NOT_FOUND) {
        throw ProgrammerError("USB device was not found");
    }
    if (status == FT_DEVICE_NOT_OPENED) {
        // The driver lets one process at a time have a device open.
        throw ProgrammerError("USB device is in use by another program - close it and try again");
    }
}

void MpsseSpi::LockProgrammer(const std::string& serial, const std::string& location) {
    if (LockFolder == nullptr || LockFolder->empty()) {
        return;
    }
    const std::string key = serial + '\n' + location;
    if (lock_ && lockedProgrammer_ == key) {
        return;
    }
    lock_.reset();
    lock_ = ProgrammerLock::Take(*LockFolder, serial, location);
    lockedProgrammer_ = key;
}

void MpsseSpi::OpenChosenProgrammer() {
    const std::vector<ListedProgrammer> listed = ListProgrammers(usb_);
    const ListedProgrammer& chosen = FindChosenProgrammer(listed, ChosenProgrammer);
    LockProgrammer(chosen.Serial, chosen.Location);
    usb_.CloseUsbDevice();
    RequireOpened(usb_.OpenByIndex(chosen.Index));
    ProgrammerFound = true;
    OpenedSerial = chosen.Serial;
    OpenedLocation = chosen.Location;
}

void MpsseSpi::DisconnectUsb() {
    // The lines are a courtesy to the programmer; a link that no longer answers is closed anyway.
    try {
        SetLinkIdle();
        DeselectTarget();
    } catch (const ProgrammerError&) {
    }
    usb_.CountDevices();
    // A bridge that has gone from the bus still holds its handle: closed or not, the next
    // connection could not open it again once the cable is back.
    usb_.CloseUsbDevice();
    Connected = false;
    if (!KeepLockWhenClosed) {
        lock_.reset();
        lockedProgrammer_.clear();
    }
}

// --- Bytes
// -----------------------------------------------------------------------------------------

void MpsseSpi::WriteOut(std::uint32_t count) {
    usb_.WriteUsbBuffer(count);
}

void MpsseSpi::ReadReply(std::uint32_t count) {
    if (usb_.ReadUsbBuffer(count) < count) {
        throw ProgrammerError(kTimeoutMessage);
    }
}

std::span<const std::uint8_t> MpsseSpi::Reply(std::uint32_t count) const {
    return std::span<const std::uint8_t>(usb_.UsbInBuffer).first(count);
}

std::uint8_t MpsseSpi::ExchangeByte(std::uint8_t B) {
    auto& out = usb_.UsbOutBuffer;
    out[0] = kClockBytesInOut;
    out[1] = 0x00;
    out[2] = 0x00;
    out[3] = B;
    WriteOut(4);
    do {
        ReadReply(1);
    } while (usb_.UsbInBuffer[0] == kUnknownCommandReply);
    return usb_.UsbInBuffer[0];
}

std::uint8_t MpsseSpi::SendByte(std::uint8_t B) {
    return ExchangeByte(B);
}

std::uint8_t MpsseSpi::ReceiveByte() {
    return ExchangeByte(0xFF);
}

void MpsseSpi::QueueClocked(std::uint8_t command, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        throw std::invalid_argument("clock command of no bytes");
    }
    RequireFitsOneCommand("Clock command", static_cast<std::uint32_t>(bytes.size()),
                          kMaxClockedBytes);
    auto& out = usb_.UsbOutBuffer;
    const auto length = static_cast<std::uint32_t>(bytes.size() - 1);
    out[0] = command;
    out[1] = LowByte(length);
    out[2] = HighByte(length);
    std::copy(bytes.begin(), bytes.end(), out.begin() + kClockFraming);
    WriteOut(static_cast<std::uint32_t>(bytes.size()) + kClockFraming);
}

void MpsseSpi::QueueClockOut(std::span<const std::uint8_t> bytes) {
    QueueClocked(kClockBytesOut, bytes);
}

void MpsseSpi::QueueClockInOut(std::span<const std::uint8_t> bytes) {
    QueueClocked(kClockBytesInOut, bytes);
}

void MpsseSpi::ClockInOut(std::span<const std::uint8_t> bytes) {
    QueueClockInOut(bytes);
    ReadReply(static_cast<std::uint32_t>(bytes.size()));
    usb_.GetUsbQueueStatus();
}

void MpsseSpi::QueueClockIn(std::uint32_t count) {
    if (count == 0 || count > UsbTransport::kBufferSize / kByteReadCommandSize) {
        throw std::invalid_argument("byte read count out of range");
    }
    auto& out = usb_.UsbOutBuffer;
    for (std::uint32_t i = 0; i < count; ++i) {
        out[kByteReadCommandSize * i] = kClockBytesIn;
        out[kByteReadCommandSize * i + 1] = 0x00;
        out[kByteReadCommandSize * i + 2] = 0x00;
    }
    WriteOut(kByteReadCommandSize * count);
}

std::uint8_t MpsseSpi::ClockInByte() {
    QueueClockIn(1);
    ReadReply(1);
    return usb_.UsbInBuffer[0];
}

void MpsseSpi::SpiTransfer(const std::uint8_t* Bytes, std::uint16_t Count) {
    if (Count == 0) {
        return;
    }
    RequireFitsOneCommand("SPI transfer", Count, kMaxClockedBytes);
    SelectTarget();
    ClockInOut(std::span<const std::uint8_t>(Bytes, Count));
    // The deselect reads the pin state into the same buffer; keep the reply where callers
    // expect it.
    const std::vector<std::uint8_t> reply(usb_.UsbInBuffer.begin(),
                                          usb_.UsbInBuffer.begin() + Count);
    DeselectTarget();
    std::copy(reply.begin(), reply.end(), usb_.UsbInBuffer.begin());
}

// --- Lines and modes
// -------------------------------------------------------------------------------

void MpsseSpi::ChangeHighByte(std::uint8_t clearBits, std::uint8_t setBits) {
    auto& out = usb_.UsbOutBuffer;
    out[0] = kReadHighByte;
    WriteOut(1);
    ReadReply(1);
    const auto value = static_cast<std::uint8_t>((usb_.UsbInBuffer[0] & ~clearBits) | setBits);
    out[0] = kSetHighByte;
    out[1] = value;
    out[2] = kHighDirection;
    WriteOut(3);
}

void MpsseSpi::SelectTarget() {
    ChangeHighByte(kSelectLine, kHighHeld);
}
void MpsseSpi::DeselectTarget() {
    ChangeHighByte(0, kSelectLine | kHighHeld);
}
void MpsseSpi::SetLinkActive() {
    ChangeHighByte(kLinkLine, kHighHeld);
}
void MpsseSpi::SetLinkIdle() {
    ChangeHighByte(0, kLinkLine | kHighHeld);
}

void MpsseSpi::WriteLowByte(std::uint8_t value, std::uint8_t direction) {
    auto& out = usb_.UsbOutBuffer;
    out[0] = kSetLowByte;
    out[1] = value;
    out[2] = direction;
    WriteOut(3);
}

void MpsseSpi::ReleaseProgrammerReset() {
    WriteLowByte(0x32, 0x33);
}
void MpsseSpi::HoldProgrammerReset() {
    WriteLowByte(0x02, 0x33);
}

void MpsseSpi::PulseClock(int Pin, bool high) {
    auto& out = usb_.UsbOutBuffer;
    out[0] = kSetDivisor;
    out[1] = 0x01;
    out[2] = 0x00;
    out[3] = kReadLowByte;
    WriteOut(4);
    ReadReply(1);
    const auto pinBit = static_cast<std::uint8_t>(1u << (static_cast<unsigned>(Pin) & 7u));
    auto state = static_cast<std::uint8_t>(usb_.UsbInBuffer[0] & ~(1u << kPulseLowPin));
    state = high ? static_cast<std::uint8_t>(state | pinBit)
                 : static_cast<std::uint8_t>(state & ~pinBit);
    PortState = state;
    const auto divisor = static_cast<std::uint32_t>(ClockDivisor);
    out[0] = kSetLowByte;
    out[1] = PortState;
    out[2] = kPulseDirection;
    out[3] = kSetDivisor;
    out[4] = LowByte(divisor);
    out[5] = HighByte(divisor);
    WriteOut(6);
    if (high) {
        WriteOut(3);
    }
}

void MpsseSpi::PulseClockLow(int Pin) {
    PulseClock(Pin, false);
}
void MpsseSpi::PulseClockHigh(int Pin) {
    PulseClock(Pin, true);
}

void MpsseSpi::SetClockSpeed(std::int32_t Index) {
    ClockDivisor = ClockDivisorForSpeed(Index);
}

void MpsseSpi::PowerUpProgrammer() {
    usb_.SetUsbLatency(5);
    WriteLowByte(0x16, 0x33);
    Wait(kPowerStepMs);
    auto& out = usb_.UsbOutBuffer;
    out[0] = kSetHighByte;
    out[1] = 0x02;
    out[2] = kHighDirection;
    WriteOut(3);
    Wait(kPowerStepMs);
    WriteLowByte(0x06, 0x2B);
    Wait(kPowerStepMs);
}

void MpsseSpi::EnterIspMode() {
    SpiTransfer(kProgrammingEnable.data(), kProgrammingEnable.size());
    if (usb_.UsbInBuffer[2] == kProgrammingEcho) {
        ProgrammerFound = true;
        if (!FirmwareUpdating) {
            ReleaseProgrammerReset();
        }
        Wait(kResetStepMs);
        return;
    }

    ReleaseProgrammerReset();
    Wait(kResetStepMs);
    HoldProgrammerReset();
    Wait(kResetStepMs);

    bool echoed = false;
    for (int attempt = 0; attempt < kIspAttempts; ++attempt) {
        SpiTransfer(kProgrammingEnable.data(), kProgrammingEnable.size());
        if (usb_.UsbInBuffer[2] == kProgrammingEcho) {
            echoed = true;
            break;
        }
        // A positive SCK pulse brings the controller's serial interface back into step.
        PulseClockHigh(0);
        Wait(kClockPulseMs);
        PulseClockLow(0);
        Wait(kClockPulseMs);
    }
    ProgrammerFound = echoed;
    if (!echoed) {
        SetLinkIdle();
        SelectTarget();
        throw ProgrammerError(
            "Programmer not Detected\rConnect Programmer or unplug and replug USB dongle");
    }
    if (!FirmwareUpdating) {
        ReleaseProgrammerReset();
    }
    Wait(kAfterIspEchoMs);
    SetClockSpeed(SpeedIndex);
}

}  // namespace velto
