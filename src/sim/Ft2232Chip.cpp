#include "sim/Ft2232Chip.h"

#include <algorithm>

#include "sim/Controller.h"

namespace velto::sim {

namespace {

constexpr std::uint8_t kBitModeMpsse = 0x02;
constexpr std::uint8_t kBadCommand = 0xFA;  // the MPSSE engine's answer to an unknown command

// MPSSE opcodes the engine decodes.
enum : std::uint8_t {
    kClockBytesInOut = 0x31,
    kClockBytesOut = 0x11,
    kClockBytesIn = 0x20,
    kSetLow = 0x80,
    kReadLow = 0x81,
    kSetHigh = 0x82,
    kReadHigh = 0x83,
    kLoopbackOn = 0x84,
    kLoopbackOff = 0x85,
    kSetDivisor = 0x86,
};

// Bytes each opcode takes with its arguments; the byte-clocking commands add their data.
struct OpcodeShape {
    std::uint8_t opcode;
    std::size_t length;
};
constexpr std::array<OpcodeShape, 10> kOpcodes{{
    {kClockBytesInOut, 3},
    {kClockBytesOut, 3},
    {kClockBytesIn, 3},
    {kSetLow, 3},
    {kReadLow, 1},
    {kSetHigh, 3},
    {kReadHigh, 1},
    {kLoopbackOn, 1},
    {kLoopbackOff, 1},
    {kSetDivisor, 3},
}};

std::size_t OpcodeLength(std::uint8_t opcode) {
    for (const OpcodeShape& s : kOpcodes) {
        if (s.opcode == opcode) {
            return s.length;
        }
    }
    return 0;
}

// Low-byte pins.
constexpr std::uint8_t kSck = 0x01;
constexpr std::uint8_t kSupplySense = 0x04;  // reads 1 when the programmer has no supply
constexpr std::uint8_t kResetLines = 0x30;
// High-byte pins.
constexpr std::uint8_t kLinkLine = 0x08;  // low = link active

// What the programmer's bridge keeps in its EEPROM's user area: the marker of our own dongles
// (another text on a plain FT2232) and whether the supply can be sensed.
std::vector<std::uint8_t> UserAreaText(const SimState& state) {
    const std::string text = std::string(state.eepromMarker ? "(C)Velto" : "FT2232C ") +
                             (state.voltageSense ? '1' : '0');
    return {text.begin(), text.end()};
}

}  // namespace

struct Ft2232Chip::Engine {
    Engine(SimState& s, SimFaults& f)
        : state(s), faults(f), isp(s, f, dirty), firmware(s, f, dirty) {}

    SimState& state;
    SimFaults& faults;
    bool dirty = false;
    detail::AvrIsp isp;
    detail::ProgrammerFirmware firmware;
    std::function<void(const SimState&)> saver;
    std::function<SimFaults()> faultSource;
    SimFaults sourcedFaults;  // what the source said last

    bool open = false;
    bool unplugged = false;
    bool attached = false;  // the open device is the programmer's channel
    std::uint8_t latency = 16;
    std::uint8_t mask = 0;
    std::uint8_t mode = 0;
    std::uint16_t divisor = 0;
    std::uint8_t lowValue = 0;
    std::uint8_t lowDirection = 0;
    std::uint8_t highValue = 0;
    std::uint8_t highDirection = 0;
    bool loopback = false;
    bool inReset = false;
    std::vector<std::uint8_t> pending;  // an MPSSE command not yet complete
    // Bytes clocked in, waiting for Read from `receivedFrom` on: a page's worth arrives and is
    // read at once, so a vector beats a queue of single bytes.
    std::vector<std::uint8_t> received;
    std::size_t receivedFrom = 0;
    std::uint64_t written = 0;

    bool Powered() const { return attached && !faults.noSupplyVoltage; }

    void ResetPins() {
        lowValue = lowDirection = highValue = highDirection = 0;
        loopback = false;
        pending.clear();
        received.clear();
        receivedFrom = 0;
        UpdateReset();
    }

    void UpdateReset() {
        const bool held =
            (lowDirection & kResetLines) == kResetLines && (lowValue & kResetLines) == 0;
        if (held && !inReset) {
            isp.EnterReset();
        } else if (!held && inReset) {
            if (isp.LeaveReset()) {
                LearnFirmwareFromFlash();
            }
            firmware.Start();
        }
        inReset = held;
    }

    // The controller starts what its flash now holds.
    void LearnFirmwareFromFlash() {
        const std::vector<std::uint8_t>& flash = state.controller.flash;
        if (std::optional<std::uint8_t> version = FirmwareVersionInFlash(flash)) {
            state.firmwareVersion = version;
        } else if (std::all_of(flash.begin(), flash.end(),
                               [](std::uint8_t b) { return b == 0xFF; })) {
            state.firmwareVersion.reset();
        } else {
            state.firmwareVersion = 0x00;  // some firmware, of no version we can tell
        }
        dirty = true;
    }

    void SetLow(std::uint8_t value, std::uint8_t direction) {
        const bool sckWasHigh = (lowDirection & lowValue & kSck) != 0;
        lowValue = value;
        lowDirection = direction;
        UpdateReset();
        if (inReset && !sckWasHigh && (lowDirection & lowValue & kSck) != 0) {
            isp.SckPulse();
        }
    }

    std::uint8_t ReadLow() const {
        const std::uint8_t inputs = Powered() ? 0 : kSupplySense;
        return static_cast<std::uint8_t>((lowValue & lowDirection) | (inputs & ~lowDirection));
    }

    std::uint8_t ReadHigh() const { return static_cast<std::uint8_t>(highValue & highDirection); }

    bool LinkActive() const { return (highDirection & kLinkLine) && !(highValue & kLinkLine); }

    // One byte over SPI: the controller receives `mosi` and shifts out its answer meanwhile.
    std::uint8_t Spi(std::uint8_t mosi) {
        if (loopback) {
            return mosi;
        }
        if (!Powered()) {
            return 0xFF;
        }
        if (inReset) {
            // Held in reset, the controller's programming interface listens: reset alone
            // enables serial programming on the AVR, so the select line does not gate it (the
            // update's fuse reads are sent without selecting).
            return isp.Clock(mosi);
        }
        return LinkActive() ? firmware.Clock(mosi) : 0xFF;
    }

    void Run(const std::uint8_t* command, std::size_t length) {
        const std::size_t dataLength = length > 3 ? length - 3 : 0;
        switch (command[0]) {
            case kClockBytesInOut:
                for (std::size_t i = 0; i < dataLength; ++i) {
                    received.push_back(Spi(command[3 + i]));
                }
                break;
            case kClockBytesOut:
                for (std::size_t i = 0; i < dataLength; ++i) {
                    Spi(command[3 + i]);
                }
                break;
            case kClockBytesIn: {
                const std::size_t count = (command[1] | std::size_t{command[2]} << 8) + 1;
                for (std::size_t i = 0; i < count; ++i) {
                    received.push_back(Spi(0xFF));
                }
                break;
            }
            case kSetLow:
                SetLow(command[1], command[2]);
                break;
            case kReadLow:
                received.push_back(ReadLow());
                break;
            case kSetHigh:
                highValue = command[1];
                highDirection = command[2];
                break;
            case kReadHigh:
                received.push_back(ReadHigh());
                break;
            case kLoopbackOn:
            case kLoopbackOff:
                loopback = command[0] == kLoopbackOn;
                break;
            case kSetDivisor:
                divisor = static_cast<std::uint16_t>(command[1] | command[2] << 8);
                break;
            default:
                // The FT2232 answers an opcode it does not know with 0xFA and the opcode.
                received.push_back(kBadCommand);
                received.push_back(command[0]);
                break;
        }
    }

    // Decodes every complete command; an incomplete one waits for the next write.
    void Feed(const std::uint8_t* bytes, std::size_t count) {
        pending.insert(pending.end(), bytes, bytes + count);
        std::size_t at = 0;
        while (at < pending.size()) {
            const std::uint8_t opcode = pending[at];
            const std::size_t available = pending.size() - at;
            std::size_t length = std::max<std::size_t>(OpcodeLength(opcode), 1);
            if (opcode == kClockBytesInOut || opcode == kClockBytesOut) {
                if (available < 3) {
                    break;
                }
                length = 3 + (pending[at + 1] | std::size_t{pending[at + 2]} << 8) + 1;
            }
            if (available < length) {
                break;
            }
            Run(&pending[at], length);
            at += length;
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
    }

    void Unplug() {
        unplugged = true;
        ResetPins();  // the programmer side sees its lines let go
    }

    bool Save() {
        if (!dirty || !saver) {
            return true;
        }
        try {
            saver(state);
            dirty = false;
            return true;
        } catch (...) {
            return false;  // kept dirty: the next Close or the destructor tries again
        }
    }
};

Ft2232Chip::Ft2232Chip(SimState state, SimFaults faults, ChipIdentity identity)
    : state_(std::move(state)), faults_(faults), identity_(std::move(identity)) {
    const DataFlashKind& kind = DataFlashOf(state_.type);  // rejects an unknown type
    state_.dataFlash.resize(kind.size, 0xFF);
    if (state_.controller.flash.empty()) {
        const ControllerKind* controller = ControllerWithSignature(state_.controller.signature);
        state_.controller.flash.assign(controller != nullptr
                                           ? controller->flashSize
                                           : ControllerForType(state_.type).flashSize,
                                       0xFF);
    }
    engine_ = std::make_unique<Engine>(state_, faults_);
}

Ft2232Chip::~Ft2232Chip() {
    engine_->Save();
}

void Ft2232Chip::Enumerated() {
    Engine& e = *engine_;
    if (e.faultSource && !e.open) {
        // Only a change of the source counts: faults a test sets on the chip itself stay.
        const SimFaults now = e.faultSource();
        if (!(now == e.sourcedFaults)) {
            e.sourcedFaults = now;
            faults_ = now;
            e.written = 0;
            e.unplugged = false;
            e.firmware.ResetCounts();
        }
    }
}

void Ft2232Chip::Open(int channel) {
    Engine& e = *engine_;
    e.open = true;
    e.attached = channel == 0;
    e.latency = 16;
    e.mask = e.mode = 0;
    e.ResetPins();
}

bool Ft2232Chip::Close() {
    Engine& e = *engine_;
    e.ResetPins();
    e.open = false;
    e.attached = false;
    return e.Save();
}

bool Ft2232Chip::IsOpen() const {
    return engine_->open;
}

std::uint32_t Ft2232Chip::Write(const std::uint8_t* bytes, std::uint32_t count) {
    Engine& e = *engine_;
    if (e.unplugged) {
        return 0;
    }
    const std::uint64_t room =
        faults_.unplugAfterBytes > e.written ? faults_.unplugAfterBytes - e.written : 0;
    const auto taken = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, room));
    e.written += taken;
    if (e.mode == kBitModeMpsse) {
        e.Feed(bytes, taken);
    }
    if (taken < count) {
        e.Unplug();
    }
    return taken;
}

std::uint32_t Ft2232Chip::Read(std::uint8_t* buffer, std::uint32_t count) {
    Engine& e = *engine_;
    const std::size_t waiting = e.received.size() - e.receivedFrom;
    const auto got = static_cast<std::uint32_t>(std::min<std::size_t>(count, waiting));
    std::copy_n(e.received.begin() + static_cast<std::ptrdiff_t>(e.receivedFrom), got, buffer);
    e.receivedFrom += got;
    if (e.receivedFrom == e.received.size()) {
        e.received.clear();
        e.receivedFrom = 0;
    }
    return got;
}

std::uint32_t Ft2232Chip::QueuedBytes() const {
    return static_cast<std::uint32_t>(engine_->received.size() - engine_->receivedFrom);
}

void Ft2232Chip::SetLatencyTimer(std::uint8_t milliseconds) {
    engine_->latency = milliseconds;
}

void Ft2232Chip::SetBitMode(std::uint8_t mask, std::uint8_t mode) {
    Engine& e = *engine_;
    e.mask = mask;
    e.mode = mode;
    e.ResetPins();
    if (mode == kBitModeMpsse) {
        // The mask makes its pins outputs, driven low until the first pin command.
        e.lowDirection = mask;
        e.UpdateReset();
    }
}

std::vector<std::uint8_t> Ft2232Chip::EepromImage() const {
    return FtdiEepromImage(identity_, UserAreaText(state_));
}

std::vector<std::uint8_t> Ft2232Chip::UserArea() const {
    const std::vector<std::uint8_t> image = EepromImage();
    const std::size_t start = std::min(FtdiUserAreaOffset(identity_), image.size() - 2);
    return {image.begin() + static_cast<std::ptrdiff_t>(start), image.end() - 2};
}

void Ft2232Chip::PowerCycle() {
    engine_->firmware.PowerCycle();
    if (engine_->inReset) {
        engine_->isp.EnterReset();
    }
}

void Ft2232Chip::SetSaver(std::function<void(const SimState&)> saver) {
    engine_->saver = std::move(saver);
}

void Ft2232Chip::SetFaultSource(std::function<SimFaults()> source) {
    engine_->faultSource = std::move(source);
    engine_->sourcedFaults = faults_;
}

void Ft2232Chip::SetDataFlashWriter(
    std::function<void(std::uint32_t, const std::uint8_t*, std::size_t)> writer) {
    if (!writer) {
        engine_->firmware.OnDataFlashChanged = nullptr;
        return;
    }
    engine_->firmware.OnDataFlashChanged = [this, writer = std::move(writer)](std::uint32_t offset,
                                                                              std::uint32_t count) {
        const std::vector<std::uint8_t>& flash = state_.dataFlash;
        if (offset < flash.size()) {
            writer(offset, flash.data() + offset,
                   std::min<std::size_t>(count, flash.size() - offset));
        }
    };
}

bool Ft2232Chip::Unplugged() const {
    return engine_->unplugged;
}
std::uint8_t Ft2232Chip::LatencyTimer() const {
    return engine_->latency;
}
std::uint8_t Ft2232Chip::BitModeMask() const {
    return engine_->mask;
}
std::uint8_t Ft2232Chip::BitMode() const {
    return engine_->mode;
}
std::uint16_t Ft2232Chip::ClockDivisor() const {
    return engine_->divisor;
}
std::uint8_t Ft2232Chip::LowPinValue() const {
    return engine_->lowValue;
}
std::uint8_t Ft2232Chip::LowPinDirection() const {
    return engine_->lowDirection;
}
std::uint8_t Ft2232Chip::HighPinValue() const {
    return engine_->highValue;
}
std::uint8_t Ft2232Chip::HighPinDirection() const {
    return engine_->highDirection;
}
bool Ft2232Chip::ControllerInReset() const {
    return engine_->inReset;
}
bool Ft2232Chip::ProgrammingEnabled() const {
    return engine_->inReset && engine_->isp.Enabled();
}
std::uint16_t Ft2232Chip::ProgrammerTag() const {
    return engine_->firmware.Tag();
}
std::uint64_t Ft2232Chip::FirmwareCommandsRun(char letter) const {
    return engine_->firmware.CommandsRun(letter);
}
std::uint64_t Ft2232Chip::BytesWritten() const {
    return engine_->written;
}

}  // namespace velto::sim
