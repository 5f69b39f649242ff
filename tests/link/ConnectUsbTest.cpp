// Connection, byte framing, lines and the wrapper layer.
#include <gtest/gtest.h>

#include <functional>

#include "LinkFixture.h"
#include "QueueBridge.h"
#include "link/FtdiBridge.h"
#include "link/UsbTransport.h"

namespace velto::linktest {
namespace {

// Returns the ProgrammerError text thrown by ConnectUsb, or "(connected)" when it returns
// normally; other exception types propagate to the test.
std::string ConnectError(ProgrammerLink& prog) {
    try {
        prog.ConnectUsb();
    } catch (const ProgrammerError& e) {
        return e.what();
    }
    return "(connected)";
}

TEST(FtdiBridgeHere, WithoutDevicesConnectFindsNoUsbDevices) {
    // The machine running the tests has no FTDI device (nor, possibly, any USB access).
    VirtualClock clock;
    FtdiBridge bridge(clock);
    testing::ScriptedPrompter prompter;
    ProgrammerLink prog(bridge, clock, prompter);
    EXPECT_EQ(ConnectError(prog), "No USB devices found!");
    EXPECT_FALSE(prog.Connected);
    prog.DisconnectUsb();  // nothing open: still quiet
    std::string text;
    // With nothing listed, index 0 has no description to give.
    EXPECT_NE(bridge.GetDescription(0, text), FT_OK);
    EXPECT_EQ(bridge.OpenBySerialNumber("ZRMA"), FT_DEVICE_NOT_FOUND);
    // got starts at 1 so the check proves that a failed Read sets it back to 0.
    std::uint32_t got = 1;
    std::uint8_t byte = 0;
    EXPECT_NE(bridge.Read(&byte, 1, got), FT_OK);
    EXPECT_EQ(got, 0u);
}

// A two-channel chip (product id 0x6010) lists one entry per channel: the channel letter is
// appended after a space to the description and directly to the serial. A one-channel chip
// (0x6001) keeps both texts unchanged.
TEST(FtdiChannels, NamedAsTheVendorDriverNamesThem) {
    EXPECT_EQ(FtdiChannelCount(0x6010), 2);
    EXPECT_EQ(FtdiChannelCount(0x6001), 1);
    const auto a = FtdiChannelEntry("Dual RS232", "ZRM", 2, 0);
    EXPECT_EQ(a.description, "Dual RS232 A");
    EXPECT_EQ(a.serial, "ZRMA");
    const auto b = FtdiChannelEntry("Dual RS232", "ZRM", 2, 1);
    EXPECT_EQ(b.description, "Dual RS232 B");
    EXPECT_EQ(b.serial, "ZRMB");
    const auto single = FtdiChannelEntry("FT232R USB UART", "A123", 1, 0);
    EXPECT_EQ(single.description, "FT232R USB UART");
    EXPECT_EQ(single.serial, "A123");
}

TEST(FtdiChannels, AnUnreadableChipAnswersEmptyTextsAndOnlyThePastTheEndIndexFails) {
    using Channel = FtdiBridge::ListedChannel;
    Channel unreadable;
    unreadable.readable = false;
    unreadable.description = "stale";
    unreadable.serial = "stale";
    // Index 0 stands for a chip whose strings could not be read; its stale texts must not come
    // out.
    const std::vector<Channel> channels{unreadable, FtdiChannelEntry("Dual RS232", "ZRM", 2, 0)};
    struct Case {
        std::uint32_t index;
        std::string Channel::*field;
        FtStatus status;
        const char* text;
    };
    // Unreadable entries still answer FT_OK with empty text. Only index 2, past the end, fails,
    // and it leaves the output string untouched.
    const Case cases[] = {
        {0, &Channel::description, FT_OK, ""},
        {0, &Channel::serial, FT_OK, ""},
        {1, &Channel::description, FT_OK, "Dual RS232 A"},
        {1, &Channel::serial, FT_OK, "ZRMA"},
        {2, &Channel::description, FT_DEVICE_NOT_FOUND, "unchanged"},
        {2, &Channel::serial, FT_DEVICE_NOT_FOUND, "unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::string text = "unchanged";
        EXPECT_EQ(ListedChannelString(channels, c.index, c.field, text), c.status);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(LinkFixture, TheScanPassesDevicesWithoutTextsToReachTheProgrammer) {
    Make(0, 0xC1);
    // What the bridge lists for an FTDI chip whose strings it may not read.
    sim_->Devices().insert(sim_->Devices().begin(), sim::UsbDevice{"", ""});
    // The empty entry listed first does not stop the scan from reaching the programmer's own
    // serial.
    EXPECT_TRUE(prog_->ConnectUsb());
}

// setUp alters the simulated bridge before the connection attempt; closedAfter asks the test to
// check that the device is left closed.
struct ConnectCase {
    const char* name;
    void (*setUp)(sim::SimBridge&);
    const char* message;
    bool closedAfter;
};

class ConnectFailures : public LinkFixture, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(ConnectFailures, RaiseTheirText) {
    Make(0, 0xC1);
    GetParam().setUp(*sim_);
    EXPECT_EQ(ConnectError(*prog_), GetParam().message);
    EXPECT_FALSE(prog_->Connected);
    if (GetParam().closedAfter) {
        EXPECT_FALSE(sim_->IsOpen());
    }
}

// Each case yields its own message: no devices at all, devices without the programmer's serial, a
// matching device that disappears between scan and open, a missing EEPROM marker, and a dead
// supply.
INSTANTIATE_TEST_SUITE_P(
    Messages, ConnectFailures,
    ::testing::Values(
        ConnectCase{"NoDevices", [](sim::SimBridge& s) { s.Devices().clear(); },
                    "No USB devices found!", true},
        ConnectCase{"NoProgrammerSerial",
                    [](sim::SimBridge& s) {
                        // These carry the same descriptions as the programmer's two channels but a
                        // different serial, so a description match alone is not enough to connect.
                        s.Devices() = {{"Dual RS232 A", "XYZA"}, {"Dual RS232 B", "XYZB"}};
                    },
                    "Error Opening USB Port - unplug and reconnect dongle", true},
        ConnectCase{"OnlyOtherDevices",
                    [](sim::SimBridge& s) {
                        s.Devices() = {{"FT232R USB UART", "A1"}};
                    },
                    "Error Opening USB Port - unplug and reconnect dongle", true},
        ConnectCase{"GoneBeforeOpen",
                    [](sim::SimBridge& s) {
                        // Every listed device vanishes, so whichever one the scan picks fails at
                        // the open.
                        for (auto& d : s.Devices()) {
                            d.vanishesBeforeOpen = true;
                        }
                    },
                    "USB device was not found", true},
        ConnectCase{"NoMarker", [](sim::SimBridge& s) { s.State().eepromMarker = false; },
                    "USB dongle not recognised - unplug and reconnect dongle", true},
        ConnectCase{"NoVoltage", [](sim::SimBridge& s) { s.Faults().noSupplyVoltage = true; },
                    "No Voltage Detected! Check battery or power supply", true}),
    [](const ::testing::TestParamInfo<ConnectCase>& param) { return param.param.name; });

// With voltageSense off, ConnectUsb skips the supply check entirely even though the simulated
// supply is dead: there is no wait and no 80 02 F3 write.
TEST_F(LinkFixture, WithoutVoltageSenseThereIsNoSupplyCheck) {
    sim::SimState state = sim::MakeState(0, 0xC1);
    state.voltageSense = false;
    sim::SimFaults faults;
    faults.noSupplyVoltage = true;
    Make(state, faults);
    EXPECT_TRUE(prog_->ConnectUsb());
    EXPECT_FALSE(prog_->VoltageSense);
    EXPECT_TRUE(clock_.Waits().empty());
    EXPECT_FALSE(TraceHasWrite("80 02 F3"));
}

// The bridge calls from the open by serial number on.
std::vector<std::string> CallsFromTheOpen(const std::vector<std::string>& lines) {
    // Lines before the first open of "ZRMA" are dropped. If there is no such line, find_if yields
    // end and the result is empty.
    const auto open = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("OpenBySerialNumber \"ZRMA\"", 0) == 0;
    });
    return {open, lines.end()};
}

struct SetUpCase {
    const char* name;
    bool voltageSense;
    std::vector<std::string> supplyCheck;  // the calls between the set-up write and the link
};

class ConnectSetUp : public LinkFixture, public ::testing::WithParamInterface<SetUpCase> {};

TEST_P(ConnectSetUp, SetsTheBridgeUpInOrderAndEndsWithTheLinkActive) {
    const SetUpCase& c = GetParam();
    sim::SimState state = sim::MakeState(0, 0xC1);
    state.voltageSense = c.voltageSense;
    Make(state);
    // A speed set before connecting does not survive the connection, which always starts at
    // divisor 23 (table index 1).
    prog_->SetClockSpeed(7);
    EXPECT_TRUE(prog_->ConnectUsb());
    EXPECT_TRUE(prog_->Connected);
    EXPECT_EQ(prog_->VoltageSense, c.voltageSense);
    EXPECT_EQ(prog_->ClockDivisor, 23);  // every connection starts at divisor 23
    EXPECT_EQ(sim_->ClockDivisor(), 23);
    // The bridge ends in bit mode 0x02 with pin mask 0x3B and latency 16, and the four low
    // high-byte pins (direction 0x0F) are outputs.
    EXPECT_EQ(sim_->BitMode(), 0x02);
    EXPECT_EQ(sim_->BitModeMask(), 0x3B);
    EXPECT_EQ(sim_->LatencyTimer(), 16);
    EXPECT_EQ(sim_->HighPinDirection(), 0x0F);
    // The single 25 wait belongs to the supply check, so it appears only when voltage sense is on.
    EXPECT_EQ(clock_.Waits(),
              c.voltageSense ? std::vector<std::uint32_t>{25} : std::vector<std::uint32_t>{});

    const std::vector<std::string> calls = CallsFromTheOpen(TraceLines());
    // calls[0] is the open and calls[1] the EEPROM read, whose data is not fixed here, so the
    // exact comparison starts at index 2.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1].rfind("ReadEepromUserArea 64 -> 0", 0), 0u);
    // The latency is set to 1, then the bit mode goes from 00 to 02, and the latency goes back to
    // 16. One seven-byte write follows, in which 17 00 is divisor 23 with the low byte first, and
    // 82 01 0F puts 0x01 on the high pins with direction 0x0F.
    std::vector<std::string> expected{"SetLatencyTimer 1 -> 0", "SetBitMode 3B 00 -> 0",
                                      "SetBitMode 3B 02 -> 0", "SetLatencyTimer 16 -> 0",
                                      "Write 7 -> 0 put=7: 86 17 00 85 82 01 0F"};
    expected.insert(expected.end(), c.supplyCheck.begin(), c.supplyCheck.end());
    // The link goes active last: the high byte read back, bit 3 cleared and bit 1 set.
    expected.insert(expected.end(), {"Write 1 -> 0 put=1: 83", "Read 1 -> 0 got=1: 01",
                                     "Write 3 -> 0 put=3: 82 03 0F"});
    // The trace reads the high byte as 0x01; clearing bit 3 keeps 0x01, and setting bit 1 gives
    // the 0x03 written back with direction 0x0F.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 2, calls.end()), expected);
}

// The supply check writes 80 02 F3 and reads the low byte back; the simulator's 0x02 reply is one
// the connection accepts.
INSTANTIATE_TEST_SUITE_P(
    VoltageSense, ConnectSetUp,
    ::testing::Values(SetUpCase{"WithSupplyCheck",
                                true,
                                {"Write 3 -> 0 put=3: 80 02 F3", "Write 1 -> 0 put=1: 81",
                                 "Read 1 -> 0 got=1: 02"}},
                      SetUpCase{"WithoutSupplyCheck", false, {}}),
    [](const ::testing::TestParamInfo<SetUpCase>& param) { return param.param.name; });

TEST_F(LinkFixture, DisconnectLeavesTheLinesIdleAndCloses) {
    Make(0, 0xC1);
    prog_->ConnectUsb();
    prog_->DisconnectUsb();
    EXPECT_FALSE(prog_->Connected);
    EXPECT_FALSE(sim_->IsOpen());
    // Before the close: link idle, then deselected (bit 1 held high throughout).
    const auto lines = TraceLines();
    std::vector<std::string> writes;
    for (const auto& line : lines) {
        if (line.rfind("Write 3", 0) == 0) {
            // The last eight characters of a three-byte write are its hex bytes, for example "82
            // 0B 0F".
            writes.push_back(line.substr(line.size() - 8));
        }
    }
    ASSERT_GE(writes.size(), 2u);
    // Starting from the active 0x03, idle adds bit 3 to give 0x0B, and deselect then adds bit 2 to
    // give 0x0F.
    EXPECT_EQ(writes[writes.size() - 2], "82 0B 0F");
    EXPECT_EQ(writes.back(), "82 0F 0F");
    EXPECT_EQ(lines.back(), "Close -> 0");
}

TEST_F(LinkFixture, LineOperationsChangeOnlyTheirBits) {
    Make(0, 0xC1);
    prog_->ConnectUsb();
    prog_->SelectTarget();
    // Mask 0x0E watches bits 1 to 3: select clears bit 2 (0x02), deselect sets it (0x06) and idle
    // adds bit 3 (0x0E), while bit 1 stays high.
    EXPECT_EQ(sim_->HighPinValue() & 0x0E, 0x02);
    prog_->DeselectTarget();
    EXPECT_EQ(sim_->HighPinValue() & 0x0E, 0x06);
    prog_->SetLinkIdle();
    EXPECT_EQ(sim_->HighPinValue() & 0x0E, 0x0E);
    // Reset goes through the low byte: 80 02 33 holds it and 80 32 33 releases it, and the two
    // values differ only in bits 4 and 5.
    prog_->HoldProgrammerReset();
    EXPECT_TRUE(sim_->ControllerInReset());
    EXPECT_TRUE(TraceHasWrite("80 02 33"));
    prog_->ReleaseProgrammerReset();
    EXPECT_FALSE(sim_->ControllerInReset());
    EXPECT_TRUE(TraceHasWrite("80 32 33"));
}

TEST_F(LinkFixture, ClockPulsesRestoreTheDivisor) {
    Make(0, 0xC1);
    prog_->ConnectUsb();
    // Speed 4 maps to divisor 288 in the table.
    prog_->SetClockSpeed(4);
    prog_->PulseClockHigh(0);
    // The pulse is sent at divisor 1 (86 01 00) followed by 81, yet the bridge ends back at 288.
    EXPECT_TRUE(TraceHasWrite("86 01 00 81"));
    EXPECT_EQ(prog_->PortState & 0x21, 0x01);  // pin 5 low, SCK high
    EXPECT_EQ(sim_->ClockDivisor(), 288);
    prog_->PulseClockLow(0);
    EXPECT_EQ(prog_->PortState & 0x21, 0x00);
    EXPECT_EQ(sim_->ClockDivisor(), 288);
}

// Indexes 0 to 7 go through the table; any other index, negative ones included, gets 0x3000.
TEST(ClockSpeed, TableAndSlowestForOtherIndexes) {
    const std::vector<std::int32_t> divisors{2, 23, 64, 128, 288, 352, 512, 544};
    for (std::int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(ClockDivisorForSpeed(i), divisors[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(ClockDivisorForSpeed(9), 0x3000);
    EXPECT_EQ(ClockDivisorForSpeed(-1), 0x3000);
}

TEST(Framing, ExchangeByteSkipsTheBadCommandMarker) {
    QueueBridge bridge;
    VirtualClock clock;
    testing::ScriptedPrompter prompter;
    ProgrammerLink prog(bridge, clock, prompter);
    // Each 0xFA reply is skipped as a bad-command marker, so SendByte returns the third reply.
    // 0xFF is data, not a marker, and the last reply is left for ReceiveByte.
    bridge.replies = {0xFA, 0xFA, 0xFF, 0x21};
    EXPECT_EQ(prog.SendByte('V'), 0xFF);  // 0xFF comes back unchanged
    ASSERT_EQ(bridge.writes.size(), 1u);
    // A byte exchange is one write of opcode 0x31, then the count minus one with the low byte
    // first (00 00 for one byte, 03 00 for four), then the data. ReceiveByte sends 0xFF as filler.
    EXPECT_EQ(bridge.writes[0], (std::vector<std::uint8_t>{0x31, 0x00, 0x00, 'V'}));
    EXPECT_EQ(prog.ReceiveByte(), 0x21);
    EXPECT_EQ(bridge.writes[1], (std::vector<std::uint8_t>{0x31, 0x00, 0x00, 0xFF}));
}

TEST(Framing, AReadThatGetsNothingEndsWithTheTimeoutMessage) {
    QueueBridge bridge;
    VirtualClock clock;
    testing::ScriptedPrompter prompter;
    ProgrammerLink prog(bridge, clock, prompter);
    // After the two markers the queue is empty, so the read gets nothing and throws instead of
    // returning a byte.
    bridge.replies = {0xFA, 0xFA};  // only markers, then silence
    try {
        prog.ReceiveByte();
        FAIL() << "no exception";
    } catch (const ProgrammerError& e) {
        EXPECT_STREQ(e.what(), "Programmer not responding - USB read timed out");
    }
}

TEST(Framing, SpiTransferLeavesItsReplyAtTheStartOfTheBuffer) {
    QueueBridge bridge;
    VirtualClock clock;
    testing::ScriptedPrompter prompter;
    ProgrammerLink prog(bridge, clock, prompter);
    // Select reads the high byte, then the four reply bytes, then deselect reads again.
    bridge.replies = {0x0B, 0x10, 0x20, 0x53, 0x40, 0x0B};
    const std::uint8_t bytes[] = {0xAC, 0x53, 0xFF, 0xFF};
    // writes[0] reads the high byte for select, [1] selects, [2] is the transfer, [3] reads the
    // high byte again and [4] deselects.
    prog.SpiTransfer(bytes, 4);
    EXPECT_EQ(bridge.writes[2],
              (std::vector<std::uint8_t>{0x31, 0x03, 0x00, 0xAC, 0x53, 0xFF, 0xFF}));
    // The four reply bytes land at the start of UsbInBuffer, which is where callers read the
    // transfer's answer.
    const auto& in = prog.Usb().UsbInBuffer;
    EXPECT_EQ(std::vector<std::uint8_t>(in.begin(), in.begin() + 4),
              (std::vector<std::uint8_t>{0x10, 0x20, 0x53, 0x40}));
    // Select: 0x0B with bit 2 cleared and bit 1 set.
    EXPECT_EQ(bridge.writes[1], (std::vector<std::uint8_t>{0x82, 0x0B, 0x0F}));
    EXPECT_EQ(bridge.writes[4], (std::vector<std::uint8_t>{0x82, 0x0F, 0x0F}));
}

// A ProgrammerLink on a QueueBridge that acknowledges everything, for commands whose size alone
// matters.
struct QueuedLink {
    QueueBridge bridge;
    VirtualClock clock;
    testing::ScriptedPrompter prompter;
    ProgrammerLink prog{bridge, clock, prompter};

    // Enough '!' acknowledgements are queued that none of the transfers below runs out of replies.
    QueuedLink() { bridge.replies.assign(140000, '!'); }
    // The longest single write shows how large the one command built for a transfer was.
    std::size_t LongestWrite() const {
        std::size_t longest = 0;
        for (const auto& write : bridge.writes) {
            longest = std::max(longest, write.size());
        }
        return longest;
    }
};

struct SizeCase {
    const char* name;
    std::uint16_t count;
    bool fits;
};

std::string SizeCaseName(const ::testing::TestParamInfo<SizeCase>& param) {
    return param.param.name;
}

// Each transfer is built in the 65,536-byte out buffer behind its framing; a count that does not
// fit is refused before anything is sent.
void ExpectOneCommandOrNothing(const SizeCase& c, std::uint32_t framing,
                               const std::function<void(ProgrammerLink&)>& send) {
    // A fresh link for each call, so writes from an earlier attempt are not counted.
    QueuedLink link;
    if (c.fits) {
        send(link.prog);
        // The count plus the framing; for SpiTransfer the framing is 3 bytes (opcode and length),
        // so 65533 + 3 = 65536 just fills the buffer.
        EXPECT_EQ(link.LongestWrite(), c.count + framing);
    } else {
        EXPECT_THROW(send(link.prog), ProgrammerError);
        // A refused count sends nothing at all, not even a partial command.
        EXPECT_TRUE(link.bridge.writes.empty());
    }
}

class SpiTransferSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SpiTransferSize, FitsOneUsbCommandOrIsRefused) {
    const SizeCase& c = GetParam();
    const std::vector<std::uint8_t> bytes(c.count, 0x5A);
    ExpectOneCommandOrNothing(
        c, 3, [&](ProgrammerLink& prog) { prog.SpiTransfer(bytes.data(), c.count); });
}

// 65533 + 3 = 65536 is the largest that fits; 65534 would need 65537 bytes.
INSTANTIATE_TEST_SUITE_P(Counts, SpiTransferSize,
                         ::testing::Values(SizeCase{"Instruction", 4, true},
                                           SizeCase{"Largest", 65533, true},
                                           SizeCase{"OneMore", 65534, false},
                                           SizeCase{"Maximum", 65535, false}),
                         SizeCaseName);

class PageWriteSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PageWriteSize, FitsOneUsbCommandOrIsRefused) {
    const SizeCase& c = GetParam();
    // The image is larger than any count here, so every page slice stays in range.
    MemoryImage image(140000);
    const SlotWrite slot{image, 0, 1, 0, 0};
    {
        SCOPED_TRACE("WritePage");
        ExpectOneCommandOrNothing(
            c, 9, [&](ProgrammerLink& prog) { prog.WritePage(slot, 0, c.count, 0); });
    }
    {
        SCOPED_TRACE("WritePageInHalves");
        // Both page writers share the same 9-byte framing and therefore the same limit.
        ExpectOneCommandOrNothing(
            c, 9, [&](ProgrammerLink& prog) { prog.WritePageInHalves(slot, 0, c.count, 0); });
    }
}

// With 9 bytes of framing, 65527 + 9 = 65536 is the largest count that fits, and 65528 is refused.
INSTANTIATE_TEST_SUITE_P(Counts, PageWriteSize,
                         ::testing::Values(SizeCase{"LargestProgrammerPage", 1024, true},
                                           SizeCase{"Largest", 65527, true},
                                           SizeCase{"OneMore", 65528, false},
                                           SizeCase{"Maximum", 65535, false}),
                         SizeCaseName);

TEST(UsbErrors, BoxedWithLabelAndTextOnlyWhileReportingIsOn) {
    QueueBridge bridge;
    testing::ScriptedPrompter prompter;
    UsbTransport usb(bridge, prompter);
    // The error box joins the call name and the status text with no separator of its own, and each
    // status text begins with its own space and ends with its own dots.
    bridge.status = FT_DEVICE_NOT_OPENED_FOR_ERASE;
    prompter.Expect(MsgKind::Error, "", "FT_SetBitMode  Device not opened for erase...",
                    MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(usb.SetUsbBitMode(0x3B, 0x02), FT_DEVICE_NOT_OPENED_FOR_ERASE);
    bridge.status = FT_OTHER_ERROR;
    prompter.Expect(MsgKind::Error, "", "FT_Close - Other error ...", MsgButtons::Ok,
                    MsgResult::Ok);
    usb.CloseUsbDevice();
    // An unrecognised status code (42) adds no text, so the box shows only the call name and a
    // trailing space.
    bridge.status = 42;
    prompter.Expect(MsgKind::Error, "", "FT_EE_UARead ", MsgButtons::Ok, MsgResult::Ok);
    usb.ReadEepromUserArea();
    EXPECT_TRUE(prompter.AllShown());

    // With reporting off, the failure is still returned but no box is expected.
    usb.UsbErrorReporting = false;
    bridge.status = FT_IO_ERROR;
    usb.GetUsbQueueStatus();  // no box
    EXPECT_EQ(UsbStatusText(2), " - Device not found...");
}

TEST(UsbErrors, ConnectTurnsReportingOffForGood) {
    QueueBridge bridge;
    VirtualClock clock;
    testing::ScriptedPrompter prompter;
    ProgrammerLink prog(bridge, clock, prompter);
    // Every bridge call fails, so ConnectUsb throws before connecting, and error reporting stays
    // off even though the connection failed.
    bridge.status = FT_IO_ERROR;
    EXPECT_EQ(ConnectError(prog), "No USB devices found!");
    EXPECT_FALSE(prog.Usb().UsbErrorReporting);
}

}  // namespace
}  // namespace velto::linktest
