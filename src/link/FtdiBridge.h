#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/Bridge.h"
#include "link/Clock.h"

namespace velto {

// The real USB bridge on libftdi1. The device list looks as the vendor's driver shows it: one
// entry per channel of each attached FTDI chip, its description and serial number followed by
// " A"/"A", " B"/"B"... for chips with several channels (an FT2232 with serial "ZRM" and
// product "Dual RS232" lists "Dual RS232 A" / "ZRMA" and "Dual RS232 B" / "ZRMB"). Opening by
// such a serial number opens that channel. Failures of libusb or libftdi come back as driver
// status codes, never as exceptions; a machine without USB access simply has no devices. The
// wait for bytes that are slow to come goes through the clock.
class FtdiBridge final : public Bridge {
  public:
    // Gives up a read after this long without a new byte.
    static constexpr std::uint32_t kReadIdleTimeoutMs = 2000;

    explicit FtdiBridge(Clock& clock);
    ~FtdiBridge() override;
    FtdiBridge(const FtdiBridge&) = delete;
    FtdiBridge& operator=(const FtdiBridge&) = delete;

    FtStatus GetDeviceCount(std::uint32_t& count) override;
    FtStatus GetSerialNumber(std::uint32_t index, std::string& serial) override;
    FtStatus GetDescription(std::uint32_t index, std::string& description) override;
    FtStatus OpenBySerialNumber(const std::string& serial) override;
    FtStatus GetLocation(std::uint32_t index, std::string& location) override;
    FtStatus OpenByIndex(std::uint32_t index) override;
    FtStatus Close() override;
    FtStatus Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override;
    FtStatus Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& put) override;
    // libftdi has no receive-queue query; this is the count of bytes it holds already read from
    // the chip and not yet handed out.
    FtStatus GetQueueStatus(std::uint32_t& count) override;
    // The user area is read from the raw EEPROM image: the bytes after the serial-number string
    // descriptor up to the checksum word (the layout of the FT2232's 93Cx6 EEPROM).
    FtStatus ReadEepromUserArea(std::uint8_t* buffer, std::uint32_t size,
                                std::uint32_t& got) override;
    FtStatus SetLatencyTimer(std::uint8_t milliseconds) override;
    FtStatus SetBitMode(std::uint8_t mask, std::uint8_t mode) override;

    // One row of the device list.
    struct ListedChannel {
        std::string description;
        std::string serial;
        std::uint8_t bus = 0;
        std::uint8_t address = 0;
        int channel = 0;       // 0 = A
        std::string location;  // "1-4.2": bus, then the hub ports down to the chip
        // False when the chip's strings could not be read (no permission to open it).
        bool readable = true;
    };

  private:
    struct Context;
    FtStatus Enumerate();
    FtStatus OpenChannel(const ListedChannel& channel);
    // One string of a listed channel, as GetSerialNumber and GetDescription answer it.
    FtStatus ListedString(std::uint32_t index, std::string ListedChannel::*field,
                          std::string& value);

    Clock& clock_;
    std::vector<ListedChannel> channels_;
    bool listed_ = false;
    std::unique_ptr<Context> open_;
};

// The description or serial number (`field`) of entry `index` of the device list. An index
// past the end fails; an entry whose strings could not be read answers FT_OK with an empty text.
FtStatus ListedChannelString(const std::vector<FtdiBridge::ListedChannel>& channels,
                             std::uint32_t index, std::string FtdiBridge::ListedChannel::*field,
                             std::string& value);
// A USB location as Linux names it: the bus, a dash, then the port numbers from the root hub
// down, joined by dots ("1-4.2"); just the bus when the ports are unknown.
std::string UsbLocationText(std::uint8_t bus, const std::vector<std::uint8_t>& ports);
// The channels a chip with this USB product id offers (FT2232: 2, FT4232: 4, others 1).
int FtdiChannelCount(std::uint16_t productId);
// How the vendor's driver names one channel of a chip: description and serial with the channel
// letter appended when the chip has more than one.
FtdiBridge::ListedChannel FtdiChannelEntry(const std::string& description,
                                           const std::string& serial, int channels, int channel);

}  // namespace velto
