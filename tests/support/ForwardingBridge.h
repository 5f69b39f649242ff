#pragma once

#include <cstdint>
#include <string>

#include "link/Bridge.h"

namespace velto::testing {

// Passes every call to another bridge; tests override the calls they tamper with.
class ForwardingBridge : public Bridge {
  public:
    explicit ForwardingBridge(Bridge& inner) : inner_(inner) {}

    FtStatus GetDeviceCount(std::uint32_t& count) override { return inner_.GetDeviceCount(count); }
    FtStatus GetSerialNumber(std::uint32_t index, std::string& serial) override {
        return inner_.GetSerialNumber(index, serial);
    }
    FtStatus GetDescription(std::uint32_t index, std::string& description) override {
        return inner_.GetDescription(index, description);
    }
    FtStatus OpenBySerialNumber(const std::string& serial) override {
        return inner_.OpenBySerialNumber(serial);
    }
    FtStatus GetLocation(std::uint32_t index, std::string& location) override {
        return inner_.GetLocation(index, location);
    }
    FtStatus OpenByIndex(std::uint32_t index) override { return inner_.OpenByIndex(index); }
    FtStatus Close() override { return inner_.Close(); }
    FtStatus Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override {
        return inner_.Read(buffer, count, got);
    }
    FtStatus Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& put) override {
        return inner_.Write(buffer, count, put);
    }
    FtStatus GetQueueStatus(std::uint32_t& count) override { return inner_.GetQueueStatus(count); }
    FtStatus ReadEepromUserArea(std::uint8_t* buffer, std::uint32_t size,
                                std::uint32_t& got) override {
        return inner_.ReadEepromUserArea(buffer, size, got);
    }
    FtStatus SetLatencyTimer(std::uint8_t milliseconds) override {
        return inner_.SetLatencyTimer(milliseconds);
    }
    FtStatus SetBitMode(std::uint8_t mask, std::uint8_t mode) override {
        return inner_.SetBitMode(mask, mode);
    }

  private:
    Bridge& inner_;
};

}  // namespace velto::testing
