#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/Bridge.h"
#include "sim/SimBridge.h"

namespace velto::sim {

// The USB bus of a production bench: several simulated programmers, each a SimBridge with a
// state of its own, behind one device list. Each programmer's channels are listed under its
// own serial number (the one given is channel A's, as the list shows it; the other channels'
// are formed from it by ChannelSerial) and location;
// opening an entry opens that programmer. One device is open at a time, as on one bridge.
class SimUsbBus final : public Bridge {
  public:
    struct Programmer {
        std::string serial;
        std::string location;
        std::unique_ptr<SimBridge> bridge;
    };

    explicit SimUsbBus(std::vector<Programmer> programmers);

    FtStatus GetDeviceCount(std::uint32_t& count) override;
    FtStatus GetSerialNumber(std::uint32_t index, std::string& serial) override;
    FtStatus GetDescription(std::uint32_t index, std::string& description) override;
    FtStatus GetLocation(std::uint32_t index, std::string& location) override;
    FtStatus OpenBySerialNumber(const std::string& serial) override;
    FtStatus OpenByIndex(std::uint32_t index) override;
    FtStatus Close() override;
    FtStatus Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override;
    FtStatus Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& put) override;
    FtStatus GetQueueStatus(std::uint32_t& count) override;
    FtStatus ReadEepromUserArea(std::uint8_t* buffer, std::uint32_t size,
                                std::uint32_t& got) override;
    FtStatus SetLatencyTimer(std::uint8_t milliseconds) override;
    FtStatus SetBitMode(std::uint8_t mask, std::uint8_t mode) override;

    std::size_t ProgrammerCount() const { return programmers_.size(); }
    SimBridge& ProgrammerBridge(std::size_t i) { return *programmers_.at(i).bridge; }

  private:
    // One entry of the bus's list: a programmer and an entry of its own bridge's list.
    struct Entry {
        std::size_t programmer;
        std::uint32_t local;
    };
    // The entries as the last count found them.
    void ListEntries();
    const Entry* EntryAt(std::uint32_t index);
    // The serial number the bus lists for an entry of a programmer's own list.
    std::string ListedSerial(const Entry& entry);

    std::vector<Programmer> programmers_;
    std::vector<Entry> entries_;
    bool listed_ = false;
    SimBridge* open_ = nullptr;
};

// A channel's serial number as the vendor's driver forms it from channel A's: the last letter
// 'A' becomes the channel's letter; a serial that does not end in 'A' gets the letter appended.
std::string ChannelSerial(const std::string& channelASerial, char channelLetter);

}  // namespace velto::sim
