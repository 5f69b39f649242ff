#include "link/TracingBridge.h"

#include <array>

namespace velto {

namespace {

std::string Status(FtStatus status) {
    return " -> " + std::to_string(status);
}

std::string Hex2(unsigned value) {
    static constexpr std::array<char, 16> kDigits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

}  // namespace

std::string HexBytes(const std::uint8_t* bytes, std::uint32_t count) {
    // Written in place: a whole-unit write traces megabytes, and a string per byte made the
    // trace the slowest part of a traced run.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (count == 0) {
        return {};
    }
    std::string text(std::size_t{count} * 3 - 1, ' ');
    for (std::uint32_t i = 0; i < count; ++i) {
        text[std::size_t{i} * 3] = kDigits[bytes[i] >> 4];
        text[std::size_t{i} * 3 + 1] = kDigits[bytes[i] & 0xF];
    }
    return text;
}

TracingBridge::TracingBridge(Bridge& inner, const std::filesystem::path& traceFile)
    : inner_(inner),
      file_(traceFile, std::ios::app),
      trace_(file_),
      withBytes_(true),
      writable_(file_.is_open()) {}

TracingBridge::TracingBridge(Bridge& inner, std::ostream& calls)
    : inner_(inner), trace_(calls), withBytes_(false), writable_(true) {}

std::string TracingBridge::Bytes(const std::uint8_t* bytes, std::uint32_t count) const {
    std::string text;
    if (withBytes_) {
        text = ": ";
        text += HexBytes(bytes, count);
    }
    return text;
}

void TracingBridge::Line(const std::string& text) {
    if (trace_) {
        trace_ << text << '\n';
        trace_.flush();
    }
}

FtStatus TracingBridge::GetDeviceCount(std::uint32_t& count) {
    const FtStatus status = inner_.GetDeviceCount(count);
    Line("GetDeviceCount" + Status(status) + " count=" + std::to_string(count));
    return status;
}

FtStatus TracingBridge::GetSerialNumber(std::uint32_t index, std::string& serial) {
    const FtStatus status = inner_.GetSerialNumber(index, serial);
    Line("GetSerialNumber " + std::to_string(index) + Status(status) +
         (status == FT_OK ? " \"" + serial + "\"" : std::string()));
    return status;
}

FtStatus TracingBridge::GetDescription(std::uint32_t index, std::string& description) {
    const FtStatus status = inner_.GetDescription(index, description);
    Line("GetDescription " + std::to_string(index) + Status(status) +
         (status == FT_OK ? " \"" + description + "\"" : std::string()));
    return status;
}

FtStatus TracingBridge::OpenBySerialNumber(const std::string& serial) {
    const FtStatus status = inner_.OpenBySerialNumber(serial);
    Line("OpenBySerialNumber \"" + serial + "\"" + Status(status));
    return status;
}

FtStatus TracingBridge::GetLocation(std::uint32_t index, std::string& location) {
    const FtStatus status = inner_.GetLocation(index, location);
    Line("GetLocation " + std::to_string(index) + Status(status) +
         (status == FT_OK ? " \"" + location + "\"" : std::string()));
    return status;
}

FtStatus TracingBridge::OpenByIndex(std::uint32_t index) {
    const FtStatus status = inner_.OpenByIndex(index);
    Line("OpenByIndex " + std::to_string(index) + Status(status));
    return status;
}

FtStatus TracingBridge::Close() {
    const FtStatus status = inner_.Close();
    Line("Close" + Status(status));
    return status;
}

FtStatus TracingBridge::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) {
    const FtStatus status = inner_.Read(buffer, count, got);
    Line("Read " + std::to_string(count) + Status(status) + " got=" + std::to_string(got) +
         Bytes(buffer, got < count ? got : count));
    return status;
}

FtStatus TracingBridge::Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& put) {
    const FtStatus status = inner_.Write(buffer, count, put);
    Line("Write " + std::to_string(count) + Status(status) + " put=" + std::to_string(put) +
         Bytes(buffer, count));
    return status;
}

FtStatus TracingBridge::GetQueueStatus(std::uint32_t& count) {
    const FtStatus status = inner_.GetQueueStatus(count);
    Line("GetQueueStatus" + Status(status) + " count=" + std::to_string(count));
    return status;
}

FtStatus TracingBridge::ReadEepromUserArea(std::uint8_t* buffer, std::uint32_t size,
                                           std::uint32_t& got) {
    const FtStatus status = inner_.ReadEepromUserArea(buffer, size, got);
    Line("ReadEepromUserArea " + std::to_string(size) + Status(status) +
         " got=" + std::to_string(got) + Bytes(buffer, got < size ? got : size));
    return status;
}

FtStatus TracingBridge::SetLatencyTimer(std::uint8_t milliseconds) {
    const FtStatus status = inner_.SetLatencyTimer(milliseconds);
    Line("SetLatencyTimer " + std::to_string(milliseconds) + Status(status));
    return status;
}

FtStatus TracingBridge::SetBitMode(std::uint8_t mask, std::uint8_t mode) {
    const FtStatus status = inner_.SetBitMode(mask, mode);
    Line("SetBitMode " + Hex2(mask) + " " + Hex2(mode) + Status(status));
    return status;
}

}  // namespace velto
