#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "link/Bridge.h"

namespace velto::linktest {

// A bridge that answers reads from a queue of bytes, for the framing rules alone.
class QueueBridge : public Bridge {
  public:
    std::deque<std::uint8_t> replies;
    std::vector<std::vector<std::uint8_t>> writes;
    FtStatus status = FT_OK;

    FtStatus GetDeviceCount(std::uint32_t& count) override {
        count = 0;
        return status;
    }
    FtStatus GetSerialNumber(std::uint32_t, std::string&) override { return status; }
    FtStatus GetDescription(std::uint32_t, std::string&) override { return status; }
    FtStatus OpenBySerialNumber(const std::string&) override { return status; }
    FtStatus GetLocation(std::uint32_t, std::string&) override { return status; }
    FtStatus OpenByIndex(std::uint32_t) override { return status; }
    FtStatus Close() override { return status; }
    FtStatus Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override {
        got = 0;
        while (got < count && !replies.empty()) {
            buffer[got++] = replies.front();
            replies.pop_front();
        }
        return status;
    }
    FtStatus Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& put) override {
        writes.emplace_back(buffer, buffer + count);
        put = count;
        return status;
    }
    FtStatus GetQueueStatus(std::uint32_t& count) override {
        count = 0;
        return status;
    }
    FtStatus ReadEepromUserArea(std::uint8_t*, std::uint32_t, std::uint32_t& got) override {
        got = 0;
        return status;
    }
    FtStatus SetLatencyTimer(std::uint8_t) override { return status; }
    FtStatus SetBitMode(std::uint8_t, std::uint8_t) override { return status; }
};

}  // namespace velto::linktest
