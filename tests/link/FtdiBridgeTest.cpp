// FtdiBridge's own code over the stand-in for libftdi1: the device list, opening, the set-up
// calls, writes and reads as USB transfers carry them, their time limit and the EEPROM's user
// area.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "link/FtdiBridge.h"
#include "sim/Ft2232Chip.h"
#include "usb/UsbBusDouble.h"

namespace velto::linktest {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::UsbBusDouble;

// Ids handed to PlugForeign; the first listing test shows a kFt4232 chip listed as four channels A
// to D and a kFt232R chip as one entry whose name and serial carry no channel letter.
constexpr std::uint16_t kFt2232 = 0x6010;
constexpr std::uint16_t kFt4232 = 0x6011;
constexpr std::uint16_t kFt232R = 0x6001;

// MPSSE: clock `count` bytes in from the programmer (it answers 0xFF while unpowered by the
// link, which is all these tests need: bytes to read).
Bytes ClockIn(std::uint16_t count) {
    // The MPSSE length field holds the count minus one, low byte first: ClockIn(100) gives n = 99
    // and the command {0x20, 0x63, 0x00}. Callers pass at least 1, since 0 would wrap to 0xFFFF.
    const auto n = static_cast<std::uint16_t>(count - 1);
    return {0x20, static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8)};
}

// Every test starts with one programmer, chip_, on the bus, which lists as "Dual RS232 A"/"ZRMA"
// and "Dual RS232 B"/"ZRMB" before anything a test plugs in itself.
class FtdiBridgeOverUsb : public ::testing::Test {
  protected:
    FtdiBridgeOverUsb() { bus_.PlugProgrammer(chip_); }

    // Opens the programmer's channel A in MPSSE mode.
    void OpenMpsse() {
        ASSERT_EQ(bridge_.OpenBySerialNumber("ZRMA"), FT_OK);
        ASSERT_EQ(bridge_.SetBitMode(0x3B, 0x02), FT_OK);
    }
    // Wraps Write for byte vectors; put is optional and, when given, receives the count Write
    // reported even on failure, so tests can check short and failed writes.
    FtStatus Send(const Bytes& bytes, std::uint32_t* put = nullptr) {
        std::uint32_t written = 0;
        const FtStatus status =
            bridge_.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), written);
        if (put != nullptr) {
            *put = written;
        }
        return status;
    }
    // Reads into a scratch buffer that is thrown away; only the status and the number of bytes
    // delivered matter to the tests that use it.
    std::pair<FtStatus, std::uint32_t> Receive(std::uint32_t count) {
        Bytes buffer(count);
        std::uint32_t got = 0;
        const FtStatus status = bridge_.Read(buffer.data(), count, got);
        return {status, got};
    }
    // Builds the (description, serial) rows in list order. EXPECT rather than ASSERT keeps going
    // after a failed query, so one bad index does not hide the rest of the listing.
    std::vector<std::pair<std::string, std::string>> Listing() {
        std::uint32_t count = 0;
        EXPECT_EQ(bridge_.GetDeviceCount(count), FT_OK);
        std::vector<std::pair<std::string, std::string>> rows;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string description;
            std::string serial;
            EXPECT_EQ(bridge_.GetDescription(i, description), FT_OK);
            EXPECT_EQ(bridge_.GetSerialNumber(i, serial), FT_OK);
            rows.emplace_back(description, serial);
        }
        return rows;
    }

    // chip_ is declared before bus_, so it is built first and destroyed last and outlives the bus
    // it is plugged into. clock_ must come before bridge_ because bridge_ is built with a
    // reference to it.
    sim::Ft2232Chip chip_{sim::MakeState(0, 0xC1)};
    UsbBusDouble bus_;
    VirtualClock clock_;
    FtdiBridge bridge_{clock_};
};

TEST_F(FtdiBridgeOverUsb, ListsEveryChannelAsTheVendorDriverDoesAndKeepsUnreadableChips) {
    // The unreadable FT2232 still takes two list places, one per channel, each with an empty
    // description and serial, after the readable chips in plug order.
    bus_.PlugForeign(kFt4232, "Quad RS232-HS", "FTQ");
    bus_.PlugForeign(kFt232R, "FT232R USB UART", "A1");
    bus_.PlugForeign(kFt2232, "Dual RS232", "LOCKED").readable = false;
    const std::vector<std::pair<std::string, std::string>> expected{{"Dual RS232 A", "ZRMA"},
                                                                    {"Dual RS232 B", "ZRMB"},
                                                                    {"Quad RS232-HS A", "FTQA"},
                                                                    {"Quad RS232-HS B", "FTQB"},
                                                                    {"Quad RS232-HS C", "FTQC"},
                                                                    {"Quad RS232-HS D", "FTQD"},
                                                                    {"FT232R USB UART", "A1"},
                                                                    {"", ""},
                                                                    {"", ""}};
    EXPECT_EQ(Listing(), expected);
    std::string text = "unchanged";
    // Nine rows were listed, so index 9 is one past the end; a failed query must leave the
    // caller's string untouched.
    EXPECT_EQ(bridge_.GetDescription(9, text), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(bridge_.GetSerialNumber(9, text), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(text, "unchanged");
}

TEST_F(FtdiBridgeOverUsb, SeveralProgrammersOnTheBusEachAnswerOnTheirOwnChannel) {
    sim::ChipIdentity second;
    second.serial = "ZRN";
    // A second programmer whose serial differs; it lists after chip_ because it is plugged later.
    sim::Ft2232Chip other(sim::MakeState(3, 0x82), {}, second);
    bus_.PlugProgrammer(other);
    const std::vector<std::pair<std::string, std::string>> expected{{"Dual RS232 A", "ZRMA"},
                                                                    {"Dual RS232 B", "ZRMB"},
                                                                    {"Dual RS232 A", "ZRNA"},
                                                                    {"Dual RS232 B", "ZRNB"}};
    EXPECT_EQ(Listing(), expected);
    ASSERT_EQ(bridge_.OpenBySerialNumber("ZRNA"), FT_OK);
    // Latency, writes and the open state must all land on the second chip only; chip_ is checked
    // below to have seen nothing.
    EXPECT_EQ(bridge_.SetLatencyTimer(3), FT_OK);
    EXPECT_EQ(Send({0x85, 0x85}), FT_OK);
    EXPECT_TRUE(other.IsOpen());
    EXPECT_EQ(other.LatencyTimer(), 3);
    EXPECT_EQ(other.BytesWritten(), 2u);
    EXPECT_FALSE(chip_.IsOpen());
    EXPECT_EQ(chip_.BytesWritten(), 0u);
    EXPECT_EQ(bridge_.Close(), FT_OK);  // before the second chip goes
    EXPECT_FALSE(other.IsOpen());
}

TEST_F(FtdiBridgeOverUsb, AStringQueryWithoutACountListsTheBusFirst) {
    std::string serial;
    // No GetDeviceCount came first, yet the query still answers, so the bridge must read the bus
    // on its own when no listing exists.
    EXPECT_EQ(bridge_.GetSerialNumber(1, serial), FT_OK);
    EXPECT_EQ(serial, "ZRMB");
}

struct ListingFault {
    const char* name;
    void (*inject)(testing::UsbFaults&);
    FtStatus status;
};

class ListingFaults : public FtdiBridgeOverUsb,
                      public ::testing::WithParamInterface<ListingFault> {};

TEST_P(ListingFaults, LeaveAnEmptyListWithTheirStatus) {
    GetParam().inject(bus_.Faults());
    // count starts at 99 so the test proves the bridge writes 0 on failure rather than leaving it
    // alone.
    std::uint32_t count = 99;
    EXPECT_EQ(bridge_.GetDeviceCount(count), GetParam().status);
    EXPECT_EQ(count, 0u);
    // With an empty list, opening by a serial that exists on the bus still fails.
    EXPECT_EQ(bridge_.OpenBySerialNumber("ZRMA"), FT_DEVICE_NOT_FOUND);
}

// A library that cannot start and an unreadable descriptor both report FT_OK with no devices; only
// a failed bus scan returns an error status.
INSTANTIATE_TEST_SUITE_P(
    Faults, ListingFaults,
    ::testing::Values(ListingFault{"LibraryCannotStart",
                                   [](testing::UsbFaults& f) { f.contextsLeft = 0; }, FT_OK},
                      ListingFault{"BusCannotBeScanned",
                                   [](testing::UsbFaults& f) { f.findAllFails = true; },
                                   FT_OTHER_ERROR},
                      ListingFault{"DescriptorUnreadable",
                                   [](testing::UsbFaults& f) { f.descriptorFails = true; }, FT_OK}),
    [](const ::testing::TestParamInfo<ListingFault>& param) { return param.param.name; });

TEST_F(FtdiBridgeOverUsb, OpensTheChannelItsSerialNamesWithShortTransferTimeouts) {
    bus_.PlugForeign(kFt4232, "Quad RS232-HS", "FTQ");
    struct Case {
        const char* serial;
        FtStatus status;
        // chip indexes bus_.Chips() to check which physical device the opening reached.
        int channel;  // of the opening, -1 = none
        std::size_t chip;
    };
    const Case cases[] = {
        {"ZRMA", FT_OK, 0, 0},
        {"ZRMB", FT_OK, 1, 0},
        {"FTQC", FT_OK, 2, 1},
        {"FTQD", FT_OK, 3, 1},
        {"ZRM", FT_DEVICE_NOT_FOUND, -1, 0},
        {"", FT_DEVICE_NOT_FOUND, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        const std::size_t before = bus_.openings.size();
        EXPECT_EQ(bridge_.OpenBySerialNumber(c.serial), c.status);
        if (c.channel < 0) {
            EXPECT_EQ(bus_.openings.size(), before);
            continue;
        }
        ASSERT_EQ(bus_.openings.size(), before + 1);
        EXPECT_EQ(bus_.openings.back().channel, c.channel);
        EXPECT_EQ(bus_.openings.back().address, bus_.Chips()[c.chip].address);
        // One write and one read go through before the timeouts are checked, so the 250 ms read
        // and 2000 ms write limits are the ones actually applied to transfers.
        EXPECT_EQ(Send({0x85}), FT_OK);
        EXPECT_EQ(Receive(1).first, FT_OK);
        EXPECT_EQ(bus_.openings.back().readTimeoutMs, 250);
        EXPECT_EQ(bus_.openings.back().writeTimeoutMs, 2000);
        // The test expects chip_ to report open only for ZRMA, even though ZRMB is a channel of
        // the same chip.
        EXPECT_EQ(chip_.IsOpen(), c.serial == std::string("ZRMA"));
        EXPECT_EQ(bridge_.Close(), FT_OK);
        EXPECT_EQ(bus_.openHandles, 0);
    }
    EXPECT_FALSE(chip_.IsOpen());
    // After the last Close nothing is open, so a second Close has no handle to release.
    EXPECT_EQ(bridge_.Close(), FT_INVALID_HANDLE);
}

TEST_F(FtdiBridgeOverUsb, OpeningAgainClosesTheOpenChannelFirst) {
    ASSERT_EQ(bridge_.OpenBySerialNumber("ZRMA"), FT_OK);
    ASSERT_EQ(bridge_.OpenBySerialNumber("ZRMA"), FT_OK);
    // The second open must release the first handle before taking a new one, leaving exactly one
    // on the bus.
    EXPECT_EQ(bus_.openHandles, 1);
    EXPECT_TRUE(chip_.IsOpen());
}

struct OpenFault {
    const char* name;
    void (*inject)(FtdiBridgeOverUsb*, UsbBusDouble&);
    FtStatus status;
};

class OpenFaults : public FtdiBridgeOverUsb, public ::testing::WithParamInterface<OpenFault> {};

TEST_P(OpenFaults, LeaveNothingOpen) {
    std::uint32_t count = 0;
    // The list is read before the fault is injected, so each fault strikes the open and not the
    // listing.
    ASSERT_EQ(bridge_.GetDeviceCount(count), FT_OK);
    GetParam().inject(this, bus_);
    EXPECT_EQ(bridge_.OpenBySerialNumber("ZRMA"), GetParam().status);
    EXPECT_EQ(bus_.openHandles, 0);
    // A failed open must leave the bridge with no handle, so later calls fail as if nothing had
    // ever been opened.
    EXPECT_EQ(Send({0x85}), FT_INVALID_HANDLE);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OpenFaults,
    ::testing::Values(
        OpenFault{
            "GoneAfterListing",
            [](FtdiBridgeOverUsb*, UsbBusDouble& bus) { bus.Chips()[0].vanishesBeforeOpen = true; },
            FT_DEVICE_NOT_FOUND},
        OpenFault{"LibraryCannotStartAfterListing",
                  [](FtdiBridgeOverUsb*, UsbBusDouble& bus) { bus.Faults().contextsLeft = 1; },
                  FT_DEVICE_NOT_FOUND},
        OpenFault{"LibraryCannotStart",
                  [](FtdiBridgeOverUsb*, UsbBusDouble& bus) { bus.Faults().contextsLeft = 0; },
                  FT_DEVICE_NOT_FOUND},
        OpenFault{
            "ChannelRefused",
            [](FtdiBridgeOverUsb*, UsbBusDouble& bus) { bus.Faults().setInterfaceFails = true; },
            FT_INVALID_PARAMETER},
        OpenFault{"HeldByAnotherProgram",
                  [](FtdiBridgeOverUsb*, UsbBusDouble& bus) { bus.Chips()[0].far->Open(0); },
                  FT_DEVICE_NOT_OPENED}),
    [](const ::testing::TestParamInfo<OpenFault>& param) { return param.param.name; });

TEST_F(FtdiBridgeOverUsb, LatencyAndBitModeReachTheChip) {
    ASSERT_EQ(bridge_.OpenBySerialNumber("ZRMA"), FT_OK);
    // 16 is the latency the chip holds right after opening, before any SetLatencyTimer.
    EXPECT_EQ(chip_.LatencyTimer(), 16);
    EXPECT_EQ(bridge_.SetLatencyTimer(1), FT_OK);
    EXPECT_EQ(chip_.LatencyTimer(), 1);
    // Mode 0x00 then 0x02: the chip keeps only the latest mode and mask.
    EXPECT_EQ(bridge_.SetBitMode(0x3B, 0x00), FT_OK);
    EXPECT_EQ(bridge_.SetBitMode(0x3B, 0x02), FT_OK);
    EXPECT_EQ(chip_.BitModeMask(), 0x3B);
    EXPECT_EQ(chip_.BitMode(), 0x02);
    // A latency the chip cannot take, and a chip that refuses: driver errors, values kept.
    EXPECT_EQ(bridge_.SetLatencyTimer(0), FT_IO_ERROR);
    bus_.Faults().latencyFails = true;
    bus_.Faults().bitModeFails = true;
    EXPECT_EQ(bridge_.SetLatencyTimer(16), FT_IO_ERROR);
    EXPECT_EQ(bridge_.SetBitMode(0x3B, 0x00), FT_IO_ERROR);
    // Refused settings leave the chip with the values set before the faults.
    EXPECT_EQ(chip_.LatencyTimer(), 1);
    EXPECT_EQ(chip_.BitMode(), 0x02);
}

TEST_F(FtdiBridgeOverUsb, EveryCallNeedsAnOpenDevice) {
    std::uint8_t byte = 0;
    // Each count starts at 7 to show that a call without an open device zeroes its output count
    // rather than leaving it unchanged.
    std::uint32_t n = 7;
    EXPECT_EQ(bridge_.Read(&byte, 1, n), FT_INVALID_HANDLE);
    EXPECT_EQ(n, 0u);
    n = 7;
    EXPECT_EQ(bridge_.Write(&byte, 1, n), FT_INVALID_HANDLE);
    EXPECT_EQ(n, 0u);
    n = 7;
    EXPECT_EQ(bridge_.GetQueueStatus(n), FT_INVALID_HANDLE);
    EXPECT_EQ(n, 0u);
    n = 7;
    EXPECT_EQ(bridge_.ReadEepromUserArea(&byte, 1, n), FT_INVALID_HANDLE);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(bridge_.SetLatencyTimer(1), FT_INVALID_HANDLE);
    EXPECT_EQ(bridge_.SetBitMode(0x3B, 0x02), FT_INVALID_HANDLE);
    EXPECT_EQ(bridge_.Close(), FT_INVALID_HANDLE);
}

TEST_F(FtdiBridgeOverUsb, ALongWriteArrivesWholeInTheLibrarysChunks) {
    ASSERT_EQ(bridge_.OpenBySerialNumber("ZRMA"), FT_OK);
    Bytes block(10000);
    std::iota(block.begin(), block.end(), std::uint8_t{0});
    std::uint32_t put = 0;
    EXPECT_EQ(Send(block, &put), FT_OK);
    EXPECT_EQ(put, 10000u);
    EXPECT_EQ(chip_.BytesWritten(), 10000u);
    // 10000 bytes go out as two transfers of 4096 and a last one of 10000 - 8192 = 1808, and the
    // whole block still counts as written.
    EXPECT_EQ(bus_.writeTransfers, (std::vector<std::uint32_t>{4096, 4096, 1808}));
}

TEST_F(FtdiBridgeOverUsb, AShortWriteSaysSo) {
    ASSERT_EQ(bridge_.OpenBySerialNumber("ZRMA"), FT_OK);
    bus_.Faults().writeShortBy = 2;
    std::uint32_t put = 0;
    // Two of five bytes are dropped, so the reported count is 3 and the status says the write
    // failed.
    EXPECT_EQ(Send({1, 2, 3, 4, 5}, &put), FT_FAILED_TO_WRITE_DEVICE);
    EXPECT_EQ(put, 3u);
}

TEST_F(FtdiBridgeOverUsb, AReadCollectsBytesThatArriveInPiecesAndCountsTheRest) {
    OpenMpsse();
    ASSERT_EQ(Send(ClockIn(100)), FT_OK);
    bus_.Faults().readPiece = 7;
    bus_.Faults().emptyReadsFirst = 3;
    const auto [status, got] = Receive(60);
    EXPECT_EQ(status, FT_OK);
    // Of the 100 bytes clocked in, eight full pieces give 56 and the ninth supplies the last 4 of
    // the 60 asked for.
    EXPECT_EQ(got, 60u);
    // Nine pieces, each after three empty polls of a millisecond: far below the idle limit.
    EXPECT_EQ(clock_.NowMs(), 27u);
    std::uint32_t queued = 0;
    EXPECT_EQ(bridge_.GetQueueStatus(queued), FT_OK);
    // 100 clocked in minus 60 read leaves 40 still waiting on the host.
    EXPECT_EQ(queued, 40u);
}

TEST_F(FtdiBridgeOverUsb, AReadGivesUpTwoSecondsAfterTheLastByte) {
    OpenMpsse();
    struct Case {
        const char* name;
        std::uint16_t available;
        std::uint32_t asked;
        std::uint32_t piece;
    };
    // Each case runs on the same open channel, one after another; NothingComes clocks in nothing,
    // so the read can only time out.
    const Case cases[] = {
        {"NothingComes", 0, 1, testing::kAlways},
        {"PartComes", 5, 10, testing::kAlways},
        {"PartComesInPieces", 5, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus_.Faults().readPiece = c.piece;
        if (c.available > 0) {
            ASSERT_EQ(Send(ClockIn(c.available)), FT_OK);
        }
        const std::uint64_t start = clock_.NowMs();
        const auto [status, got] = Receive(c.asked);
        // Running out of time is not an error: the read returns FT_OK with whatever arrived, here
        // fewer bytes than asked.
        EXPECT_EQ(status, FT_OK);
        EXPECT_EQ(got, c.available);
        // The virtual clock only moves while the bridge waits on empty polls, so the time measured
        // from start equals the idle limit exactly, counted from the last byte received.
        EXPECT_EQ(clock_.NowMs() - start, FtdiBridge::kReadIdleTimeoutMs);
    }
}

TEST_F(FtdiBridgeOverUsb, BytesThatNeverReachTheHostTimeOut) {
    OpenMpsse();
    ASSERT_EQ(Send(ClockIn(4)), FT_OK);
    // The programmer clocks the four bytes in, but none ever reaches the host, so the read sees
    // only empty polls.
    bus_.Faults().bytesLost = true;
    const auto [status, got] = Receive(4);
    EXPECT_EQ(status, FT_OK);
    EXPECT_EQ(got, 0u);
    // The clock starts at 0 in each fixture, so the total time is the idle limit alone.
    EXPECT_EQ(clock_.NowMs(), FtdiBridge::kReadIdleTimeoutMs);
}

TEST_F(FtdiBridgeOverUsb, ALibusbErrorInTheMiddleOfAReadIsAnIoError) {
    OpenMpsse();
    ASSERT_EQ(Send(ClockIn(10)), FT_OK);
    bus_.Faults().readPiece = 4;
    bus_.Faults().readsBeforeError = 2;
    const auto [status, got] = Receive(10);
    EXPECT_EQ(status, FT_IO_ERROR);
    // Two pieces of 4 arrive before the error; those 8 bytes stay counted even though the status
    // is FT_IO_ERROR.
    EXPECT_EQ(got, 8u);
}

TEST_F(FtdiBridgeOverUsb, ThePulledCableFailsTheTransferAndTheChipLeavesTheList) {
    OpenMpsse();
    // The threshold is set relative to bytes already written, so the cable is pulled 5000 bytes
    // into the 6000-byte block below.
    chip_.Faults().unplugAfterBytes = chip_.BytesWritten() + 5000;
    Bytes block(6000, 0x85);  // loopback off, 6000 times
    std::uint32_t put = 99;
    EXPECT_EQ(Send(block, &put), FT_IO_ERROR);
    // put starts at 99; after the pull the bridge reports 0 written, even though the chip took
    // bytes before the cable went.
    EXPECT_EQ(put, 0u);
    EXPECT_TRUE(chip_.Unplugged());
    EXPECT_EQ(Receive(1).first, FT_IO_ERROR);
    std::uint8_t area[64];
    std::uint32_t got = 0;
    EXPECT_EQ(bridge_.ReadEepromUserArea(area, 64, got), FT_EEPROM_READ_FAILED);
    EXPECT_EQ(bridge_.SetLatencyTimer(1), FT_IO_ERROR);
    EXPECT_EQ(bridge_.SetBitMode(0x3B, 0x02), FT_IO_ERROR);
    // Close still succeeds on a device that is gone, and a fresh listing then finds nothing.
    EXPECT_EQ(bridge_.Close(), FT_OK);
    std::uint32_t count = 9;
    EXPECT_EQ(bridge_.GetDeviceCount(count), FT_OK);
    EXPECT_EQ(count, 0u);
}

// One EEPROM layout and its strings, with the user-area bytes a read of asked bytes should hand
// out.
struct EepromCase {
    const char* name;
    sim::EepromKind eeprom;
    const char* product;
    const char* serial;
    std::uint32_t asked;
    std::uint32_t expected;  // bytes of the user area handed out
};

class EepromUserArea : public ::testing::TestWithParam<EepromCase> {};

TEST_P(EepromUserArea, IsWhatFollowsTheLastStringUpToTheChecksum) {
    const EepromCase& c = GetParam();
    sim::ChipIdentity identity;
    identity.eeprom = c.eeprom;
    identity.product = c.product;
    identity.serial = c.serial;
    // Each case builds its own chip, bus, clock and bridge, because the chip's identity has to be
    // fixed when it is constructed.
    sim::Ft2232Chip chip(sim::MakeState(0, 0xC1), {}, identity);
    UsbBusDouble bus;
    bus.PlugProgrammer(chip);
    VirtualClock clock;
    FtdiBridge bridge(clock);
    ASSERT_EQ(bridge.OpenBySerialNumber(std::string(c.serial) + "A"), FT_OK);
    // 0xEE fills the buffer so bytes the bridge never wrote are easy to tell apart; only the first
    // got bytes are compared.
    Bytes area(c.asked, 0xEE);
    std::uint32_t got = 0;
    ASSERT_EQ(bridge.ReadEepromUserArea(area.data(), c.asked, got), FT_OK);
    EXPECT_EQ(got, c.expected);
    const Bytes expected = chip.UserArea();
    EXPECT_EQ(Bytes(area.begin(), area.begin() + got),
              Bytes(expected.begin(), expected.begin() + got));
    // The check on the first nine bytes runs only when the read handed out that many.
    if (got >= 9) {
        EXPECT_EQ(std::string(area.begin(), area.begin() + 9), "(C)Velto1");
    }
}

// The strings of "FTDI", "Dual RS232" and "ZRM" take 40 bytes from 0x18 of a 93C46: 62 bytes
// remain before the checksum. A 93C56 keeps its strings from 0x9A.
INSTANTIATE_TEST_SUITE_P(
    Sizes, EepromUserArea,
    ::testing::Values(EepromCase{"C46AllOfIt", sim::EepromKind::C46, "Dual RS232", "ZRM", 64, 62},
                      EepromCase{"C46AskedLess", sim::EepromKind::C46, "Dual RS232", "ZRM", 16, 16},
                      EepromCase{"C56", sim::EepromKind::C56, "Dual RS232", "ZRM", 64, 60},
                      EepromCase{"C46LongStrings", sim::EepromKind::C46,
                                 "Dual RS232 Programming Bridge", "ZRM0000000001", 64, 4},
                      EepromCase{"C46NoRoom", sim::EepromKind::C46, "Dual RS232 Programming Bridge",
                                 "ZRM000000000012", 64, 0}),
    [](const ::testing::TestParamInfo<EepromCase>& param) { return param.param.name; });

TEST_F(FtdiBridgeOverUsb, AnEepromThatCannotBeReadOrIsBlankIsReported) {
    ASSERT_EQ(bridge_.OpenBySerialNumber("ZRMA"), FT_OK);
    const std::pair<void (*)(testing::UsbFaults&), FtStatus> cases[] = {
        {[](testing::UsbFaults& f) { f.eepromBlank = true; }, FT_EEPROM_NOT_PROGRAMMED},
        {[](testing::UsbFaults& f) { f.eepromImageMissing = true; }, FT_EEPROM_READ_FAILED},
        {[](testing::UsbFaults& f) { f.eepromReadFails = true; }, FT_EEPROM_READ_FAILED},
    };
    for (const auto& [inject, status] : cases) {
        SCOPED_TRACE(status);
        // Faults are cleared before each case so that only one fault is active at a time.
        bus_.Faults() = {};
        inject(bus_.Faults());
        std::uint8_t area[64];
        // got starts at 5 to show that every failure resets it to 0.
        std::uint32_t got = 5;
        EXPECT_EQ(bridge_.ReadEepromUserArea(area, 64, got), status);
        EXPECT_EQ(got, 0u);
    }
}

TEST_F(FtdiBridgeOverUsb, AForeignChipHasAnEmptyUserArea) {
    bus_.PlugForeign(kFt232R, "FT232R USB UART", "A1");
    ASSERT_EQ(bridge_.OpenBySerialNumber("A1"), FT_OK);
    Bytes area(64, 0xEE);
    std::uint32_t got = 0;
    ASSERT_EQ(bridge_.ReadEepromUserArea(area.data(), 64, got), FT_OK);
    // A foreign chip's user area reads as FT_OK with a non-zero length of all-zero bytes,
    // replacing the 0xEE fill.
    ASSERT_GT(got, 0u);
    EXPECT_EQ(Bytes(area.begin(), area.begin() + got), Bytes(got, 0x00));
}

// Programmers that carry the same serial number are told apart by where they are plugged in,
// and the one meant by its place in the list is the one opened.
TEST_F(FtdiBridgeOverUsb, TellsTwinsApartByLocationAndOpensTheOneListed) {
    // Built with the default identity, the twin carries the same serial as chip_, so only its
    // location tells the two apart.
    sim::Ft2232Chip twin{sim::MakeState(2, 0xC1)};
    bus_.Chips().front().ports = {4, 2};
    bus_.PlugProgrammer(twin).ports = {3};
    std::uint32_t count = 0;
    ASSERT_EQ(bridge_.GetDeviceCount(count), FT_OK);
    ASSERT_EQ(count, 4u);
    // The location strings come from the port paths set above: {4, 2} becomes "1-4.2" and {3}
    // becomes "1-3". Both channels of a chip share one location.
    const std::vector<std::string> expected{"1-4.2", "1-4.2", "1-3", "1-3"};
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string location;
        EXPECT_EQ(bridge_.GetLocation(i, location), FT_OK);
        EXPECT_EQ(location, expected[i]) << i;
    }
    std::string past;
    EXPECT_EQ(bridge_.GetLocation(count, past), FT_DEVICE_NOT_FOUND);

    // List place 2 is the twin's channel A, because the twin was plugged after chip_.
    ASSERT_EQ(bridge_.OpenByIndex(2), FT_OK);
    EXPECT_TRUE(twin.IsOpen());
    EXPECT_FALSE(chip_.IsOpen());
    EXPECT_EQ(bridge_.OpenByIndex(count), FT_DEVICE_NOT_FOUND);
    // The failed open past the end of the list still closes the twin first, so nothing stays open.
    EXPECT_FALSE(twin.IsOpen());
}

// Opening by list place before the list was read reads it first, rather than failing.
TEST_F(FtdiBridgeOverUsb, OpensByListPlaceWithoutAnEarlierListing) {
    // Place 0 is chip_'s channel A, since chip_ is the only device on the bus.
    ASSERT_EQ(bridge_.OpenByIndex(0), FT_OK);
    EXPECT_TRUE(chip_.IsOpen());
}

}  // namespace
}  // namespace velto::linktest
