// The FT2232 side of the simulated bridge: device list, EEPROM user area, MPSSE decoding and
// the lines to the programmer.
#include <gtest/gtest.h>

#include "SimWire.h"

namespace velto::sim {
namespace {

using testing::Bytes;
using testing::Wire;

// The programmer's bridge lists two channels. Index 0 gets "Dual RS232 A" and serial "ZRMA", with
// the channel letter appended, while index 2 is out of range and fails.
TEST(SimBridgeDevices, ListsBothChannelsOfTheProgrammersBridge) {
    SimBridge bridge(MakeState(0, 0xC1));
    std::uint32_t count = 0;
    ASSERT_EQ(bridge.GetDeviceCount(count), FT_OK);
    ASSERT_EQ(count, 2u);
    std::string text;
    ASSERT_EQ(bridge.GetDescription(0, text), FT_OK);
    EXPECT_EQ(text, "Dual RS232 A");
    ASSERT_EQ(bridge.GetSerialNumber(0, text), FT_OK);
    EXPECT_EQ(text, "ZRMA");
    EXPECT_NE(bridge.GetDescription(2, text), FT_OK);
    EXPECT_NE(bridge.GetSerialNumber(2, text), FT_OK);
}

TEST(SimBridgeDevices, OpenFindsOnlyDevicesThatAreThere) {
    SimBridge bridge(MakeState(0, 0xC1));
    EXPECT_EQ(bridge.OpenBySerialNumber("ZRMX"), FT_DEVICE_NOT_FOUND);
    bridge.Devices()[0].vanishesBeforeOpen = true;
    EXPECT_EQ(bridge.OpenBySerialNumber("ZRMA"), FT_DEVICE_NOT_FOUND);
    bridge.Devices().clear();
    // Count is preset to 7 to show that GetDeviceCount overwrites it with 0 on an empty list.
    std::uint32_t count = 7;
    EXPECT_EQ(bridge.GetDeviceCount(count), FT_OK);
    EXPECT_EQ(count, 0u);
}

// Every I/O call fails before a device is opened, and so does Close.
TEST(SimBridgeDevices, CallsWithoutAnOpenDeviceFail) {
    SimBridge bridge(MakeState(0, 0xC1));
    std::uint8_t byte = 0;
    std::uint32_t n = 0;
    EXPECT_NE(bridge.Write(&byte, 1, n), FT_OK);
    EXPECT_NE(bridge.Read(&byte, 1, n), FT_OK);
    EXPECT_NE(bridge.SetBitMode(0x3B, 2), FT_OK);
    EXPECT_NE(bridge.Close(), FT_OK);
}

// A flag pair, plus the first nine bytes expected at the start of the EEPROM user area.
struct EepromCase {
    bool marker;
    bool voltageSense;
    std::string start;
};

class SimBridgeEeprom : public ::testing::TestWithParam<EepromCase> {};

TEST_P(SimBridgeEeprom, UserAreaCarriesMarkerAndVoltageSenseFlag) {
    SimState state = MakeState(0, 0xC1);
    state.eepromMarker = GetParam().marker;
    state.voltageSense = GetParam().voltageSense;
    SimBridge bridge(std::move(state));
    ASSERT_EQ(bridge.OpenBySerialNumber("ZRMA"), FT_OK);
    // The buffer is zeroed. At least nine bytes must be returned before the first nine are
    // compared.
    std::uint8_t area[64] = {};
    std::uint32_t got = 0;
    ASSERT_EQ(bridge.ReadEepromUserArea(area, 64, got), FT_OK);
    ASSERT_GE(got, 9u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(area), 9), GetParam().start);
}

// With the marker, the ninth character is '1' or '0' to match the voltage-sense flag. Without the
// marker a different text appears. The fourth combination is not instantiated.
INSTANTIATE_TEST_SUITE_P(Flags, SimBridgeEeprom,
                         ::testing::Values(EepromCase{true, true, "(C)Velto1"},
                                           EepromCase{true, false, "(C)Velto0"},
                                           EepromCase{false, true, "FT2232C 1"}),
                         [](const ::testing::TestParamInfo<EepromCase>& param) {
                             return std::string(param.param.marker ? "Marker" : "NoMarker") +
                                    (param.param.voltageSense ? "VoltageSense" : "NoVoltageSense");
                         });

// Connect leaves the latency at 1, bit mode at 0x02, divisor at 23, high pins at 0x01 and high
// direction at 0x0F. 0x87 is unknown here and answers FA 87, while 0x83 answers the high pins,
// 0x01. Take(4) yields only the three queued bytes.
TEST(SimBridgeMpsse, SetUpIsRecordedAndUnknownCommandsAnswerFAAndTheOpcode) {
    SimBridge bridge(MakeState(0, 0xC1));
    Wire wire(bridge);
    wire.Connect();
    EXPECT_EQ(bridge.LatencyTimer(), 1);
    EXPECT_EQ(bridge.BitMode(), 0x02);
    EXPECT_EQ(bridge.ClockDivisor(), 23);
    EXPECT_EQ(bridge.HighPinValue(), 0x01);
    EXPECT_EQ(bridge.HighPinDirection(), 0x0F);
    wire.Send({0x87, 0x83});
    EXPECT_EQ(wire.Take(4), (Bytes{0xFA, 0x87, 0x01}));
}

// 0x82 needs a value and a direction byte. After the first write the direction is missing, so the
// high pins stay 0x01. Once 0x0F arrives the command runs, and 0x83 reads back 0x0B.
TEST(SimBridgeMpsse, ACommandSplitOverTwoWritesRunsWhenComplete) {
    SimBridge bridge(MakeState(0, 0xC1));
    Wire wire(bridge);
    wire.Connect();
    wire.Send({0x82, 0x0B});
    EXPECT_EQ(bridge.HighPinValue(), 0x01);
    wire.Send({0x0F, 0x83});
    EXPECT_EQ(wire.Take(1), (Bytes{0x0B}));
}

// got is preset to 9 to show that it is overwritten. Four bytes are asked for and only one is
// queued, so Read returns FT_OK with 1 instead of blocking.
TEST(SimBridgeMpsse, ReadNeverWaitsForBytesThatWereNotClockedIn) {
    SimBridge bridge(MakeState(0, 0xC1));
    Wire wire(bridge);
    wire.Connect();
    wire.Send({0x81});
    std::uint8_t buffer[4] = {};
    std::uint32_t got = 9;
    EXPECT_EQ(bridge.Read(buffer, 4, got), FT_OK);
    EXPECT_EQ(got, 1u);
}

// Reset holds only while bits 4 and 5 are both driven and low.
TEST(SimBridgeLines, ControllerIsInResetWhileBits4And5AreDrivenLow) {
    SimBridge bridge(MakeState(0, 0xC1));
    Wire wire(bridge);
    wire.Connect();
    EXPECT_TRUE(bridge.ControllerInReset());  // the bit-mode mask drives them low
    wire.ReleaseReset();
    EXPECT_FALSE(bridge.ControllerInReset());
    wire.HoldReset();
    EXPECT_TRUE(bridge.ControllerInReset());
    // Direction 0x33 drives bits 0, 1, 4 and 5, and value 0x16 sets bit 4, so there is no reset.
    wire.Send({0x80, 0x16, 0x33});  // bit 4 high
    EXPECT_FALSE(bridge.ControllerInReset());
    // Direction 0x2B drives bits 0, 1, 3 and 5. Bit 5 is low, but bit 4 is left undriven, so there
    // is no reset.
    wire.Send({0x80, 0x06, 0x2B});  // bit 5 low but bit 4 not driven
    EXPECT_FALSE(bridge.ControllerInReset());
}

TEST(SimBridgeLines, SupplySenseReadsOneWithoutVoltage) {
    for (const bool noSupply : {false, true}) {
        SimFaults faults;
        faults.noSupplyVoltage = noSupply;
        SimBridge bridge(MakeState(0, 0xC1), faults);
        Wire wire(bridge);
        wire.Connect();
        // Direction 0xF3 leaves bits 2 and 3 as inputs, and 0x81 then reads the low pins. Bit 2
        // reads 1 exactly when the supply is missing.
        wire.Send({0x80, 0x02, 0xF3, 0x81});
        const Bytes pins = wire.Take(1);
        ASSERT_EQ(pins.size(), 1u);
        EXPECT_EQ((pins[0] & 0x04) != 0, noSupply);
    }
}

// While the link line is idle, 'D' and the following clock-in both read 0xFF. After LinkActive,
// the same command gets '*'.
TEST(SimBridgeLines, FirmwareListensOnlyWhileTheLinkLineIsActive) {
    SimBridge bridge(MakeState(0, 0xC1));
    Wire wire(bridge);
    wire.StartFirmware();
    wire.Send({0x82, 0x0A, 0x0F});  // link line high: idle
    EXPECT_EQ(wire.Exchange('D'), 0xFF);
    EXPECT_EQ(wire.Receive(), 0xFF);
    wire.LinkActive();
    wire.Exchange('D');
    EXPECT_EQ(wire.Receive(), '*');
}

TEST(SimBridgeUnplug, EverythingFailsAfterTheGivenNumberOfBytes) {
    SimFaults faults;
    // 11 bytes allow the 7-byte set-up write and one 4-byte exchange. The next write finds the
    // limit already used up.
    faults.unplugAfterBytes = 7 + 4;  // the set-up write, then one exchanged byte
    SimBridge bridge(MakeState(0, 0xC1), faults);
    Wire wire(bridge);
    wire.Connect();
    wire.Send({0x31, 0x00, 0x00, 0xFF});
    EXPECT_FALSE(bridge.Unplugged());
    std::uint8_t command[] = {0x31, 0x00, 0x00, 0x44};
    std::uint32_t put = 0;
    // The write is refused whole: put is 0 and the bridge is now unplugged.
    EXPECT_NE(bridge.Write(command, 4, put), FT_OK);
    EXPECT_EQ(put, 0u);
    EXPECT_TRUE(bridge.Unplugged());
    std::uint8_t buffer[4];
    // got and count are preset to show that the failed Read and GetDeviceCount overwrite them with
    // 0.
    std::uint32_t got = 5;
    EXPECT_NE(bridge.Read(buffer, 4, got), FT_OK);
    EXPECT_EQ(got, 0u);
    std::uint32_t count = 9;
    bridge.GetDeviceCount(count);
    EXPECT_EQ(count, 0u);
    // Close still succeeds after the unplug, but the device cannot be opened again.
    EXPECT_EQ(bridge.Close(), FT_OK);
    EXPECT_EQ(bridge.OpenBySerialNumber("ZRMA"), FT_DEVICE_NOT_FOUND);
}

}  // namespace
}  // namespace velto::sim
