#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/Bridge.h"

namespace velto::sim {

// ---------------------------------------------------------------------------------------------
// The simulated programmer's parts and their fixed data.

// The DataFlash of each programmer type, as its firmware sees it.
struct DataFlashKind {
    std::uint8_t manufacturer;  // JEDEC identity answered to 'D'
    std::uint8_t device;
    std::uint32_t size;  // bytes the loader may address
    std::uint32_t pageSize;
    unsigned pageShift;          // page P, byte B is address (P << pageShift) + B
    std::uint8_t statusDensity;  // the DataFlash status register when ready, page-size bit clear
};

inline constexpr int kProgrammerTypes = 4;
const DataFlashKind& DataFlashOf(int programmerType);

// The AVR controllers the programmer can carry.
struct ControllerKind {
    std::array<std::uint8_t, 3> signature;
    std::uint32_t flashSize;  // bytes
    std::uint32_t pageSize;   // bytes
};
const ControllerKind& ControllerForType(int programmerType);
// nullptr when the signature is none of the known controllers.
const ControllerKind* ControllerWithSignature(const std::array<std::uint8_t, 3>& signature);

// How the simulated controller learns its firmware version from a flashed image: the seven
// ASCII bytes "VELTOFW" at this flash byte address, followed at once by the version byte
// (the version at 0x1FF7). The address lies inside both controllers' flash: the last 16 bytes
// of the 8 KiB one.
inline constexpr std::uint32_t kFirmwareMarkerAddress = 0x1FF0;
inline constexpr std::string_view kFirmwareMarker = "VELTOFW";

// ---------------------------------------------------------------------------------------------
// State: what a programmer keeps when it is unplugged (saved in a state folder).

struct ControllerState {
    std::array<std::uint8_t, 3> signature{0x1E, 0x93, 0x06};
    std::uint8_t lowFuse = 0xEF;
    std::uint8_t highFuse = 0xD9;
    std::vector<std::uint8_t> flash;  // the controller's whole flash, blank = 0xFF
};

struct SimState {
    int type = 0;                      // programmer type 0..3
    std::uint8_t dataFlashDevice = 0;  // JEDEC device code; 0 = the type's own (type 3: 0x28)
    // The running firmware's version; none when the controller holds no firmware (it then
    // answers nothing: every byte it shifts out is 0xFF).
    std::optional<std::uint8_t> firmwareVersion = 0xC1;
    std::uint8_t hardwareVersion = 0x02;
    bool binaryPageMode = true;           // type 2's DataFlash is in power-of-two page mode
    std::vector<std::uint8_t> dataFlash;  // DataFlashOf(type).size bytes
    ControllerState controller;
    bool eepromMarker = true;  // the bridge EEPROM user area starts with "(C)Velto"
    bool voltageSense = true;  // byte 8 of the user area is '1'
    // The tag a PC left in the programmer ('n'), kept until its power goes off: a portable
    // programmer runs on its battery between commands.
    std::uint16_t tag = 0;
};

// A programmer of `type` with a blank DataFlash and a controller holding a stand-in firmware
// image that carries `firmwareVersion` in its marker.
SimState MakeState(int type, std::uint8_t firmwareVersion);
// Puts the marker with `version` into the controller's flash and makes it the running version.
void SetFirmwareVersion(SimState& state, std::uint8_t version);
// The version the marker in `flash` names; none without a marker.
std::optional<std::uint8_t> FirmwareVersionInFlash(const std::vector<std::uint8_t>& flash);

// ---------------------------------------------------------------------------------------------
// The bridge's device list.

// Where the simulated programmer is plugged in: bus 1, port 1.
inline constexpr std::string_view kSimLocation = "1-1";

struct UsbDevice {
    std::string description;
    std::string serial;
    bool vanishesBeforeOpen = false;                   // listed, but gone when it is opened
    std::string location = std::string(kSimLocation);  // where it is plugged in
};
// Channel A and B of the programmer's FT2232, with the programmer on channel A ("ZRMA").
std::vector<UsbDevice> DefaultDevices();
inline constexpr std::string_view kProgrammerSerial = "ZRMA";

// ---------------------------------------------------------------------------------------------
// Fault injection. Counters count the commands answered correctly before the fault starts;
// kNever leaves the fault off.

inline constexpr std::uint32_t kNever = std::numeric_limits<std::uint32_t>::max();

struct SimFaults {
    std::uint64_t unplugAfterBytes = std::numeric_limits<std::uint64_t>::max();  // bytes written
    bool noSupplyVoltage = false;          // low-byte bit 2 reads 1 and the controller is unpowered
    bool noIspEcho = false;                // the controller never answers programming enable
    std::uint32_t ispEchoAfterPulses = 0;  // echo only after this many SCK pulses in reset
    std::uint32_t signature000102Sessions = 0;       // programming sessions that read "000102"
    std::optional<std::uint32_t> flashReadErrorAt;   // this controller flash byte reads wrong
    std::uint32_t identifyQuestionMarks = 0;         // this many 'D' commands answer '?'
    std::uint32_t identifyGarbage = 0;               // then this many 'D' commands answer garbage
    std::uint32_t pageReadAckMissingAfter = kNever;  // later page reads end without '!'
    std::uint32_t eraseAckMissingAfter = kNever;     // later block erases answer no '!'
    std::uint32_t writeFailsAfter = kNever;          // later page writes report bit 6 (failed)
    bool refuseBinaryMode = false;                   // 'B' answered with '?'
    bool versionNotAcknowledged = false;             // 'V' answered without its leading '*'
    bool statusNotAcknowledged = false;              // 'C' answered without its leading '*'
    bool secondHalfReadAckMissing = false;  // page reads from mid-page (type 2) end without '!'
    std::optional<std::uint32_t> readAckMissingPage;  // reads of this DataFlash page lack '!'
    std::optional<std::uint32_t> failWritePage;       // writes of this page report bit 6 (failed)
    // This page is stored with its first written byte inverted, and acknowledged normally.
    std::optional<std::uint32_t> storeWrongPage;

    bool operator==(const SimFaults&) const = default;
};

// Every fault by name, for the command line: its argument ("N", "A" or none), what it does,
// how it is set from the argument's value and how it is shown when set.
struct SimFaultKind {
    std::string_view name;
    std::string_view argument;  // "" for a fault without one
    std::string_view help;
    void (*set)(SimFaults&, std::uint64_t value);
    // The argument of a fault that is set (0 for one without an argument); none when off.
    std::optional<std::uint64_t> (*get)(const SimFaults&);
};
std::span<const SimFaultKind> SimFaultKinds();
const SimFaultKind* FindSimFault(std::string_view name);

// The faults kept in a state folder ("faults.ini"), so every command run against the folder
// meets them until they are cleared. Throws std::runtime_error.
SimFaults LoadSimFaults(const std::filesystem::path& dir);
void SetSimFault(const std::filesystem::path& dir, const SimFaultKind& kind, std::uint64_t value);
void ClearSimFaults(const std::filesystem::path& dir);

class Ft2232Chip;

// ---------------------------------------------------------------------------------------------
// The simulated bridge: the bridge driver's calls on the programmer's FT2232 (Ft2232Chip: its
// MPSSE engine, and behind its SPI lines the programmer's controller, which in reset is the AVR
// in serial-programming mode and otherwise runs the programmer firmware on the DataFlash) and a
// device list. Never blocks: Read returns what earlier commands clocked in, and fewer bytes
// than asked when there are no more.
class SimBridge : public Bridge {
  public:
    explicit SimBridge(SimState state, SimFaults faults = {});
    ~SimBridge() override;
    SimBridge(const SimBridge&) = delete;
    SimBridge& operator=(const SimBridge&) = delete;

    // Bridge
    FtStatus GetDeviceCount(std::uint32_t& count) override;
    FtStatus GetSerialNumber(std::uint32_t index, std::string& serial) override;
    FtStatus GetDescription(std::uint32_t index, std::string& description) override;
    FtStatus OpenBySerialNumber(const std::string& serial) override;
    FtStatus GetLocation(std::uint32_t index, std::string& location) override;
    FtStatus Close() override;
    FtStatus Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override;
    FtStatus Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& put) override;
    FtStatus GetQueueStatus(std::uint32_t& count) override;
    FtStatus ReadEepromUserArea(std::uint8_t* buffer, std::uint32_t size,
                                std::uint32_t& got) override;
    FtStatus SetLatencyTimer(std::uint8_t milliseconds) override;
    FtStatus SetBitMode(std::uint8_t mask, std::uint8_t mode) override;

    // The programmer's state; changes take effect at once.
    SimState& State();
    const SimState& State() const;
    SimFaults& Faults();
    std::vector<UsbDevice>& Devices() { return devices_; }
    // The bridge chip this bridge drives; a USB-level stand-in of the FTDI library can drive
    // the same chip.
    Ft2232Chip& Chip() { return *chip_; }

    // Power off and on: the tag is forgotten and a pending page-size change takes effect.
    void PowerCycle();
    // Called with the state after each Close() that follows a change of the stored state
    // (DataFlash, controller flash or fuses, firmware, page mode), and on destruction.
    void SetSaver(std::function<void(const SimState&)> saver);
    // Asked for the faults in force each time the device list is read (the start of every
    // connection): faults set meanwhile, in a state folder, apply to the next command, whose
    // counts start afresh.
    void SetFaultSource(std::function<SimFaults()> source);
    // Called with every DataFlash range a programmer command changes (offset, bytes), as the
    // hardware keeps a page from the moment it is written.
    void SetDataFlashWriter(
        std::function<void(std::uint32_t, const std::uint8_t*, std::size_t)> writer);

    // A file that one open handle at a time, in any process, holds locked: a second process
    // opening the programmer is refused (FT_DEVICE_NOT_OPENED) as the bridge's driver does.
    void SetOpenLockFile(std::filesystem::path file);

    // What the bridge and the lines look like now, for tests.
    bool IsOpen() const;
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
    bool ProgrammingEnabled() const;  // the controller is in serial-programming mode
    std::uint16_t ProgrammerTag() const;
    // How many firmware commands of this letter ('N', 'W'...) the programmer has carried out.
    std::uint64_t FirmwareCommandsRun(char letter) const;
    std::uint64_t BytesWritten() const;

  private:
    std::unique_ptr<Ft2232Chip> chip_;
    std::vector<UsbDevice> devices_;
    std::filesystem::path openLockFile_;
    int openLock_ = -1;
};

// ---------------------------------------------------------------------------------------------
// State folders: "sim.ini" (type, versions, fuses, bridge EEPROM flags) beside
// "dataflash.bin" and "controller-flash.bin".

// VELTO_SIM_DIR when set, else the settings folder's "sim/".
std::filesystem::path DefaultSimFolder();
bool SimStateExists(const std::filesystem::path& dir);
// Throws std::runtime_error with a message naming the folder or file when the state is
// missing or unreadable.
SimState LoadSimState(const std::filesystem::path& dir);
// Creates the folder when needed; each file is replaced atomically. Throws std::runtime_error.
void SaveSimState(const std::filesystem::path& dir, const SimState& state);

// A simulated bridge on the state kept in `dir`, saving DataFlash and controller changes back
// there (at each Close() after a change). Throws std::runtime_error when the state is missing
// or unreadable.
std::unique_ptr<SimBridge> OpenPersistentSim(const std::filesystem::path& dir);

}  // namespace velto::sim
