#include "sim/Controller.h"

#include <algorithm>

namespace velto::sim::detail {

namespace {

// Serial-programming instruction bytes the controller understands.
enum : std::uint8_t {
    kIspEnable = 0xAC,  // AC 53: programming enable; AC 80 chip erase; AC A0/A8 write fuses
    kIspReadSignature = 0x30,
    kIspReadLowFuse = 0x50,
    kIspReadHighFuse = 0x58,
    kIspLoadLow = 0x40,
    kIspLoadHigh = 0x48,
    kIspWritePage = 0x4C,
    kIspReadLow = 0x20,
    kIspReadHigh = 0x28,
};

constexpr std::uint8_t kSilent = 0xFF;  // what an idle or absent controller shifts out
constexpr std::uint8_t kAck = '!';
constexpr std::uint8_t kDone = '*';
constexpr std::uint8_t kCompareFailed = 0x40;  // DataFlash status bit: page differs from buffer

std::uint32_t IspPageSize(const ControllerState& c) {
    const ControllerKind* kind = ControllerWithSignature(c.signature);
    return kind != nullptr ? kind->pageSize : 64;
}

// Length of each firmware command in bytes, its letter included ('W' adds its data).
struct CommandShape {
    char letter;
    std::size_t length;
};
constexpr std::array<CommandShape, 10> kCommands{{
    {'D', 1},
    {'S', 2},
    {'B', 1},
    {'V', 1},
    {'R', 6},  // address (3), count (2)
    {'W', 6},  // address (3), count (2), then the data
    {'E', 5},  // address (3), 'P'
    {'n', 3},  // tag high, tag low
    {'N', 1},
    {'C', 1},
}};

std::size_t CommandLength(std::uint8_t letter) {
    for (const CommandShape& c : kCommands) {
        if (static_cast<std::uint8_t>(c.letter) == letter) {
            return c.length;
        }
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// AvrIsp

void AvrIsp::EnterReset() {
    enabled_ = false;
    position_ = 0;
    shift_ = kSilent;
    pulses_ = 0;
    flashChanged_ = false;
    signatureRead_ = false;
    pageBuffer_.assign(IspPageSize(state_.controller), 0xFF);
}

bool AvrIsp::LeaveReset() {
    if (signatureRead_ && faults_.signature000102Sessions > 0) {
        --faults_.signature000102Sessions;
    }
    enabled_ = false;
    position_ = 0;
    const bool changed = flashChanged_;
    flashChanged_ = false;
    signatureRead_ = false;
    return changed;
}

bool AvrIsp::EchoAllowed() const {
    return !faults_.noIspEcho && pulses_ >= faults_.ispEchoAfterPulses;
}

std::uint8_t AvrIsp::Clock(std::uint8_t in) {
    // The handshake's echo only comes when the chip is willing (see the faults). As on the
    // chip, every other instruction is carried out (and answered) only once programming is
    // enabled.
    std::uint8_t out = kSilent;
    if (position_ == 2 && frame_[0] == kIspEnable && frame_[1] == 0x53) {
        if (EchoAllowed()) {
            enabled_ = true;
            out = frame_[1];
        }
    } else if (position_ == 3 && enabled_) {
        out = Answer();
    } else if (enabled_) {
        out = shift_;
    }
    frame_[position_] = in;
    shift_ = in;
    if (++position_ == frame_.size()) {
        position_ = 0;
        Execute();
    }
    return out;
}

std::uint8_t AvrIsp::FlashByte(std::uint32_t address) const {
    const std::vector<std::uint8_t>& flash = state_.controller.flash;
    if (flash.empty()) {
        return 0xFF;
    }
    address %= static_cast<std::uint32_t>(flash.size());
    const std::uint8_t value = flash[address];
    return faults_.flashReadErrorAt == address ? static_cast<std::uint8_t>(value ^ 0x01) : value;
}

std::uint8_t AvrIsp::Answer() {
    const ControllerState& c = state_.controller;
    const std::uint32_t word = static_cast<std::uint32_t>(frame_[1]) << 8 | frame_[2];
    switch (frame_[0]) {
        case kIspReadSignature: {
            const std::uint8_t index = frame_[2] & 0x03;
            signatureRead_ = true;
            if (index == 3) {
                return 0xFF;
            }
            return faults_.signature000102Sessions > 0 ? index : c.signature[index];
        }
        case kIspReadLowFuse:
            return frame_[1] == 0x00 ? c.lowFuse : 0xFF;
        case kIspReadHighFuse:
            return frame_[1] == 0x08 ? c.highFuse : 0xFF;
        case kIspReadLow:
            return FlashByte(word * 2);
        case kIspReadHigh:
            return FlashByte(word * 2 + 1);
        default:
            return enabled_ ? shift_ : kSilent;
    }
}

void AvrIsp::Execute() {
    if (!enabled_) {
        return;
    }
    ControllerState& c = state_.controller;
    const std::uint32_t wordMask = static_cast<std::uint32_t>(pageBuffer_.size() / 2 - 1);
    switch (frame_[0]) {
        case kIspEnable:
            if (frame_[1] == 0x80) {
                std::fill(c.flash.begin(), c.flash.end(), std::uint8_t{0xFF});
                flashChanged_ = dirty_ = true;
            } else if (frame_[1] == 0xA0) {
                c.lowFuse = frame_[3];
                dirty_ = true;
            } else if (frame_[1] == 0xA8) {
                c.highFuse = frame_[3];
                dirty_ = true;
            }
            break;
        case kIspLoadLow:
        case kIspLoadHigh: {
            const std::uint32_t index = (frame_[2] & wordMask) * 2 + (frame_[0] == kIspLoadHigh);
            pageBuffer_[index] = frame_[3];
            break;
        }
        case kIspWritePage: {
            if (c.flash.empty()) {
                break;
            }
            const std::uint32_t word = static_cast<std::uint32_t>(frame_[1]) << 8 | frame_[2];
            const std::uint32_t start = (word & ~wordMask) * 2;
            // Programming only clears bits: a page not erased first keeps its zeros.
            for (std::size_t i = 0; i < pageBuffer_.size(); ++i) {
                std::uint8_t& cell = c.flash[(start + i) % c.flash.size()];
                cell = static_cast<std::uint8_t>(cell & pageBuffer_[i]);
            }
            std::fill(pageBuffer_.begin(), pageBuffer_.end(), std::uint8_t{0xFF});
            flashChanged_ = dirty_ = true;
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// ProgrammerFirmware

void ProgrammerFirmware::Start() {
    replies_.clear();
    command_.clear();
    expected_ = 0;
}

void ProgrammerFirmware::PowerCycle() {
    if (state_.tag != 0) {
        state_.tag = 0;
        dirty_ = true;
    }
    binaryModeActive_ = state_.binaryPageMode;
    Start();
}

std::uint8_t ProgrammerFirmware::Clock(std::uint8_t in) {
    if (!state_.firmwareVersion) {
        return kSilent;
    }
    std::uint8_t out = kSilent;
    if (!replies_.empty()) {
        out = replies_.front();
        replies_.pop_front();
    }
    Receive(in);
    return out;
}

void ProgrammerFirmware::Receive(std::uint8_t in) {
    if (command_.empty()) {
        expected_ = CommandLength(in);
        if (expected_ == 0) {
            return;  // not a command: filler clocked in while the PC reads replies
        }
    }
    command_.push_back(in);
    if (command_[0] == 'W' && command_.size() == 6) {
        // On the type with power-of-two pages the page comes in two halves of `count` bytes.
        const std::size_t count = command_[4] | static_cast<std::size_t>(command_[5]) << 8;
        expected_ += state_.type == 2 ? 2 * count : count;
    }
    if (command_.size() >= expected_) {
        Execute();
        command_.clear();
    }
}

void ProgrammerFirmware::Reply(std::initializer_list<std::uint8_t> bytes) {
    replies_.insert(replies_.end(), bytes.begin(), bytes.end());
}

std::uint32_t ProgrammerFirmware::Pages() const {
    const DataFlashKind& kind = DataFlashOf(state_.type);
    return kind.size / kind.pageSize;
}

std::uint32_t ProgrammerFirmware::PageIndex(std::uint32_t address) const {
    return (address >> DataFlashOf(state_.type).pageShift) % Pages();
}

std::uint32_t ProgrammerFirmware::Address() const {
    return command_[1] | static_cast<std::uint32_t>(command_[2]) << 8 |
           static_cast<std::uint32_t>(command_[3]) << 16;
}

std::uint8_t ProgrammerFirmware::StatusRegister() const {
    const bool powerOfTwo = state_.type >= 2 && binaryModeActive_;
    return static_cast<std::uint8_t>(DataFlashOf(state_.type).statusDensity | (powerOfTwo ? 1 : 0));
}

void ProgrammerFirmware::Execute() {
    const DataFlashKind& kind = DataFlashOf(state_.type);
    std::vector<std::uint8_t>& flash = state_.dataFlash;
    ++run_[command_[0]];
    switch (command_[0]) {
        case 'D':
            if (faults_.identifyQuestionMarks > 0) {
                --faults_.identifyQuestionMarks;
                Reply({'?'});
            } else if (faults_.identifyGarbage > 0) {
                --faults_.identifyGarbage;
                Reply({0x55, 0x55, 0x55, 0x55});
            } else {
                const std::uint8_t device =
                    state_.dataFlashDevice != 0 ? state_.dataFlashDevice : kind.device;
                Reply({kDone, kind.manufacturer, device, 0x00});
            }
            break;
        case 'S':
            Reply({StatusRegister(), kAck});
            break;
        case 'B':
            if (faults_.refuseBinaryMode) {
                Reply({'?'});
                break;
            }
            // The DataFlash keeps the new page size, but uses it only from the next power-up.
            if (!state_.binaryPageMode) {
                state_.binaryPageMode = true;
                dirty_ = true;
            }
            Reply({kAck});
            break;
        case 'V':
            Reply({faults_.versionNotAcknowledged ? std::uint8_t{0x00} : kDone,
                   state_.firmwareVersion.value_or(0xFF), state_.hardwareVersion});
            break;
        case 'R': {
            const std::uint32_t address = Address();
            const std::uint32_t count = command_[4] | static_cast<std::uint32_t>(command_[5]) << 8;
            const std::uint32_t start =
                PageIndex(address) * kind.pageSize + (address & ((1u << kind.pageShift) - 1));
            for (std::uint32_t i = 0; i < count && !flash.empty(); ++i) {
                replies_.push_back(flash[(start + i) % flash.size()]);
            }
            const bool secondHalf = (address & ((1u << kind.pageShift) - 1)) == kind.pageSize / 2;
            const bool acknowledged = !(secondHalf && faults_.secondHalfReadAckMissing) &&
                                      faults_.readAckMissingPage != PageIndex(address);
            if (pageReads_++ < faults_.pageReadAckMissingAfter && acknowledged) {
                Reply({kAck});
            }
            break;
        }
        case 'W':
            WritePage();
            break;
        case 'E': {
            if (command_[4] != 'P') {
                break;  // no confirmation, no erase
            }
            const std::uint32_t first = PageIndex(Address()) & ~7u;
            std::uint32_t erased = 0;
            for (std::uint32_t page = first; page < first + 8 && page < Pages(); ++page) {
                const auto begin =
                    flash.begin() + static_cast<std::ptrdiff_t>(page) * kind.pageSize;
                std::fill(begin, begin + kind.pageSize, std::uint8_t{0xFF});
                ++erased;
            }
            dirty_ = true;
            if (OnDataFlashChanged && erased > 0) {
                OnDataFlashChanged(first * kind.pageSize, erased * kind.pageSize);
            }
            if (erases_++ < faults_.eraseAckMissingAfter) {
                Reply({kAck});
            }
            break;
        }
        case 'n':
            state_.tag = static_cast<std::uint16_t>(command_[1] << 8 | command_[2]);
            dirty_ = true;
            Reply({kAck});
            break;
        case 'N':
            Reply({kDone, static_cast<std::uint8_t>(state_.tag >> 8),
                   static_cast<std::uint8_t>(state_.tag), kAck});
            break;
        case 'C':
            Reply({faults_.statusNotAcknowledged ? std::uint8_t{0x00} : kDone, StatusRegister(),
                   kAck});
            break;
        default:
            break;
    }
}

void ProgrammerFirmware::WritePage() {
    const DataFlashKind& kind = DataFlashOf(state_.type);
    std::vector<std::uint8_t>& flash = state_.dataFlash;
    const std::uint32_t address = Address();
    const std::uint32_t base = PageIndex(address) * kind.pageSize;
    const std::uint32_t offset = address & ((1u << kind.pageShift) - 1);
    // Bytes go through the DataFlash's page buffer, so they wrap within the page.
    for (std::size_t i = 6; i < command_.size() && !flash.empty(); ++i) {
        flash[base + (offset + i - 6) % kind.pageSize] = command_[i];
    }
    const std::uint32_t page = PageIndex(address);
    const bool failed = writes_++ >= faults_.writeFailsAfter || faults_.failWritePage == page;
    // A failed write leaves the page unlike what was sent, as the compare bit then says; a
    // wrongly stored page is unlike it too, with no bit to tell.
    if ((failed || faults_.storeWrongPage == page) && command_.size() > 6 && !flash.empty()) {
        std::uint8_t& first = flash[base + offset % kind.pageSize];
        first = static_cast<std::uint8_t>(~first);
    }
    dirty_ = true;
    if (OnDataFlashChanged && !flash.empty()) {
        OnDataFlashChanged(base, kind.pageSize);
    }
    Reply({static_cast<std::uint8_t>(StatusRegister() | (failed ? kCompareFailed : 0)), kAck});
}

}  // namespace velto::sim::detail
