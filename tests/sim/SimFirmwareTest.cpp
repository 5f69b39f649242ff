// The simulated programmer's firmware: its one-letter commands on the DataFlash, driven by the
// bytes the PC clocks.
#include <gtest/gtest.h>

#include "SimWire.h"

namespace velto::sim {
namespace {

using testing::Address3;
using testing::Bytes;
using testing::Wire;

// Clocks in count reply bytes one at a time, in order.
Bytes Replies(Wire& wire, std::size_t count) {
    Bytes replies;
    for (std::size_t i = 0; i < count; ++i) {
        replies.push_back(wire.Receive());
    }
    return replies;
}

// 'R': command byte, a write-only block with address and count, then one clock-in per byte;
// the status byte follows. Returns the data and the status.
std::pair<Bytes, std::uint8_t> ReadPage(Wire& wire, std::uint32_t address, std::uint16_t count) {
    // The command letter is exchanged alone, before the header block.
    wire.Exchange('R');
    // The 0x11 block's length field, 0x0004, is one less than the five bytes that follow: three of
    // address and two of count, low byte first.
    Bytes header{0x11, 0x04, 0x00};
    const Bytes a = Address3(address);
    header.insert(header.end(), a.begin(), a.end());
    header.push_back(static_cast<std::uint8_t>(count));
    header.push_back(static_cast<std::uint8_t>(count >> 8));
    wire.Send(header);
    Bytes clocks;
    // Each 0x20 0x00 0x00 clocks in a single byte, so a 264-byte page needs 792 clock bytes.
    for (std::uint16_t i = 0; i < count; ++i) {
        clocks.insert(clocks.end(), {0x20, 0x00, 0x00});
    }
    wire.Send(clocks);
    // Take may return fewer than count if the firmware stops answering.
    Bytes data = wire.Take(count);
    // One more clock-in fetches the status. An empty result maps to 0, so callers see a value
    // other than '!'.
    wire.Send({0x20, 0x00, 0x00});
    const Bytes status = wire.Take(1);
    return {data, status.empty() ? std::uint8_t{0} : status[0]};
}

// 'W' with address and count in one block with the data; a second block for the second half
// when `secondHalf` is given. Returns the two reply bytes after the data.
Bytes WritePage(Wire& wire, std::uint32_t address, const Bytes& data,
                const Bytes& secondHalf = {}) {
    // The count field carries only the first block's length, even when a second half follows.
    const auto count = static_cast<std::uint16_t>(data.size());
    Bytes block{'W'};
    const Bytes a = Address3(address);
    block.insert(block.end(), a.begin(), a.end());
    block.push_back(static_cast<std::uint8_t>(count));
    block.push_back(static_cast<std::uint8_t>(count >> 8));
    block.insert(block.end(), data.begin(), data.end());
    wire.Transfer(block);
    if (!secondHalf.empty()) {
        wire.Transfer(secondHalf);
    }
    // The tests read bit 0x40 of the first reply as the failure flag.
    return Replies(wire, 2);
}

// Bytes run seed + 7i modulo 256. Seed 3 gives 3, 10, 17 and so on. Because 7 is odd, the sequence
// repeats only after 256 bytes.
Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return bytes;
}

// A page's address is P shifted by pageShift, while its bytes sit at P times pageSize in the
// flash. For type 0, page 5 has address 0xA00 but starts at byte 1320.
struct TypeCase {
    int type;
    std::uint8_t manufacturer;
    std::uint8_t device;
    std::uint32_t pageSize;
    unsigned pageShift;
};

class SimFirmwareTypes : public ::testing::TestWithParam<TypeCase> {};

// 'D' itself reads back 0xFF. Four replies follow, and the fourth is not checked.
TEST_P(SimFirmwareTypes, IdentifyAnswersTheDataFlashIdentity) {
    SimBridge bridge(MakeState(GetParam().type, 0xC1));
    Wire wire(bridge);
    wire.StartFirmware();
    EXPECT_EQ(wire.Exchange('D'), 0xFF);  // nothing to say while the command goes in
    const Bytes reply = Replies(wire, 4);
    EXPECT_EQ(reply[0], '*');
    EXPECT_EQ(reply[1], GetParam().manufacturer);
    EXPECT_EQ(reply[2], GetParam().device);
}

TEST_P(SimFirmwareTypes, PageWrittenIsReadBackAtItsAddress) {
    SimBridge bridge(MakeState(GetParam().type, 0xC1));
    Wire wire(bridge);
    wire.StartFirmware();
    const std::uint32_t page = 5;
    const std::uint32_t address = page << GetParam().pageShift;
    const Bytes data = Pattern(GetParam().pageSize, 3);
    Bytes replies;
    // Type 2 is written in two blocks of pageSize / 2 = 256 bytes each.
    if (GetParam().type == 2) {
        const std::size_t half = data.size() / 2;
        replies = WritePage(wire, address, Bytes(data.begin(), data.begin() + half),
                            Bytes(data.begin() + half, data.end()));
    } else {
        replies = WritePage(wire, address, data);
    }
    EXPECT_EQ(replies[0] & 0x40, 0);
    const auto [read, status] = ReadPage(wire, address, static_cast<std::uint16_t>(data.size()));
    EXPECT_EQ(read, data);
    EXPECT_EQ(status, '!');
    // The bytes just outside the page stay 0xFF, which shows the write did not spill past its
    // page. This relies on the fresh state holding 0xFF there.
    const std::uint32_t at = page * GetParam().pageSize;
    EXPECT_TRUE(std::equal(data.begin(), data.end(), bridge.State().dataFlash.begin() + at));
    EXPECT_EQ(bridge.State().dataFlash[at - 1], 0xFF);
    EXPECT_EQ(bridge.State().dataFlash[at + data.size()], 0xFF);
}

// The first 17 pages are zeroed, then page 8 is erased. Pages 8 to 15 must become 0xFF, while the
// last byte of page 7 and the first byte of page 16 stay 0x00.
TEST_P(SimFirmwareTypes, EraseClearsTheBlockOfEightPagesAndAcknowledges) {
    SimBridge bridge(MakeState(GetParam().type, 0xC1));
    std::vector<std::uint8_t>& flash = bridge.State().dataFlash;
    std::fill(flash.begin(), flash.begin() + 17 * GetParam().pageSize, std::uint8_t{0x00});
    Wire wire(bridge);
    wire.StartFirmware();
    Bytes command{'E'};
    const Bytes a = Address3(8u << GetParam().pageShift);
    command.insert(command.end(), a.begin(), a.end());
    command.push_back('P');
    // The erase command ('E', three address bytes, 'P') is clocked one exchange per byte, and then
    // '!' is expected.
    for (std::uint8_t b : command) {
        wire.Exchange(b);
    }
    EXPECT_EQ(wire.Receive(), '!');
    const std::uint32_t page = GetParam().pageSize;
    EXPECT_EQ(flash[8 * page - 1], 0x00);
    EXPECT_TRUE(std::all_of(flash.begin() + 8 * page, flash.begin() + 16 * page,
                            [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(flash[16 * page], 0x00);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, SimFirmwareTypes,
                         ::testing::Values(TypeCase{0, 0x1F, 0x23, 264, 9},
                                           TypeCase{1, 0xFF, 0xFF, 264, 9},
                                           TypeCase{2, 0x1F, 0x26, 512, 9},
                                           TypeCase{3, 0x1F, 0x28, 1024, 10}),
                         [](const ::testing::TestParamInfo<TypeCase>& param) {
                             return "Type" + std::to_string(param.param.type);
                         });

// 'V' answers '*', the firmware version and the hardware version. 'S' 00 answers a status byte and
// a second byte that is not checked. 'n' sets the tag, which 'N' returns in bytes 1-2. 'C' answers
// '*'.
TEST(SimFirmware, VersionStatusAndTag) {
    SimState state = MakeState(2, 0x42);
    state.hardwareVersion = 0x03;
    SimBridge bridge(std::move(state));
    Wire wire(bridge);
    wire.StartFirmware();
    wire.Exchange('V');
    EXPECT_EQ(Replies(wire, 3), (Bytes{'*', 0x42, 0x03}));
    wire.Exchange('S');
    wire.Exchange(0x00);
    EXPECT_EQ(wire.Receive() & 0x01, 0x01);  // power-of-two pages
    wire.Receive();
    for (std::uint8_t b : {std::uint8_t{'n'}, std::uint8_t{0x12}, std::uint8_t{0x34}}) {
        wire.Exchange(b);
    }
    wire.Receive();
    wire.Exchange('N');
    const Bytes tag = Replies(wire, 4);
    EXPECT_EQ(tag[1], 0x12);
    EXPECT_EQ(tag[2], 0x34);
    wire.Exchange('C');
    EXPECT_EQ(wire.Receive(), '*');
}

// 'B' sets binaryPageMode at once, but the status bit still reads 0 until PowerCycle.
TEST(SimFirmware, BinaryModeIsKeptAndUsedFromTheNextPowerUp) {
    SimState state = MakeState(2, 0xC1);
    state.binaryPageMode = false;
    SimBridge bridge(std::move(state));
    Wire wire(bridge);
    wire.StartFirmware();
    const auto status = [&] {
        wire.Exchange('S');
        wire.Exchange(0x00);
        const std::uint8_t s = wire.Receive();
        wire.Receive();
        return s & 0x01;
    };
    EXPECT_EQ(status(), 0);
    wire.Exchange('B');
    EXPECT_EQ(wire.Receive(), '!');
    EXPECT_EQ(status(), 0);
    EXPECT_TRUE(bridge.State().binaryPageMode);
    bridge.PowerCycle();
    EXPECT_EQ(status(), 1);
}

// After Close and a new firmware start the tag is still 0xABCD, and after PowerCycle it is 0.
TEST(SimFirmware, TheTagSurvivesResetButNotPowerLoss) {
    SimBridge bridge(MakeState(3, 0x82));
    Wire wire(bridge);
    wire.StartFirmware();
    for (std::uint8_t b : {std::uint8_t{'n'}, std::uint8_t{0xAB}, std::uint8_t{0xCD}}) {
        wire.Exchange(b);
    }
    wire.Receive();
    bridge.Close();
    wire.StartFirmware();
    EXPECT_EQ(bridge.ProgrammerTag(), 0xABCD);
    bridge.PowerCycle();
    EXPECT_EQ(bridge.ProgrammerTag(), 0);
}

// The first 'D' answers '?' and the second answers garbage. Its three remaining replies are
// drained so that the third 'D' starts clean and gets '*'.
TEST(SimFirmwareFaults, IdentifyAnswersQuestionMarkThenGarbageThenNormally) {
    SimFaults faults;
    faults.identifyQuestionMarks = 1;
    faults.identifyGarbage = 1;
    SimBridge bridge(MakeState(0, 0xC1), faults);
    Wire wire(bridge);
    wire.StartFirmware();
    wire.Exchange('D');
    EXPECT_EQ(wire.Receive(), '?');
    wire.Exchange('D');
    const std::uint8_t garbage = wire.Receive();
    EXPECT_NE(garbage, '*');
    EXPECT_NE(garbage, '?');
    Replies(wire, 3);
    wire.Exchange('D');
    EXPECT_EQ(wire.Receive(), '*');
}

// After one good read, the second still delivers all 128 data bytes but no '!'.
TEST(SimFirmwareFaults, PageReadEndsWithoutAcknowledgementAfterTheGoodOnes) {
    SimFaults faults;
    faults.pageReadAckMissingAfter = 1;
    SimBridge bridge(MakeState(3, 0x82), faults);
    Wire wire(bridge);
    wire.StartFirmware();
    EXPECT_EQ(ReadPage(wire, 0, 128).second, '!');
    const auto [data, status] = ReadPage(wire, 0, 128);
    EXPECT_EQ(data.size(), 128u);
    EXPECT_NE(status, '!');
}

TEST(SimFirmwareFaults, EraseAcknowledgementMissing) {
    SimFaults faults;
    // A limit of 0 removes the acknowledgement even from the first erase.
    faults.eraseAckMissingAfter = 0;
    SimBridge bridge(MakeState(0, 0xC1), faults);
    Wire wire(bridge);
    wire.StartFirmware();
    for (std::uint8_t b : Bytes{'E', 0, 0, 0, 'P'}) {
        wire.Exchange(b);
    }
    EXPECT_NE(wire.Receive(), '!');
}

// The first two-block write succeeds. The second, at page 1 (address 1 << 9), reports bit 6.
TEST(SimFirmwareFaults, HalfPageWriteReportsBit6) {
    SimFaults faults;
    faults.writeFailsAfter = 1;
    SimBridge bridge(MakeState(2, 0xC1), faults);
    Wire wire(bridge);
    wire.StartFirmware();
    const Bytes half(256, 0x11);
    EXPECT_EQ(WritePage(wire, 0, half, half)[0] & 0x40, 0);
    EXPECT_EQ(WritePage(wire, 1 << 9, half, half)[0] & 0x40, 0x40);
}

// Page faults by page number (type 0: 264-byte pages, page P at address P << 9).
TEST(SimFirmwareFaults, PageFaultsHitOnlyTheirPage) {
    struct Case {
        const char* name;
        void (*set)(SimFaults&);
        bool reportsFailure;
        bool storesWrong;
    };
    // failWritePage both reports the failure and stores a wrong byte, while storeWrongPage stores
    // the wrong byte silently.
    const Case cases[] = {
        {"fail-write-page", [](SimFaults& f) { f.failWritePage = 2; }, true, true},
        {"store-wrong-page", [](SimFaults& f) { f.storeWrongPage = 2; }, false, true},
    };
    for (const Case& c : cases) {
        SimFaults faults;
        c.set(faults);
        SimBridge bridge(MakeState(0, 0xC1), faults);
        Wire wire(bridge);
        wire.StartFirmware();
        const Bytes data(264, 0x5A);
        for (std::uint32_t page = 1; page <= 3; ++page) {
            // Only page 2 is faulted, and pages 1 and 3 must come through untouched.
            const bool hit = page == 2;
            EXPECT_EQ((WritePage(wire, page << 9, data)[0] & 0x40) != 0, hit && c.reportsFailure)
                << c.name << " page " << page;
            // Page 2 starts at byte 528. Only its first byte turns into 0xA5, and the second byte
            // stays 0x5A.
            const std::uint8_t first = bridge.State().dataFlash[page * 264];
            EXPECT_EQ(first, hit && c.storesWrong ? 0xA5 : 0x5A) << c.name << " page " << page;
            EXPECT_EQ(bridge.State().dataFlash[page * 264 + 1], 0x5A) << c.name;
        }
    }
}

TEST(SimFirmwareFaults, NoFirmwareMeansNoAnswer) {
    SimState state = MakeState(0, 0xC1);
    // Without a firmware version no command is answered, and every reply reads 0xFF.
    state.firmwareVersion.reset();
    SimBridge bridge(std::move(state));
    Wire wire(bridge);
    wire.StartFirmware();
    wire.Exchange('D');
    EXPECT_EQ(Replies(wire, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
}  // namespace velto::sim
