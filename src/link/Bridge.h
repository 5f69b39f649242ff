#pragma once

#include <cstdint>
#include <string>

namespace velto {

// Status values of the bridge driver; callers rely on 0 (OK) and 2 (device not found).
using FtStatus = std::uint32_t;
enum : FtStatus {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_DEVICE_NOT_OPENED_FOR_ERASE = 8,
    FT_DEVICE_NOT_OPENED_FOR_WRITE = 9,
    FT_FAILED_TO_WRITE_DEVICE = 10,
    FT_EEPROM_READ_FAILED = 11,
    FT_EEPROM_WRITE_FAILED = 12,
    FT_EEPROM_ERASE_FAILED = 13,
    FT_EEPROM_NOT_PRESENT = 14,
    FT_EEPROM_NOT_PROGRAMMED = 15,
    FT_INVALID_ARGS = 16,
    FT_OTHER_ERROR = 17,
};

// The USB bridge as the link sees it: the operations of the bridge driver that the programmer
// link uses, each returning a driver status. One bridge object has at most one device open.
// Implementations never throw.
class Bridge {
  public:
    virtual ~Bridge() = default;

    virtual FtStatus GetDeviceCount(std::uint32_t& count) = 0;
    // Fails for an index at or beyond the number of attached devices.
    virtual FtStatus GetSerialNumber(std::uint32_t index, std::string& serial) = 0;
    virtual FtStatus GetDescription(std::uint32_t index, std::string& description) = 0;
    // FT_DEVICE_NOT_FOUND when no attached device has that serial number.
    virtual FtStatus OpenBySerialNumber(const std::string& serial) = 0;
    // Where entry `index` is plugged in: "BUS-PORT[.PORT...]" as Linux names USB ports
    // ("1-4.2"), shared by the channels of one chip. It tells apart programmers that carry the
    // same serial number. Empty when the bridge cannot tell; fails like GetSerialNumber for an
    // index past the end.
    virtual FtStatus GetLocation(std::uint32_t index, std::string& location) {
        std::string ignored;
        location.clear();
        return GetSerialNumber(index, ignored);
    }
    // Opens entry `index` of the device list as last read: the one device meant, also when
    // several share a serial number. FT_DEVICE_NOT_FOUND when it is no longer there.
    virtual FtStatus OpenByIndex(std::uint32_t index) {
        std::string serial;
        const FtStatus status = GetSerialNumber(index, serial);
        return status != FT_OK ? FT_DEVICE_NOT_FOUND : OpenBySerialNumber(serial);
    }
    virtual FtStatus Close() = 0;
    // Waits until `count` bytes have arrived. Returns fewer (got < count) only when the device
    // stopped answering: a real bridge gives up after 2 s without a new byte.
    virtual FtStatus Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) = 0;
    virtual FtStatus Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& put) = 0;
    virtual FtStatus GetQueueStatus(std::uint32_t& count) = 0;
    // Reads the bridge EEPROM's user area (at most `size` bytes).
    virtual FtStatus ReadEepromUserArea(std::uint8_t* buffer, std::uint32_t size,
                                        std::uint32_t& got) = 0;
    virtual FtStatus SetLatencyTimer(std::uint8_t milliseconds) = 0;
    virtual FtStatus SetBitMode(std::uint8_t mask, std::uint8_t mode) = 0;
};

}  // namespace velto
