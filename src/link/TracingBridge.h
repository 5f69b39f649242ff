#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "link/Bridge.h"

namespace velto {

// Hex text of bytes, two upper-case digits each, separated by blanks.
std::string HexBytes(const std::uint8_t* bytes, std::uint32_t count);

// Passes every call on to another bridge and appends one line per call to a trace file: the
// call with its arguments and status, then the bytes that went out or came back in hex, e.g.
// "Write 7 -> 0 put=7: 86 17 00 85 82 01 0F". A trace that cannot be written is given up
// (Writable() tells the front end, which warns); the link itself never suffers from it.
class TracingBridge final : public Bridge {
  public:
    TracingBridge(Bridge& inner, const std::filesystem::path& traceFile);
    // The calls alone, without their bytes, onto a stream (velto --verbose: stderr).
    TracingBridge(Bridge& inner, std::ostream& calls);

    FtStatus GetDeviceCount(std::uint32_t& count) override;
    FtStatus GetSerialNumber(std::uint32_t index, std::string& serial) override;
    FtStatus GetDescription(std::uint32_t index, std::string& description) override;
    FtStatus OpenBySerialNumber(const std::string& serial) override;
    FtStatus GetLocation(std::uint32_t index, std::string& location) override;
    FtStatus OpenByIndex(std::uint32_t index) override;
    FtStatus Close() override;
    FtStatus Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override;
    FtStatus Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& put) override;
    FtStatus GetQueueStatus(std::uint32_t& count) override;
    FtStatus ReadEepromUserArea(std::uint8_t* buffer, std::uint32_t size,
                                std::uint32_t& got) override;
    FtStatus SetLatencyTimer(std::uint8_t milliseconds) override;
    FtStatus SetBitMode(std::uint8_t mask, std::uint8_t mode) override;

    // Whether the trace file could be opened for appending.
    bool Writable() const { return writable_; }

  private:
    void Line(const std::string& text);

    // ": 86 17 00 ..." after a call's own line, or nothing when only the calls are traced.
    std::string Bytes(const std::uint8_t* bytes, std::uint32_t count) const;

    Bridge& inner_;
    std::ofstream file_;
    std::ostream& trace_;
    bool withBytes_;
    bool writable_;
};

}  // namespace velto
