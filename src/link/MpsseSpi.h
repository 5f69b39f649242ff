#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "link/Bridge.h"
#include "link/Clock.h"
#include "link/ProgrammerLock.h"
#include "link/UsbTransport.h"
#include "ports/Prompter.h"

namespace velto {

// MPSSE clock divisor for a clock-speed index (any index outside 0..7 gives 0x3000).
std::int32_t ClockDivisorForSpeed(std::int32_t index);

// Raises ProgrammerError "<what> of <count> bytes is too long for one USB command (at most
// <limit>)" when `count` exceeds `limit`.
void RequireFitsOneCommand(const char* what, std::uint32_t count, std::uint32_t limit);

// The bridge's MPSSE engine as the programmer's SPI master: opening the programmer's channel,
// the MPSSE commands that clock bytes out and in, the select, link, reset, power and clock lines,
// and the controller's programming mode. The only place that knows MPSSE command bytes; the
// page commands and identification above it talk in bytes. Every wait goes through the clock.
class MpsseSpi {
  public:
    // The most bytes one clock command carries: the transport buffer less the command byte and
    // its two length bytes.
    static constexpr std::uint32_t kMaxClockedBytes =
        static_cast<std::uint32_t>(UsbTransport::kBufferSize) - 3;
    // The bridge's answer to a command it did not recognise; the byte exchange skips it.
    static constexpr std::uint8_t kUnknownCommandReply = 0xFA;

    MpsseSpi(Bridge& bridge, Clock& clock, Prompter& prompter);
    MpsseSpi(const MpsseSpi&) = delete;
    MpsseSpi& operator=(const MpsseSpi&) = delete;

    // --- Connection ------------------------------------------------------------------------------
    // Opens ChosenProgrammer, or without a choice the one programmer connected. Raises
    // ProgrammerError with the user's text on failure, ProgrammerChoiceNeeded when several
    // programmers could be meant.
    bool ConnectUsb();
    // Never raises; callers call it after every operation, successful or not.
    void DisconnectUsb();

    // --- Bytes -----------------------------------------------------------------------------------
    // Replies of 0xFA (the bridge's "unknown command") are skipped. Every read below raises
    // ProgrammerError "Programmer not responding - USB read timed out" when the bridge gives up.
    std::uint8_t ExchangeByte(std::uint8_t B);
    std::uint8_t SendByte(std::uint8_t B);
    std::uint8_t ReceiveByte();
    // With the target selected. Leaves the Count bytes clocked in at Usb().UsbInBuffer[0..Count-1].
    // A Count above 65,533 does not fit one USB command: ProgrammerError, and nothing is sent.
    void SpiTransfer(const std::uint8_t* Bytes, std::uint16_t Count);

    // The clock commands of one write each, without touching the select line. `bytes` holds 1 to
    // kMaxClockedBytes bytes.
    // Clocks `bytes` out; nothing comes back.
    void QueueClockOut(std::span<const std::uint8_t> bytes);
    // Clocks `bytes` out while as many come in; they wait for ReadReply.
    void QueueClockInOut(std::span<const std::uint8_t> bytes);
    // QueueClockInOut, then its reply read (see Reply) and the queue status asked.
    void ClockInOut(std::span<const std::uint8_t> bytes);
    // Clocks `count` single bytes in, one command each, all in one write; they wait for
    // ReadReply.
    void QueueClockIn(std::uint32_t count);
    // One byte clocked in and read; a 0xFA is a byte like any other here.
    std::uint8_t ClockInByte();
    // Reads exactly `count` bytes into Usb().UsbInBuffer or raises the timeout ProgrammerError.
    void ReadReply(std::uint32_t count);
    // The first `count` bytes of the last reply.
    std::span<const std::uint8_t> Reply(std::uint32_t count) const;

    // --- Lines and modes -------------------------------------------------------------------------
    void SelectTarget();
    void DeselectTarget();
    void SetLinkActive();
    void SetLinkIdle();
    void HoldProgrammerReset();
    void ReleaseProgrammerReset();
    void PulseClockLow(int Pin);
    void PulseClockHigh(int Pin);
    // Only records the divisor; it reaches the bridge with the next divisor command.
    void SetClockSpeed(std::int32_t Index);
    void PowerUpProgrammer();
    // The controller's programming-enable handshake, with resets and clock pulses until it
    // echoes; ProgrammerError when it never does.
    void EnterIspMode();

    UsbTransport& Usb() { return usb_; }
    const UsbTransport& Usb() const { return usb_; }

    // --- State -----------------------------------------------------------------------------------
    std::int32_t ClockDivisor = 23;
    // The low-byte pins as the last clock pulse left them.
    std::uint8_t PortState = 0;
    bool ProgrammerFound = false;
    // The bridge serial number of the programmer the link opened (empty before a connection);
    // what logs and listings name a programmer by.
    std::string OpenedSerial;
    // Where the opened programmer is plugged in ("1-4.2"; empty when the bridge cannot tell).
    std::string OpenedLocation;
    // The programmer to open: its serial number, or its USB location when several share the
    // serial. Empty: the only one connected.
    std::string ChosenProgrammer;
    // The clock-speed index programming mode returns to.
    std::int32_t SpeedIndex = 1;
    bool Connected = false;
    // Set while the controller's firmware is rewritten: programming mode keeps it in reset.
    bool FirmwareUpdating = false;
    // Whether the dongle can sense the programmer's supply (byte 8 of its EEPROM user area).
    bool VoltageSense = false;
    // Where the programmers' locks lie (none taken when null or empty): a programmer is opened
    // only with its lock, so that no other velto process talks to it meanwhile.
    const std::filesystem::path* LockFolder = nullptr;
    // Keep the lock after DisconnectUsb, until the link goes or opens another programmer: a
    // command that reads and then writes must not let another process write in between.
    bool KeepLockWhenClosed = true;

  private:
    // Takes the lock of the programmer about to be opened (see LockFolder).
    void LockProgrammer(const std::string& serial, const std::string& location);
    // Raises the user's error for an open that did not succeed.
    static void RequireOpened(FtStatus status);
    std::unique_ptr<ProgrammerLock> lock_;
    std::string lockedProgrammer_;

    // The connection scan with no programmer chosen: the programmer's serial number "ZRMA".
    void OpenTheOnlyProgrammer();
    void OpenChosenProgrammer();
    void WriteOut(std::uint32_t count);
    // One clock command: `command`, the length of `bytes` less one, then `bytes`.
    void QueueClocked(std::uint8_t command, std::span<const std::uint8_t> bytes);
    void ChangeHighByte(std::uint8_t clearBits, std::uint8_t setBits);
    void WriteLowByte(std::uint8_t value, std::uint8_t direction);
    void PulseClock(int Pin, bool high);
    void Wait(std::uint32_t milliseconds) { clock_.Sleep(milliseconds); }

    Clock& clock_;
    UsbTransport usb_;
};

}  // namespace velto
