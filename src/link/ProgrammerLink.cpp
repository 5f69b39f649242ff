#include "link/ProgrammerLink.h"

#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>
#include <vector>

#include "hex/HexFile.h"
#include "store/IniFile.h"
#include "store/ProgramFiles.h"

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
// The bridge's answer to a command it did not recognise.
constexpr std::uint8_t kBadCommand = 0xFA;

// High-byte pins: 1 is held high, 2 is the select line, 3 the link line (both active low).
constexpr std::uint8_t kHighHeld = 1u << 1;
constexpr std::uint8_t kSelectLine = 1u << 2;
constexpr std::uint8_t kLinkLine = 1u << 3;
constexpr std::uint8_t kHighDirection = 0x0F;
// Low-byte pin 5 is driven low by the clock pulses; bit 2 reads 1 when the supply is missing.
constexpr int kPulseLowPin = 5;
constexpr std::uint8_t kNoVoltageBit = 0x04;
constexpr std::uint8_t kPulseDirection = 0x7B;

// Programmer commands and acknowledgements.
constexpr std::uint8_t kAck = '!';
constexpr std::uint8_t kReplyOk = '*';
constexpr std::uint8_t kReplyNeedsFirmware = '?';
constexpr std::uint8_t kHalfWriteFailed = 0x40;

// The controller's programming-enable instruction and the echo that proves it listens.
constexpr std::array<std::uint8_t, 4> kProgrammingEnable{0xAC, 0x53, 0xFF, 0xFF};
constexpr std::uint8_t kProgrammingEcho = 0x53;
constexpr int kIspAttempts = 34;
constexpr int kIdentifyRetries = 3;

// Waits of the protocol, in milliseconds.
constexpr std::uint32_t kSupplySettleMs = 25;
constexpr std::uint32_t kPageReadCommandMs = 50;
constexpr std::uint32_t kPageReadDataMs = 5;
constexpr std::uint32_t kPageReadIntoPositionMs = 10;
constexpr std::uint32_t kEraseBlockMs = 100;
constexpr std::uint32_t kAfterConnectMs = 500;
constexpr std::uint32_t kAfterPowerUpMs = 500;
constexpr std::uint32_t kResetStepMs = 50;
constexpr std::uint32_t kClockPulseMs = 20;
constexpr std::uint32_t kAfterIspEchoMs = 500;
constexpr std::uint32_t kPowerStepMs = 750;

constexpr std::int32_t kPagesPerEraseBlock = 8;

constexpr std::array<std::int32_t, 8> kClockDivisors{2, 23, 64, 128, 288, 352, 512, 544};
constexpr std::int32_t kSlowestDivisor = 0x3000;

constexpr std::array<ProgrammerTypeInfo, 4> kProgrammerTypes{{
    {0, 270336, 270336, 264, "Velto USB Handheld Programmer v"},
    {1, 270336, 270336, 264, "Velto USB Handheld Programmer v"},
    {2, 2097152, 262144, 512, "Velto USB Handheld Programmer v"},
    {3, 8388608, 264192, 1024, "Velto USB Portable Programmer v"},
}};

struct DataFlashIdentity {
    std::uint8_t manufacturer;
    std::uint8_t device;
    std::uint8_t type;
};
constexpr std::array<DataFlashIdentity, 5> kIdentities{{
    {0x1F, 0x23, 0},
    {0xFF, 0xFF, 1},
    {0x1F, 0x26, 2},
    {0x1F, 0x28, 3},
    {0x1F, 0x38, 3},
}};

constexpr const char* kSettingsSection = "AppSetting";
constexpr const char* kSettingsFile = "progsetting.ini";

std::uint8_t Low(std::uint32_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}
std::uint8_t High(std::uint32_t value) {
    return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}
std::uint8_t Upper(std::uint32_t value) {
    return static_cast<std::uint8_t>((value >> 16) & 0xFF);
}

std::string FolderText(const std::filesystem::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    return text;
}

const std::string kTimeoutMessage = "Programmer not responding - USB read timed out";

// Bytes that go out in front of the data: the MPSSE command and length, and for a page write
// the 'W' command, address and count.
constexpr std::uint32_t kSpiFraming = 3;
constexpr std::uint32_t kPageWriteFraming = 9;

// One MPSSE command is built in the out buffer; a longer one would run past its end.
void CheckCommandFits(const char* what, std::uint32_t count, std::uint32_t framing) {
    const auto limit = static_cast<std::uint32_t>(UsbTransport::kBufferSize) - framing;
    if (count > limit) {
        throw ProgrammerError(std::string(what) + " of " + std::to_string(count) +
                              " bytes is too long for one USB command (at most " +
                              std::to_string(limit) + ")");
    }
}

}  // namespace

const ProgrammerTypeInfo* ProgrammerTypeRow(std::uint8_t type) {
    return type < kProgrammerTypes.size() ? &kProgrammerTypes[type] : nullptr;
}

std::optional<std::uint8_t> ProgrammerTypeForIdentity(std::uint8_t manufacturer,
                                                      std::uint8_t device) {
    for (const DataFlashIdentity& id : kIdentities) {
        if (id.manufacturer == manufacturer && id.device == device) {
            return id.type;
        }
    }
    return std::nullopt;
}

std::int32_t ClockDivisorForSpeed(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(kClockDivisors.size())) {
        return kSlowestDivisor;
    }
    return kClockDivisors[static_cast<std::size_t>(index)];
}

std::optional<std::int64_t> ParseSettingsInteger(const std::string& text) {
    return ParseIniInteger(text);
}

bool IsUsableTag(std::uint16_t tag) {
    // 0 means "no tag yet" and would turn the next same-programmer check off; a byte of 0xFA
    // could never be read back (the framing skips it as the bridge's "unknown command" marker).
    return tag != 0 && Low(tag) != kBadCommand && High(tag) != kBadCommand;
}

ProgrammerLink::ProgrammerLink(Bridge& bridge, Clock& clock, Prompter& prompter)
    : bridge_(bridge), clock_(clock), prompter_(prompter), usb_(bridge, prompter) {}

ProgrammerLink::~ProgrammerLink() = default;

// --- Connection and byte framing ---------------------------------------------------------------

bool ProgrammerLink::ConnectUsb() {
    Connected = false;
    SpeedIndex = 1;
    SetClockSpeed(1);
    ProgrammerFound = false;
    usb_.UsbErrorReporting = false;

    usb_.CountDevices();
    if (usb_.UsbDeviceCount == 0) {
        throw ProgrammerError("No USB devices found!");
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

    usb_.CloseUsbDevice();
    if (usb_.OpenBySerial("ZRMA") == FT_DEVICE_NOT_FOUND) {
        throw ProgrammerError("USB device was not found");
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
    out[1] = Low(divisor);
    out[2] = High(divisor);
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

void ProgrammerLink::DisconnectUsb() {
    // The lines are a courtesy to the programmer; a link that no longer answers is closed anyway.
    try {
        SetLinkIdle();
        DeselectTarget();
    } catch (const ProgrammerError&) {
    }
    usb_.CountDevices();
    if (usb_.UsbDeviceCount > 0) {
        usb_.CloseUsbDevice();
    }
    Connected = false;
}

void ProgrammerLink::WriteOut(std::uint32_t count) {
    usb_.WriteUsbBuffer(count);
}

void ProgrammerLink::ReadReply(std::uint32_t count) {
    if (usb_.ReadUsbBuffer(count) < count) {
        throw ProgrammerError(kTimeoutMessage);
    }
}

std::uint8_t ProgrammerLink::ExchangeByte(std::uint8_t B) {
    auto& out = usb_.UsbOutBuffer;
    out[0] = kClockBytesInOut;
    out[1] = 0x00;
    out[2] = 0x00;
    out[3] = B;
    WriteOut(4);
    do {
        ReadReply(1);
    } while (usb_.UsbInBuffer[0] == kBadCommand);
    return usb_.UsbInBuffer[0];
}

std::uint8_t ProgrammerLink::SendByte(std::uint8_t B) {
    return ExchangeByte(B);
}

std::uint8_t ProgrammerLink::ReceiveByte() {
    return ExchangeByte(0xFF);
}

void ProgrammerLink::SpiTransfer(const std::uint8_t* Bytes, std::uint16_t Count) {
    if (Count == 0) {
        return;
    }
    CheckCommandFits("SPI transfer", Count, kSpiFraming);
    SelectTarget();
    auto& out = usb_.UsbOutBuffer;
    const std::uint32_t length = Count - 1u;
    out[0] = kClockBytesInOut;
    out[1] = Low(length);
    out[2] = High(length);
    std::copy(Bytes, Bytes + Count, out.begin() + kSpiFraming);
    WriteOut(Count + kSpiFraming);
    ReadReply(Count);
    usb_.GetUsbQueueStatus();
    // The deselect reads the pin state into the same buffer; keep the reply where callers
    // expect it.
    const std::vector<std::uint8_t> reply(usb_.UsbInBuffer.begin(),
                                          usb_.UsbInBuffer.begin() + Count);
    DeselectTarget();
    std::copy(reply.begin(), reply.end(), usb_.UsbInBuffer.begin());
}

void ProgrammerLink::ChangeHighByte(std::uint8_t clearBits, std::uint8_t setBits) {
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

void ProgrammerLink::SelectTarget() {
    ChangeHighByte(kSelectLine, kHighHeld);
}
void ProgrammerLink::DeselectTarget() {
    ChangeHighByte(0, kSelectLine | kHighHeld);
}
void ProgrammerLink::SetLinkActive() {
    ChangeHighByte(kLinkLine, kHighHeld);
}
void ProgrammerLink::SetLinkIdle() {
    ChangeHighByte(0, kLinkLine | kHighHeld);
}

void ProgrammerLink::WriteLowByte(std::uint8_t value, std::uint8_t direction) {
    auto& out = usb_.UsbOutBuffer;
    out[0] = kSetLowByte;
    out[1] = value;
    out[2] = direction;
    WriteOut(3);
}

void ProgrammerLink::ReleaseProgrammerReset() {
    WriteLowByte(0x32, 0x33);
}
void ProgrammerLink::HoldProgrammerReset() {
    WriteLowByte(0x02, 0x33);
}

void ProgrammerLink::PulseClock(int Pin, bool high) {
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
    out[4] = Low(divisor);
    out[5] = High(divisor);
    WriteOut(6);
    if (high) {
        WriteOut(3);
    }
}

void ProgrammerLink::PulseClockLow(int Pin) {
    PulseClock(Pin, false);
}
void ProgrammerLink::PulseClockHigh(int Pin) {
    PulseClock(Pin, true);
}

void ProgrammerLink::SetClockSpeed(std::int32_t Index) {
    ClockDivisor = ClockDivisorForSpeed(Index);
}

// --- DataFlash pages -----------------------------------------------------------------------------

std::uint32_t ProgrammerLink::PageAddress(std::int32_t Page) const {
    const int shift = Geometry.ProgrammerType == 3 ? 10 : 9;
    return static_cast<std::uint32_t>(Page) << shift;
}

bool ProgrammerLink::ReadPage(std::int32_t Page, std::int32_t Count, std::int32_t Half) {
    if (Count <= 0 || static_cast<std::size_t>(Count) * 3 > UsbTransport::kBufferSize) {
        throw std::invalid_argument("page read count out of range");
    }
    std::uint32_t address = PageAddress(Page);
    if (Half == 2) {
        address += static_cast<std::uint32_t>(Geometry.PageSize / 2);
    }
    const auto count = static_cast<std::uint32_t>(Count);

    SendByte('R');
    auto& out = usb_.UsbOutBuffer;
    const std::array<std::uint8_t, 8> command{kClockBytesOut, 0x04,          0x00,
                                              Low(address),   High(address), Upper(address),
                                              Low(count),     High(count)};
    std::copy(command.begin(), command.end(), out.begin());
    WriteOut(8);
    Wait(kPageReadCommandMs);

    for (std::uint32_t i = 0; i < count; ++i) {
        out[3 * i] = kClockBytesIn;
        out[3 * i + 1] = 0x00;
        out[3 * i + 2] = 0x00;
    }
    WriteOut(3 * count);
    Wait(ReadIntoPagePosition ? kPageReadIntoPositionMs : kPageReadDataMs);
    ReadReply(count);

    std::uint32_t base = 0;
    if (ReadIntoPagePosition) {
        base = static_cast<std::uint32_t>(Page) * static_cast<std::uint32_t>(Geometry.PageSize);
        if (Half == 2) {
            base += static_cast<std::uint32_t>(Geometry.PageSize / 2);
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        ReadImage.SetValue(base + i, usb_.UsbInBuffer[i]);
    }

    if (ReadProgrammerStatus() == kAck) {
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        ReadProgrammerStatus();
    }
    // What was read stays behind for whoever investigates the failed page.
    HexFile::SaveToFile(SettingsFolder / "dferror.hex", ReadImage, hf_IntelLinear);
    return false;
}

std::uint8_t ProgrammerLink::ReadProgrammerStatus() {
    auto& out = usb_.UsbOutBuffer;
    out[0] = kClockBytesIn;
    out[1] = 0x00;
    out[2] = 0x00;
    WriteOut(3);
    ReadReply(1);
    return usb_.UsbInBuffer[0];
}

bool ProgrammerLink::PageMayBeSkipped(const SlotWrite& Slot, std::int32_t Page,
                                      std::int32_t ImageOffset) const {
    if (EraseWholeSlot) {
        return false;
    }
    const std::int64_t pageSize = Geometry.PageSize;
    const std::int64_t used = std::int64_t{Slot.FlashSize} + Slot.EepromSize + pageSize;
    if (!(used < (std::int64_t{Page} - Slot.StartPage) * pageSize)) {
        return false;
    }
    if (ImageOffset < 0 || ImageOffset + pageSize > Slot.SlotImage.Size()) {
        return false;
    }
    for (std::int64_t i = 0; i < pageSize; ++i) {
        const std::uint8_t b = Slot.SlotImage.GetValue(static_cast<std::uint32_t>(ImageOffset + i));
        if (b != 0xFF && b != 0x3F) {
            return false;
        }
    }
    return true;
}

void ProgrammerLink::SendWriteCommand(const SlotWrite& Slot, std::uint32_t Address,
                                      std::uint16_t Count, std::uint32_t Offset) {
    CheckCommandFits("Page write", Count, kPageWriteFraming);
    auto& out = usb_.UsbOutBuffer;
    const std::uint32_t length = Count + 5u;
    const std::array<std::uint8_t, 9> header{
        kClockBytesInOut, Low(length),    High(length), 'W',        Low(Address),
        High(Address),    Upper(Address), Low(Count),   High(Count)};
    std::copy(header.begin(), header.end(), out.begin());
    for (std::uint32_t i = 0; i < Count; ++i) {
        out[kPageWriteFraming + i] = Slot.SlotImage.GetValue(Offset + i);
    }
    WriteOut(Count + kPageWriteFraming);
    ReadReply(Count + 6u);
    usb_.GetUsbQueueStatus();
}

bool ProgrammerLink::WritePage(const SlotWrite& Slot, std::int32_t Page, std::uint16_t Count,
                               std::int32_t ImageOffset) {
    const std::uint32_t address = PageAddress(Page);
    if (PageMayBeSkipped(Slot, Page, ImageOffset)) {
        return true;
    }
    SendWriteCommand(Slot, address, Count, static_cast<std::uint32_t>(ImageOffset));
    Wait(static_cast<std::uint32_t>(PageDelay));
    if (ProcessMessages) {
        ProcessMessages();
    }
    ReceiveByte();
    ReceiveByte();
    ReadProgrammerStatus();
    return true;
}

bool ProgrammerLink::WritePageInHalves(const SlotWrite& Slot, std::int32_t Page,
                                       std::uint16_t HalfCount, std::int32_t ImageOffset) {
    const std::uint32_t address = PageAddress(Page);
    if (PageMayBeSkipped(Slot, Page, ImageOffset)) {
        return true;
    }
    if (HalfCount == 0) {
        throw std::invalid_argument("half-page write of no bytes");
    }
    auto& out = usb_.UsbOutBuffer;
    const auto offset = static_cast<std::uint32_t>(ImageOffset);
    SendWriteCommand(Slot, address, HalfCount, offset);
    Wait(static_cast<std::uint32_t>(HalfPageDelay));

    // The second half follows with no command or address in front of it.
    const std::uint32_t secondLength = HalfCount - 1u;
    out[0] = kClockBytesInOut;
    out[1] = Low(secondLength);
    out[2] = High(secondLength);
    for (std::uint32_t i = 0; i < HalfCount; ++i) {
        out[3 + i] = Slot.SlotImage.GetValue(offset + HalfCount + i);
    }
    WriteOut(HalfCount + 3u);
    ReadReply(HalfCount);
    usb_.GetUsbQueueStatus();
    Wait(static_cast<std::uint32_t>(PageDelay));
    if (ProcessMessages) {
        ProcessMessages();
    }

    const std::uint8_t result = ReceiveByte();
    ReceiveByte();
    return (result & kHalfWriteFailed) == 0;
}

bool ProgrammerLink::EraseUnit() {
    const std::int32_t total = Geometry.DataFlashSize / Geometry.PageSize;
    ReportProgress(0, total);
    for (std::int32_t page = 0; page < total;) {
        const std::uint32_t address = PageAddress(page);
        SendByte('E');
        SendByte(Low(address));
        SendByte(High(address));
        SendByte(Upper(address));
        SendByte('P');
        Wait(kEraseBlockMs);
        if (ReceiveByte() != kAck) {
            throw FirmwareUpdateNeeded("Erase Failed");
        }
        page += kPagesPerEraseBlock;
        ReportProgress(page, total);
    }
    return true;
}

bool ProgrammerLink::WriteSlotPage(const SlotWrite& Slot, std::int32_t n) {
    const std::int32_t pageSize = Geometry.PageSize;
    return Geometry.ProgrammerType == 2
               ? WritePageInHalves(Slot, Slot.StartPage + n,
                                   static_cast<std::uint16_t>(pageSize / 2), n * pageSize)
               : WritePage(Slot, Slot.StartPage + n, static_cast<std::uint16_t>(pageSize),
                           n * pageSize);
}

void ProgrammerLink::CheckProgrammerBeforeWrite() {
    SendByte('V');
    ReceiveByte();
    const std::uint8_t version = ReceiveByte();
    const std::uint8_t third = ReceiveByte();
    if (version != Geometry.ExpectedFirmwareVersion && third != kAck) {
        throw ProgrammerError("Programmer not detected");
    }
}

bool ProgrammerLink::WriteUnitImage(const SlotWrite& Slot) {
    try {
        CheckProgrammerBeforeWrite();
        const std::int32_t count = std::max(Slot.PageCount, 1);
        ReportProgress(0, count);
        if (ProgressMessageHandler) {
            ProgressMessageHandler("Loading Programmer");
        }
        for (std::int32_t n = 0; n < count; ++n) {
            if (!WriteSlotPage(Slot, n)) {
                throw ProgrammerError("Dataflash verify fail");
            }
            ReportProgress(n, count);
        }
        ReadProgrammerStatus();
        DisconnectUsb();
        return true;
    } catch (const std::exception& e) {
        DisconnectUsb();
        throw ProgrammerError(e.what());
    }
}

void ProgrammerLink::SetProgressHandler(ProgressEvent handler) {
    ProgressHandler = std::move(handler);
}

void ProgrammerLink::ReportProgress(std::int32_t Position, std::int32_t Max) {
    if (ProgressHandler) {
        ProgressHandler(Position, Max);
    }
}

// --- Identification and modes --------------------------------------------------------------------

void ProgrammerLink::EnterIspMode() {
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

void ProgrammerLink::PowerUpProgrammer() {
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

std::uint16_t ProgrammerLink::DrawTag() {
    if (!randomSeeded_) {
        std::random_device device;
        random_.seed(static_cast<std::mt19937::result_type>(clock_.NowMs() ^ device()));
        randomSeeded_ = true;
    }
    std::uniform_int_distribution<int> draw(1, 65534);
    for (;;) {
        const auto tag = static_cast<std::uint16_t>(draw(random_));
        if (IsUsableTag(tag)) {
            return tag;
        }
    }
}

void ProgrammerLink::SetProgrammerTag() {
    ProgrammerTag = DrawTag();
    SendByte('n');
    SendByte(High(ProgrammerTag));
    SendByte(Low(ProgrammerTag));
    ReceiveByte();
}

bool ProgrammerLink::CheckSameProgrammer() {
    if (ProgrammerTag == 0) {
        SetProgrammerTag();
        return true;
    }
    SendByte('N');
    ReceiveByte();
    const std::uint8_t high = ReceiveByte();
    const std::uint8_t low = ReceiveByte();
    ReceiveByte();
    if (((high << 8) | low) == ProgrammerTag) {
        return true;
    }
    SetProgrammerTag();
    return false;
}

void ProgrammerLink::ToggleForceUpdate() {
    ForceUpdate = !ForceUpdate;
}

const char* ProgrammerLink::ForceUpdateCaption() const {
    return ForceUpdate ? "Force Update On" : "Force Update Off";
}

ProgrammerError ProgrammerLink::SettingsFileError() const {
    return ProgrammerError("Error Opening Settings File\r" + FolderText(ProgramFolder) +
                           kSettingsFile);
}

void ProgrammerLink::ReadProgSettingsFile() {
    const std::filesystem::path path = ResolveProgramFile(ProgramFolder, kSettingsFile);
    ProgSettings settings;
    std::optional<std::int64_t> expected;
    try {
        IniFile ini(path);
        // Only a settings file that is not there at all is left to the defaults; one that is
        // there but cannot be read is an error like any other in it.
        std::error_code statError;
        const bool present = std::filesystem::exists(path, statError);
        if (statError) {
            throw std::runtime_error(statError.message());
        }
        if (!present) {
            prompter_.Inform("Cannot find settings files in\r" + FolderText(ProgramFolder) + "\r" +
                             "Installer gives location of setting files folder on first page" +
                             "\r" +
                             "Please move the settings files there or contact Velto support");
        } else {
            ini.Load();
            const auto read = [&ini](const char* key, std::string& value) {
                value = ini.ReadString(kSettingsSection, key, value);
            };
            read("FirmwareZRM", settings.HandheldFirmwareFile);
            read("SVERZRM", settings.HandheldFirmwareVersion);
            read("FirmwareZRMSuper", settings.PortableFirmwareFile);
            read("SVERZRMSUPER", settings.PortableFirmwareVersion);
            read("HVERZRM", settings.HardwareVersion);
            read("PCSUPER", settings.PortableLoaderVersion);
            read("PCZRM", settings.HandheldLoaderVersion);
        }
        expected = ParseSettingsInteger(settings.HandheldFirmwareVersion);
    } catch (const std::exception&) {
        expected.reset();
    }
    // The portable programmer's version is converted only once a portable programmer answers,
    // so a handheld one is not refused for a setting it never uses.
    if (!expected) {
        throw SettingsFileError();
    }
    Geometry.Settings = settings;
    Geometry.FirmwareFileName = settings.HandheldFirmwareFile;
    Geometry.SoftwareVersionText = settings.HandheldFirmwareVersion;
    Geometry.ExpectedFirmwareVersion = static_cast<std::uint8_t>(*expected & 0xFF);
}

void ProgrammerLink::SetGeometry(const ProgrammerTypeInfo& row) {
    Geometry.DataFlashSize = row.DataFlashSize;
    Geometry.SlotBlockSize = row.SlotBlockSize;
    Geometry.PageSize = row.PageSize;
}

void ProgrammerLink::ClassifyProgrammer() {
    const std::uint8_t manufacturer = ReceiveByte();
    const std::uint8_t device = ReceiveByte();
    ReceiveByte();
    const std::optional<std::uint8_t> type = ProgrammerTypeForIdentity(manufacturer, device);
    if (!type) {
        throw ProgrammerError(
            "Programmer Not Recognised. Please unplug USB dongle, power down programmer and try "
            "again ");
    }
    const ProgrammerTypeInfo& row = *ProgrammerTypeRow(*type);
    SetGeometry(row);
    switch (*type) {
        case 2: {
            SendByte('S');
            SendByte(0x00);
            const std::uint8_t status = ReceiveByte();
            ReceiveByte();
            // Bit 0 set: the DataFlash already runs with power-of-two pages.
            if ((status & 0x01) == 0) {
                SendByte('B');
                if (ReceiveByte() != kAck) {
                    throw ProgrammerError("Unable to change to Binary Mode");
                }
                Geometry.PowerCycleNeeded = true;
                prompter_.Inform("Cycle Programmer power to Set Binary Mode");
            }
            break;
        }
        case 3:
            SendByte('S');
            SendByte(0x00);
            ReceiveByte();
            ReceiveByte();
            Geometry.ProgramLimitVisible = false;
            break;
        default:
            Geometry.ProgramLimitVisible = true;
            break;
    }
    Geometry.ProgrammerType = *type;
    Geometry.MaxSlots = Geometry.DataFlashSize / Geometry.SlotBlockSize;

    const ProgSettings& settings = Geometry.Settings;
    if (*type == 3) {
        const std::optional<std::int64_t> expected =
            ParseSettingsInteger(settings.PortableFirmwareVersion);
        if (!expected) {
            throw SettingsFileError();
        }
        Geometry.SoftwareVersionText = settings.PortableFirmwareVersion;
        Geometry.ExpectedFirmwareVersion = static_cast<std::uint8_t>(*expected & 0xFF);
        Geometry.FirmwareFileName = settings.PortableFirmwareFile;
        Geometry.Caption = row.CaptionPrefix + settings.PortableLoaderVersion;
    } else {
        Geometry.Caption = row.CaptionPrefix + settings.HandheldLoaderVersion;
    }
}

void ProgrammerLink::IdentifyProgrammer() {
    if (Connected) {
        DisconnectUsb();
    }
    ConnectUsb();
    Wait(kAfterConnectMs);

    try {
        EnterIspMode();
    } catch (const std::exception&) {
        throw ProgrammerError("Programmer not Detected");
    }

    PowerUpProgrammer();
    Wait(kAfterPowerUpMs);

    ReadProgSettingsFile();
    Geometry.ReportedFirmwareVersion.reset();
    Geometry.ReportedHardwareVersion.reset();
    Geometry.PowerCycleNeeded = false;

    if (ForceUpdate) {
        ToggleForceUpdate();
        throw FirmwareUpdateNeeded("Programmer Firmware update Requested");
    }

    try {
        SendByte('D');
        std::uint8_t reply = ReceiveByte();
        if (reply == kReplyNeedsFirmware) {
            throw FirmwareUpdateNeeded("Programmer Needs Firmware update");
        }
        if (reply != kReplyOk) {
            ReceiveByte();
            ReceiveByte();
            ReceiveByte();
            for (int attempt = 0; attempt < kIdentifyRetries && reply != kReplyOk; ++attempt) {
                if (Connected) {
                    DisconnectUsb();
                }
                ConnectUsb();
                PowerUpProgrammer();
                Wait(kAfterPowerUpMs);
                SendByte('D');
                reply = ReceiveByte();
                if (reply == kReplyNeedsFirmware) {
                    throw FirmwareUpdateNeeded("Programmer Needs Firmware update");
                }
            }
            if (reply != kReplyOk) {
                Geometry.FirmwareFileName = "firmware\\zrmpicusb.upd";
                throw FirmwareUpdateNeeded("Programmer Needs Firmware update or Flat battery");
            }
        }

        ClassifyProgrammer();

        SendByte('V');
        if (ReceiveByte() != kReplyOk) {
            throw ProgrammerError("Cannot read software version");
        }
        const std::uint8_t version = ReceiveByte();
        Geometry.ReportedFirmwareVersion = version;
        Geometry.ReportedHardwareVersion = ReceiveByte();
        if (version != Geometry.ExpectedFirmwareVersion) {
            if (version == 0xFF) {
                throw ProgrammerError("Programmer Not Responding. ");
            }
            throw FirmwareUpdateNeeded("Programmer Needs Firmware update\rPress OK to Update");
        }
    } catch (const ProgrammerError&) {
        throw;
    } catch (const FirmwareUpdateNeeded&) {
        throw;
    } catch (const std::exception& e) {
        // Returning here would pass a failure off as an identified programmer, with the link
        // open and the geometry half set; the caller shows the message once, as for any other.
        const std::string text = std::string("Unhandled Error ") + e.what();
        try {
            DisconnectUsb();
        } catch (const std::exception&) {
        }
        throw ProgrammerError(text);
    }
}

}  // namespace velto
