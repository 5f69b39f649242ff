#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/Ft2232Chip.h"

namespace velto::testing {

// One FTDI chip plugged into the simulated USB bus. The programmer's chips have a simulated
// FT2232 behind channel A; a foreign chip (an FT232, another FT2232...) only lists and opens.
struct UsbChip {
    sim::ChipIdentity identity;
    sim::Ft2232Chip* far = nullptr;  // what channel A talks to; none for a foreign chip
    // False: the host may not open it (no permission), so its strings cannot be read.
    bool readable = true;
    bool vanishesBeforeOpen = false;  // listed, but gone when it is opened
    std::uint8_t bus = 1;
    std::uint8_t address = 0;  // given by Plug()
    // The hub ports from the root hub down to the chip; Plug() gives one when it has none.
    std::vector<std::uint8_t> ports;
};

inline constexpr std::uint32_t kAlways = std::numeric_limits<std::uint32_t>::max();

// Faults of the USB level, beside the chip's own (its cable pulled after N bytes...).
struct UsbFaults {
    // The library starts this many more times, then cannot (no USB subsystem).
    std::uint32_t contextsLeft = kAlways;
    bool findAllFails = false;  // the bus cannot be scanned
    bool descriptorFails = false;
    bool setInterfaceFails = false;
    bool latencyFails = false;
    bool bitModeFails = false;
    bool eepromReadFails = false;
    bool eepromBlank = false;         // the EEPROM size is unknown (an erased EEPROM)
    bool eepromImageMissing = false;  // the library hands out no image after reading it
    // Each read hands out at most this many bytes (a USB packet's worth).
    std::uint32_t readPiece = kAlways;
    // Reads that find nothing before the bytes arrive, for every read.
    std::uint32_t emptyReadsFirst = 0;
    // Bytes clocked in never reach the host (a dead line): reads time out.
    bool bytesLost = false;
    // A write hands this many bytes fewer to the chip than asked and says so.
    std::uint32_t writeShortBy = 0;
    // This many reads succeed, then the transfer fails (a libusb error in mid-operation).
    std::uint32_t readsBeforeError = kAlways;
};

// The simulated USB bus the stand-in for libftdi1 answers from. While one exists, the libftdi
// functions linked into the tests see its chips; without one they see an empty bus. The bus is
// the one thing the library's plain C functions can reach, so it is installed for its lifetime
// rather than passed.
class UsbBusDouble {
  public:
    UsbBusDouble();
    ~UsbBusDouble();
    UsbBusDouble(const UsbBusDouble&) = delete;
    UsbBusDouble& operator=(const UsbBusDouble&) = delete;

    // The bus in place, or none.
    static UsbBusDouble* Installed();

    // Plugs a chip in at the next free address.
    UsbChip& Plug(UsbChip chip);
    // The programmer's FT2232 with `far` behind channel A, strings from the far chip.
    UsbChip& PlugProgrammer(sim::Ft2232Chip& far);
    // A foreign FTDI chip with these strings and product id.
    UsbChip& PlugForeign(std::uint16_t productId, const std::string& product,
                         const std::string& serial);
    std::deque<UsbChip>& Chips() { return chips_; }
    UsbFaults& Faults() { return faults_; }

    // What the host did, for tests.
    struct Opening {
        std::uint8_t address;
        int channel;            // 0 = A
        int readTimeoutMs = 0;  // as the host set them for its transfers
        int writeTimeoutMs = 0;
    };
    std::vector<Opening> openings;
    std::vector<std::uint32_t> writeTransfers;  // the size of every USB write transfer
    int openHandles = 0;

    // For the library stand-in.
    std::uint32_t readsDone = 0;

  private:
    std::deque<UsbChip> chips_;
    UsbFaults faults_;
    UsbBusDouble* previous_;
};

}  // namespace velto::testing
