// The exact bytes that the line operations and identification put on the wire, read from the
// trace of the bridge calls.
#include <gtest/gtest.h>

#include <cstdio>

#include "LinkFixture.h"

namespace velto::linktest {
namespace {

std::string Hex(unsigned value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}

// The byte a "Read 1" trace line got.
unsigned ReadByteOf(const std::string& line) {
    return static_cast<unsigned>(std::stoul(line.substr(line.size() - 2), nullptr, 16));
}

TEST_F(LinkFixture, PowerUpSetsLatencyAndThreeLineStatesWithTheirWaits) {
    Make(0, 0xC1);
    prog_->ConnectUsb();
    clock_.ClearWaits();
    const std::size_t before = TraceLines().size();
    prog_->PowerUpProgrammer();
    const std::vector<std::string> expected{
        "SetLatencyTimer 5 -> 0", "Write 3 -> 0 put=3: 80 16 33", "Write 3 -> 0 put=3: 82 02 0F",
        "Write 3 -> 0 put=3: 80 06 2B"};
    EXPECT_EQ(TraceSince(before), expected);
    EXPECT_EQ(clock_.Waits(), (std::vector<std::uint32_t>{750, 750, 750}));
}

struct PulseCase {
    const char* name;
    bool high;
    int pin;
};

class ClockPulse : public LinkFixture, public ::testing::WithParamInterface<PulseCase> {};

// Divisor 1 and a low-byte read; the read state with pin 5 low and the pin set or cleared, on
// direction 0x7B, followed by the divisor in force (288 = 0x0120); a high pulse repeats the
// line state once more.
TEST_P(ClockPulse, SendsTheLineStateOnDirection7BAndRestoresTheDivisor) {
    const PulseCase& c = GetParam();
    Make(0, 0xC1);
    prog_->ConnectUsb();
    prog_->SetClockSpeed(4);
    const std::size_t before = TraceLines().size();
    if (c.high) {
        prog_->PulseClockHigh(c.pin);
    } else {
        prog_->PulseClockLow(c.pin);
    }
    const std::vector<std::string> calls = TraceSince(before);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "Write 4 -> 0 put=4: 86 01 00 81");
    ASSERT_EQ(calls[1].rfind("Read 1 -> 0 got=1: ", 0), 0u);
    const unsigned read = ReadByteOf(calls[1]);
    const unsigned pinBit = 1u << c.pin;
    const unsigned state = c.high ? ((read & ~0x20u) | pinBit) : (read & ~0x20u & ~pinBit);
    EXPECT_EQ(prog_->PortState, state);
    std::vector<std::string> expected{"Write 4 -> 0 put=4: 86 01 00 81", calls[1],
                                      "Write 6 -> 0 put=6: 80 " + Hex(state) + " 7B 86 20 01"};
    if (c.high) {
        expected.push_back("Write 3 -> 0 put=3: 80 " + Hex(state) + " 7B");
    }
    EXPECT_EQ(calls, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pulses, ClockPulse,
    ::testing::Values(PulseCase{"HighSck", true, 0}, PulseCase{"LowSck", false, 0},
                      PulseCase{"HighPin3", true, 3}, PulseCase{"LowPin5", false, 5}),
    [](const ::testing::TestParamInfo<PulseCase>& param) { return param.param.name; });

TEST_F(LinkFixture, WithoutAnEchoTheLinkGoesIdleAndTheTargetSelectedBeforeTheError) {
    sim::SimFaults faults;
    faults.noIspEcho = true;
    Make(0, 0xC1, faults);
    prog_->ConnectUsb();
    const std::size_t before = TraceLines().size();
    EXPECT_THROW(prog_->EnterIspMode(), ProgrammerError);
    const std::vector<std::string> calls = TraceSince(before);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Write 7 -> 0 put=7: 31 03 00 AC 53 FF FF"),
              1 + 34);
    // The last pulse (low) ends with its line state and divisor; then link idle and select.
    ASSERT_GE(calls.size(), 7u);
    const std::vector<std::string> tail(calls.end() - 7, calls.end());
    EXPECT_EQ(tail[0].rfind("Write 6 -> 0 put=6: 80 ", 0), 0u);
    EXPECT_EQ(tail[1], "Write 1 -> 0 put=1: 83");
    const unsigned idle = (ReadByteOf(tail[2]) | 0x08u | 0x02u);
    EXPECT_EQ(tail[3], "Write 3 -> 0 put=3: 82 " + Hex(idle) + " 0F");
    EXPECT_EQ(tail[4], "Write 1 -> 0 put=1: 83");
    const unsigned selected = ((ReadByteOf(tail[5]) & ~0x04u) | 0x02u);
    EXPECT_EQ(tail[6], "Write 3 -> 0 put=3: 82 " + Hex(selected) + " 0F");
    EXPECT_EQ(sim_->HighPinValue() & 0x0E, 0x0A);  // link idle, target selected
}

struct ExchangeCase {
    const char* name;
    int type;
    std::vector<std::string> bytes;  // sent from the 'D' command on
};

class IdentificationBytes : public LinkFixture,
                            public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(IdentificationBytes, AreTheCommandsOfTheType) {
    const ExchangeCase& c = GetParam();
    Make(c.type, ExpectedVersion(c.type));
    prog_->IdentifyProgrammer();
    EXPECT_EQ(ExchangedBytes(TraceLines()), c.bytes);
}

// 'D' and three reads; the status command 'S' 00 with its two reads on types 2 and 3; 'V'
// and three reads.
INSTANTIATE_TEST_SUITE_P(
    Types, IdentificationBytes,
    ::testing::Values(
        ExchangeCase{"Type0", 0, {"44", "FF", "FF", "FF", "FF", "56", "FF", "FF", "FF"}},
        ExchangeCase{"Type1", 1, {"44", "FF", "FF", "FF", "FF", "56", "FF", "FF", "FF"}},
        ExchangeCase{
            "Type2",
            2,
            {"44", "FF", "FF", "FF", "FF", "53", "00", "FF", "FF", "56", "FF", "FF", "FF"}},
        ExchangeCase{
            "Type3",
            3,
            {"44", "FF", "FF", "FF", "FF", "53", "00", "FF", "FF", "56", "FF", "FF", "FF"}}),
    [](const ::testing::TestParamInfo<ExchangeCase>& param) { return param.param.name; });

// Replaces the programmer's answer to each 'D' command (the byte read after it) by the next
// scripted one, while the scripted answers last.
class IdentifyAnswers : public ForwardingBridge {
  public:
    IdentifyAnswers(Bridge& inner, std::vector<std::uint8_t> answers)
        : ForwardingBridge(inner), answers_(std::move(answers)) {}

    FtStatus Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& put) override {
        const bool exchange = count == 4 && buffer[0] == 0x31 && buffer[1] == 0 && buffer[2] == 0;
        replaceNext_ = exchange && afterIdentify_;
        afterIdentify_ = exchange && buffer[3] == 'D';
        return ForwardingBridge::Write(buffer, count, put);
    }
    FtStatus Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override {
        const FtStatus status = ForwardingBridge::Read(buffer, count, got);
        if (replaceNext_ && got > 0 && next_ < answers_.size()) {
            buffer[0] = answers_[next_++];
        }
        replaceNext_ = false;
        return status;
    }

  private:
    std::vector<std::uint8_t> answers_;
    std::size_t next_ = 0;
    bool afterIdentify_ = false;
    bool replaceNext_ = false;
};

TEST_F(LinkFixture, AFirstUnexpectedIdentifyAnswerCostsThreeReadsThenARetry) {
    Make(0, 0xC1);
    IdentifyAnswers answers(*tracer_, {'x'});
    ProgrammerLink prog(answers, clock_, prompter_);
    prog.ProgramFolder = dir_.Path();
    prog.IdentifyProgrammer();
    const std::vector<std::string> lines = TraceLines();
    const auto secondOpen = std::find_if(
        std::find_if(lines.begin(), lines.end(),
                     [](const std::string& l) { return l.rfind("OpenBySerialNumber", 0) == 0; }) +
            1,
        lines.end(), [](const std::string& l) { return l.rfind("OpenBySerialNumber", 0) == 0; });
    ASSERT_NE(secondOpen, lines.end());
    // Before the reconnect: 'D', its answer, and exactly three more reads.
    EXPECT_EQ(ExchangedBytes({lines.begin(), secondOpen}),
              (std::vector<std::string>{"44", "FF", "FF", "FF", "FF"}));
    EXPECT_EQ(ExchangedBytes({secondOpen, lines.end()}),
              (std::vector<std::string>{"44", "FF", "FF", "FF", "FF", "56", "FF", "FF", "FF"}));
}

TEST_F(LinkFixture, AQuestionMarkDuringARetryAsksForFirmware) {
    Make(0, 0xC1);
    IdentifyAnswers answers(*tracer_, {'x', '?'});
    ProgrammerLink prog(answers, clock_, prompter_);
    prog.ProgramFolder = dir_.Path();
    try {
        prog.IdentifyProgrammer();
        FAIL() << "no exception";
    } catch (const FirmwareUpdateNeeded& e) {
        EXPECT_STREQ(e.what(), "Programmer Needs Firmware update");
    }
    const std::vector<std::string> lines = TraceLines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.rfind("OpenBySerialNumber", 0) == 0; }),
        2);                                         // the first connection and one retry, no more
    EXPECT_EQ(ExchangedBytes(lines).back(), "FF");  // the '?' answer was the last byte
}

}  // namespace
}  // namespace velto::linktest
