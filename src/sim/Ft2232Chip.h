#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/FtdiEepromImage.h"
#include "sim/SimBridge.h"

namespace velto::sim {

// The programmer's FT2232 as a USB host meets it: bytes in and out of channel A's MPSSE engine,
// the latency timer, the bit mode and the raw EEPROM image. Behind channel A's lines sits the
// programmer's controller. Both the Bridge-level SimBridge and a USB-level stand-in for the
// FTDI library drive the same chip, so the two paths meet the same far end. Never blocks: Read
// hands out what earlier commands clocked in.
class Ft2232Chip {
  public:
    explicit Ft2232Chip(SimState state, SimFaults faults = {},
                        ChipIdentity identity = ChipIdentity());
    ~Ft2232Chip();
    Ft2232Chip(const Ft2232Chip&) = delete;
    Ft2232Chip& operator=(const Ft2232Chip&) = delete;

    SimState& State() { return state_; }
    const SimState& State() const { return state_; }
    SimFaults& Faults() { return faults_; }
    const ChipIdentity& Identity() const { return identity_; }

    // A host enumerated the bus: faults set meanwhile at the fault source apply now, and their
    // counts start afresh.
    void Enumerated();
    // A host opened one channel (0 = A, the programmer's SPI lines): the lines let go, the
    // latency timer is back at 16 ms and the bit mode at reset.
    void Open(int channel);
    // Returns false when the state could not be saved (it is tried again later).
    bool Close();
    bool IsOpen() const;
    // Takes the bytes as the USB pipe carries them and returns how many arrived: fewer once the
    // cable is pulled (the fault's byte count), after which the chip is gone from the bus.
    std::uint32_t Write(const std::uint8_t* bytes, std::uint32_t count);
    // Hands out at most `count` of the bytes clocked in so far.
    std::uint32_t Read(std::uint8_t* buffer, std::uint32_t count);
    std::uint32_t QueuedBytes() const;
    void SetLatencyTimer(std::uint8_t milliseconds);
    void SetBitMode(std::uint8_t mask, std::uint8_t mode);
    // The whole EEPROM as the chip reads it at power-up: header, string descriptors, then the
    // user area ("(C)Velto" and the voltage-sense flag on the programmer's bridge), checksum.
    std::vector<std::uint8_t> EepromImage() const;
    // The user area alone: the bytes between the last string descriptor and the checksum.
    std::vector<std::uint8_t> UserArea() const;

    // Power off and on: the tag is forgotten and a pending page-size change takes effect.
    void PowerCycle();
    void SetSaver(std::function<void(const SimState&)> saver);
    void SetFaultSource(std::function<SimFaults()> source);
    void SetDataFlashWriter(
        std::function<void(std::uint32_t, const std::uint8_t*, std::size_t)> writer);

    bool Unplugged() const;
    std::uint8_t LatencyTimer() const;
    std::uint8_t BitModeMask() const;
    std::uint8_t BitMode() const;
    std::uint16_t ClockDivisor() const;
    std::uint8_t LowPinValue() const;
    std::uint8_t LowPinDirection() const;
    std::uint8_t HighPinValue() const;
    std::uint8_t HighPinDirection() const;
    bool ControllerInReset() const;
    bool ProgrammingEnabled() const;
    std::uint16_t ProgrammerTag() const;
    std::uint64_t FirmwareCommandsRun(char letter) const;
    std::uint64_t BytesWritten() const;

  private:
    struct Engine;
    SimState state_;
    SimFaults faults_;
    ChipIdentity identity_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace velto::sim
