#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

#include "sim/SimBridge.h"

// The programmer's controller behind the bridge's SPI lines, in its two roles. Internal to the
// simulator.
namespace velto::sim::detail {

// The AVR in serial-programming mode (while its reset line is held low). Once programming is
// enabled it works as the chip's shift register does: each byte clocked out is the byte
// received before it, except the fourth byte of a read instruction, which carries the answer.
class AvrIsp {
  public:
    AvrIsp(SimState& state, SimFaults& faults, bool& dirty) noexcept
        : state_(state), faults_(faults), dirty_(dirty) {}

    // Reset went low: programming mode must be enabled again.
    void EnterReset();
    // Reset went high: ends the programming session. Returns whether the flash changed in it.
    bool LeaveReset();
    void SckPulse() { ++pulses_; }
    std::uint8_t Clock(std::uint8_t in);
    bool Enabled() const { return enabled_; }

  private:
    bool EchoAllowed() const;
    std::uint8_t Answer();
    void Execute();
    std::uint8_t FlashByte(std::uint32_t address) const;

    SimState& state_;
    SimFaults& faults_;
    bool& dirty_;
    std::array<std::uint8_t, 4> frame_{};
    std::size_t position_ = 0;
    std::uint8_t shift_ = 0xFF;
    bool enabled_ = false;
    std::uint32_t pulses_ = 0;
    bool flashChanged_ = false;
    bool signatureRead_ = false;
    std::vector<std::uint8_t> pageBuffer_;
};

// The programmer firmware running on the controller: one-letter commands on the DataFlash.
// Replies wait in a queue and go out with the bytes clocked after the command.
class ProgrammerFirmware {
  public:
    ProgrammerFirmware(SimState& state, SimFaults& faults, bool& dirty) noexcept
        : state_(state), faults_(faults), dirty_(dirty), binaryModeActive_(state.binaryPageMode) {}

    // The controller came out of reset: the firmware starts afresh (the tag is kept).
    void Start();
    void PowerCycle();
    std::uint8_t Clock(std::uint8_t in);
    std::uint16_t Tag() const { return state_.tag; }
    // How many commands of this letter the firmware has carried out since it was made.
    std::uint64_t CommandsRun(char letter) const { return run_[static_cast<std::uint8_t>(letter)]; }
    // The fault counts start again, as for a new command.
    void ResetCounts() { pageReads_ = erases_ = writes_ = 0; }

    // Told of every DataFlash byte range a command has just changed (offset, count).
    std::function<void(std::uint32_t, std::uint32_t)> OnDataFlashChanged;

  private:
    void Receive(std::uint8_t in);
    void Execute();
    void Reply(std::initializer_list<std::uint8_t> bytes);
    std::uint32_t Pages() const;
    std::uint32_t PageIndex(std::uint32_t address) const;
    std::uint8_t StatusRegister() const;
    std::uint32_t Address() const;  // command bytes 1-3
    void WritePage();

    SimState& state_;
    SimFaults& faults_;
    bool& dirty_;
    std::deque<std::uint8_t> replies_;
    std::vector<std::uint8_t> command_;
    std::size_t expected_ = 0;  // bytes the command being received still needs in all
    bool binaryModeActive_ = false;
    std::uint32_t pageReads_ = 0;
    std::uint32_t erases_ = 0;
    std::uint32_t writes_ = 0;
    std::array<std::uint64_t, 256> run_{};
};

}  // namespace velto::sim::detail
