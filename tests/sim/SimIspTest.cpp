// The simulated controller in serial-programming mode (held in reset).
#include <gtest/gtest.h>

#include "SimWire.h"

namespace velto::sim {
namespace {

using testing::Bytes;
using testing::Wire;

std::string Signature(Wire& wire) {
    std::string text;
    for (std::uint8_t i = 0; i < 3; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", wire.Isp(0x30, 0xFF, i, 0xFF));
        text += pair;
    }
    return text;
}

// Loads one page with the load instructions and writes it, in one transfer.
void WriteFlashPage(Wire& wire, std::uint32_t byteAddress, const Bytes& page) {
    const auto mask = static_cast<std::uint8_t>(page.size() / 2 - 1);
    Bytes transfer;
    for (std::size_t j = 0; j < page.size(); ++j) {
        transfer.insert(transfer.end(), {static_cast<std::uint8_t>(j % 2 ? 0x48 : 0x40), 0xFF,
                                         static_cast<std::uint8_t>((j / 2) & mask), page[j]});
    }
    const std::uint32_t word = byteAddress / 2;
    transfer.insert(transfer.end(), {0x4C, static_cast<std::uint8_t>(word >> 8),
                                     static_cast<std::uint8_t>(word & ~mask & 0xFF), 0xFF});
    wire.Transfer(transfer);
}

std::uint8_t ReadFlashByte(Wire& wire, std::uint32_t address) {
    const std::uint32_t word = address / 2;
    return wire.Isp(address % 2 ? 0x28 : 0x20, static_cast<std::uint8_t>(word >> 8),
                    static_cast<std::uint8_t>(word), 0xFF);
}

// The link's positive SCK pulse: read the low byte, then drive SCK high and low again.
void PulseSck(Wire& wire) {
    wire.Send({0x80, 0x03, 0x7B});
    wire.Send({0x80, 0x02, 0x7B});
}

TEST(SimIsp, ProgrammingEnableIsEchoedAndSignaturesMatchTheControllers) {
    for (const auto& [type, signature] :
         {std::pair{0, "1E9306"}, std::pair{2, "1E9306"}, std::pair{3, "1E9702"}}) {
        SimBridge bridge(MakeState(type, 0x80));
        Wire wire(bridge);
        wire.Connect();
        EXPECT_EQ(wire.ProgrammingEnable().at(2), 0x53);
        EXPECT_TRUE(bridge.ProgrammingEnabled());
        EXPECT_EQ(Signature(wire), signature) << "type " << type;
    }
}

TEST(SimIsp, NoEchoWhileTheControllerRuns) {
    SimBridge bridge(MakeState(0, 0xC1));
    Wire wire(bridge);
    wire.Connect();
    wire.ReleaseReset();
    EXPECT_NE(wire.ProgrammingEnable().at(2), 0x53);
}

TEST(SimIspFaults, NoEchoAtAll) {
    SimFaults faults;
    faults.noIspEcho = true;
    SimBridge bridge(MakeState(0, 0xC1), faults);
    Wire wire(bridge);
    wire.Connect();
    for (int i = 0; i < 40; ++i) {
        EXPECT_NE(wire.ProgrammingEnable().at(2), 0x53);
        PulseSck(wire);
    }
}

TEST(SimIspFaults, EchoOnlyAfterKClockPulsesInReset) {
    SimFaults faults;
    faults.ispEchoAfterPulses = 3;
    SimBridge bridge(MakeState(0, 0xC1), faults);
    Wire wire(bridge);
    wire.Connect();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(wire.ProgrammingEnable().at(2), 0x53) << "after " << i << " pulses";
        PulseSck(wire);
    }
    EXPECT_EQ(wire.ProgrammingEnable().at(2), 0x53);
}

TEST(SimIspFaults, Signature000102UntilTheNextProgrammingSession) {
    SimFaults faults;
    faults.signature000102Sessions = 1;
    SimBridge bridge(MakeState(3, 0x82), faults);
    Wire wire(bridge);
    wire.Connect();
    wire.ProgrammingEnable();
    EXPECT_EQ(Signature(wire), "000102");
    wire.ReleaseReset();
    wire.HoldReset();
    ASSERT_EQ(wire.ProgrammingEnable().at(2), 0x53);
    EXPECT_EQ(Signature(wire), "1E9702");
}

TEST(SimIsp, FusesAreReadAndWritten) {
    SimState state = MakeState(0, 0xC1);
    state.controller.lowFuse = 0xE1;
    SimBridge bridge(std::move(state));
    Wire wire(bridge);
    wire.Connect();
    wire.ProgrammingEnable();
    EXPECT_EQ(wire.Isp(0x50, 0x00, 0xFF, 0xFF), 0xE1);
    EXPECT_EQ(wire.Isp(0x58, 0x08, 0xFF, 0xFF), 0xD9);
    wire.Transfer({0xAC, 0xA0, 0xFF, 0xEF});
    wire.Transfer({0xAC, 0xA8, 0xFF, 0xD8});
    // The fuse read as the update sends it: raw, without selecting.
    wire.Send({0x31, 0x03, 0x00, 0x50, 0x00, 0xFF, 0xFF});
    EXPECT_EQ(wire.Take(4).at(3), 0xEF);
    EXPECT_EQ(bridge.State().controller.highFuse, 0xD8);
}

TEST(SimIsp, AnUpdatedImageStartsWithTheVersionOfItsMarker) {
    SimBridge bridge(MakeState(0, 0xC1));
    Wire wire(bridge);
    wire.Connect();
    wire.ProgrammingEnable();
    wire.Transfer({0xAC, 0x80, 0xFF, 0xFF});
    EXPECT_EQ(ReadFlashByte(wire, kFirmwareMarkerAddress), 0xFF);

    Bytes code(64);
    for (std::size_t i = 0; i < code.size(); ++i) {
        code[i] = static_cast<std::uint8_t>(i + 1);
    }
    WriteFlashPage(wire, 0x0000, code);
    Bytes markerPage(64, 0xFF);
    const std::size_t at = kFirmwareMarkerAddress % 64;
    std::copy(kFirmwareMarker.begin(), kFirmwareMarker.end(), markerPage.begin() + at);
    markerPage[at + kFirmwareMarker.size()] = 0x99;
    WriteFlashPage(wire, kFirmwareMarkerAddress - at, markerPage);

    EXPECT_EQ(ReadFlashByte(wire, 0), 0x01);
    EXPECT_EQ(ReadFlashByte(wire, 63), 0x40);
    EXPECT_EQ(ReadFlashByte(wire, 64), 0xFF);
    EXPECT_EQ(ReadFlashByte(wire, kFirmwareMarkerAddress + 7), 0x99);

    wire.ReleaseReset();
    wire.LinkActive();
    EXPECT_EQ(bridge.State().firmwareVersion, 0x99);
    wire.Exchange('V');
    EXPECT_EQ(wire.Receive(), '*');
    EXPECT_EQ(wire.Receive(), 0x99);
}

// As on the chip: nothing but the handshake is carried out or answered until programming
// is enabled, and each new reset asks for the handshake again.
TEST(SimIsp, InstructionsBeforeProgrammingEnableAreIgnored) {
    SimBridge bridge(MakeState(0, 0xC1));
    const std::vector<std::uint8_t> firmware = bridge.State().controller.flash;
    Wire wire(bridge);
    wire.Connect();
    wire.ProgrammingEnable();
    bridge.Close();
    wire.Connect();  // reset held again, no handshake
    EXPECT_EQ(wire.Transfer({0x30, 0xFF, 0x00, 0xFF}).at(3), 0xFF);
    wire.Transfer({0xAC, 0x80, 0xFF, 0xFF});
    wire.Transfer({0xAC, 0xA0, 0xFF, 0x00});
    bridge.Close();
    EXPECT_EQ(bridge.State().controller.flash, firmware);
    EXPECT_EQ(bridge.State().controller.lowFuse, 0xEF);
    EXPECT_EQ(bridge.State().firmwareVersion, 0xC1);

    wire.Connect();
    EXPECT_EQ(wire.ProgrammingEnable().at(2), 0x53);
    EXPECT_EQ(wire.Transfer({0x30, 0xFF, 0x00, 0xFF}).at(3), 0x1E);
    wire.Transfer({0xAC, 0x80, 0xFF, 0xFF});
    bridge.Close();
    EXPECT_FALSE(bridge.State().firmwareVersion.has_value());
}

// Held in reset, the controller takes its programming instructions whatever the select line
// (high-byte bit 2) says: reset alone enables serial programming, and the update reads the
// fuses with the select line high.
TEST(SimIsp, ProgrammingInterfaceAnswersInResetWhateverTheSelectLine) {
    SimBridge bridge(MakeState(0, 0xC1));
    Wire wire(bridge);
    wire.Connect();  // select line low
    EXPECT_EQ(wire.ProgrammingEnable().at(2), 0x53);
    wire.Send({0x82, 0x05, 0x0F});  // deselected
    wire.Send({0x31, 0x03, 0x00, 0x30, 0xFF, 0x00, 0xFF});
    EXPECT_EQ(wire.Take(4).at(3), 0x1E);
    wire.Send({0x82, 0x01, 0x0F});  // selected again
    EXPECT_EQ(wire.Transfer({0x30, 0xFF, 0x01, 0xFF}).at(3), 0x93);
}

TEST(SimIsp, AnErasedControllerRunsNoFirmware) {
    SimBridge bridge(MakeState(3, 0x82));
    Wire wire(bridge);
    wire.Connect();
    wire.ProgrammingEnable();
    wire.Transfer({0xAC, 0x80, 0xFF, 0xFF});
    wire.ReleaseReset();
    EXPECT_FALSE(bridge.State().firmwareVersion.has_value());
}

TEST(SimIsp, ProgrammingWithoutEraseOnlyClearsBits) {
    SimState state = MakeState(0, 0xC1);
    state.controller.flash[0] = 0x0F;
    SimBridge bridge(std::move(state));
    Wire wire(bridge);
    wire.Connect();
    wire.ProgrammingEnable();
    Bytes page(64, 0xFF);
    page[0] = 0xF3;
    WriteFlashPage(wire, 0, page);
    EXPECT_EQ(ReadFlashByte(wire, 0), 0x03);
}

TEST(SimIspFaults, OneFlashByteReadsBackWrong) {
    SimFaults faults;
    faults.flashReadErrorAt = 0x10;
    SimBridge bridge(MakeState(0, 0xC1), faults);
    bridge.State().controller.flash[0x10] = 0x5A;
    Wire wire(bridge);
    wire.Connect();
    wire.ProgrammingEnable();
    EXPECT_NE(ReadFlashByte(wire, 0x10), 0x5A);
    EXPECT_EQ(ReadFlashByte(wire, 0x11), 0xFF);
}

}  // namespace
}  // namespace velto::sim
