#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/SimBridge.h"

namespace velto::sim::testing {

using Bytes = std::vector<std::uint8_t>;

// Raw MPSSE traffic to the simulated bridge, spelled out as the PC side sends it.
class Wire {
  public:
    explicit Wire(SimBridge& bridge) : bridge_(bridge) {}

    FtStatus Send(const Bytes& bytes) {
        std::uint32_t put = 0;
        return bridge_.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), put);
    }

    // The bytes clocked in so far, at most `count`.
    Bytes Take(std::uint32_t count) {
        Bytes buffer(count);
        std::uint32_t got = 0;
        bridge_.Read(buffer.data(), count, got);
        buffer.resize(got);
        return buffer;
    }

    // One byte out and the byte clocked in meanwhile (0xFA-free as the link reads it).
    std::uint8_t Exchange(std::uint8_t byte) {
        Send({0x31, 0x00, 0x00, byte});
        const Bytes reply = Take(1);
        return reply.empty() ? 0x00 : reply[0];
    }
    std::uint8_t Receive() { return Exchange(0xFF); }

    // Bytes clocked out and in, selected as the link does for programming instructions.
    Bytes Transfer(const Bytes& bytes) {
        Bytes command{0x31, static_cast<std::uint8_t>((bytes.size() - 1) & 0xFF),
                      static_cast<std::uint8_t>((bytes.size() - 1) >> 8)};
        command.insert(command.end(), bytes.begin(), bytes.end());
        Send(command);
        return Take(static_cast<std::uint32_t>(bytes.size()));
    }

    // Open and set up the bridge as the link's connection does; the mask leaves the controller
    // held in reset.
    void Connect() {
        ASSERT_EQ(bridge_.OpenBySerialNumber("ZRMA"), FT_OK);
        ASSERT_EQ(bridge_.SetLatencyTimer(1), FT_OK);
        ASSERT_EQ(bridge_.SetBitMode(0x3B, 0x00), FT_OK);
        ASSERT_EQ(bridge_.SetBitMode(0x3B, 0x02), FT_OK);
        ASSERT_EQ(Send({0x86, 0x17, 0x00, 0x85, 0x82, 0x01, 0x0F}), FT_OK);
    }

    void HoldReset() { Send({0x80, 0x02, 0x33}); }
    void ReleaseReset() { Send({0x80, 0x32, 0x33}); }
    void LinkActive() { Send({0x82, 0x02, 0x0F}); }  // select low, link line low

    Bytes ProgrammingEnable() { return Transfer({0xAC, 0x53, 0xFF, 0xFF}); }

    // Connected, handshake answered, controller running its firmware, link line active.
    void StartFirmware() {
        Connect();
        ASSERT_EQ(ProgrammingEnable().at(2), 0x53);
        ReleaseReset();
        LinkActive();
    }

    // A 4-byte programming instruction; returns its fourth answer byte.
    std::uint8_t Isp(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
        return Transfer({a, b, c, d}).at(3);
    }

    SimBridge& bridge_;
};

inline Bytes Address3(std::uint32_t address) {
    return {static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8),
            static_cast<std::uint8_t>(address >> 16)};
}

}  // namespace velto::sim::testing
