// The MPSSE clock commands the page commands and the controller flasher build on: how each one
// is framed, what it reads back, and what it refuses before anything is sent.
#include "link/MpsseSpi.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "QueueBridge.h"
#include "link/Clock.h"
#include "link/ProgrammerError.h"
#include "support/ScriptedPrompter.h"

namespace velto::linktest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Bundles the doubles with the unit under test. spi is declared last because members are built in
// order, so the bridge, clock and prompter exist before it takes them.
struct Spi {
    QueueBridge bridge;
    VirtualClock clock;
    testing::ScriptedPrompter prompter;
    MpsseSpi spi{bridge, clock, prompter};
};

struct FramingCase {
    const char* name;
    std::function<void(MpsseSpi&)> command;
    Bytes written;
};

// Worked example: three bytes give 0x11, then length minus one (2) as 0x02 0x00, then the data.
// 0x0105 bytes give 0x04 0x01. QueueClockIn(3) writes one three-byte 0x20 frame per byte, all in
// one write.
TEST(MpsseClockCommands, AreTheCommandTheLengthLessOneAndTheBytesInOneWrite) {
    const FramingCase cases[] = {
        {"clock out",
         [](MpsseSpi& s) {
             s.QueueClockOut(Bytes{0x01, 0x02, 0x03});
         },
         {0x11, 0x02, 0x00, 0x01, 0x02, 0x03}},
        {"clock in and out",
         [](MpsseSpi& s) { s.QueueClockInOut(Bytes{0xAA}); },
         {0x31, 0x00, 0x00, 0xAA}},
        {"single bytes in",
         [](MpsseSpi& s) { s.QueueClockIn(3); },
         {0x20, 0x00, 0x00, 0x20, 0x00, 0x00, 0x20, 0x00, 0x00}},
        {"a long clock out", [](MpsseSpi& s) { s.QueueClockOut(Bytes(0x0105, 0x5A)); },
         [] {
             Bytes b{0x11, 0x04, 0x01};
             b.insert(b.end(), 0x0105, 0x5A);
             return b;
         }()},
    };
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Spi s;
        c.command(s.spi);
        ASSERT_EQ(s.bridge.writes.size(), 1u);
        EXPECT_EQ(s.bridge.writes[0], c.written);
        // Queueing a command never waits on the clock.
        EXPECT_TRUE(s.clock.Waits().empty());
    }
}

TEST(MpsseClockCommands, ClockInOutReadsExactlyItsReply) {
    Spi s;
    s.bridge.replies = {0x07, 0x08, 0x09};
    s.spi.ClockInOut(Bytes{0x01, 0x02});
    EXPECT_EQ(s.bridge.writes, (std::vector<Bytes>{{0x31, 0x01, 0x00, 0x01, 0x02}}));
    const auto reply = s.spi.Reply(2);
    EXPECT_EQ(Bytes(reply.begin(), reply.end()), (Bytes{0x07, 0x08}));
    // Reply took only two of the three queued bytes, so the third is still there to be clocked in.
    EXPECT_EQ(s.spi.ClockInByte(), 0x09);  // what came after the reply is still there
}

TEST(MpsseClockCommands, AByteClockedInKeepsTheUnknownCommandReply) {
    Spi s;
    s.bridge.replies = {MpsseSpi::kUnknownCommandReply, 0x21};
    // The unknown-command reply byte is returned as data, and the 0x21 after it is left queued.
    EXPECT_EQ(s.spi.ClockInByte(), MpsseSpi::kUnknownCommandReply);
    EXPECT_EQ(s.bridge.writes, (std::vector<Bytes>{{0x20, 0x00, 0x00}}));
}

// Misuse by the caller raises invalid_argument, while exceeding one command's capacity raises
// ProgrammerError. Neither case writes anything.
TEST(MpsseClockCommands, ACommandThatCannotBeFramedSendsNothing) {
    struct Case {
        const char* name;
        std::function<void(MpsseSpi&)> command;
        bool userError;  // ProgrammerError rather than a caller's mistake
    };
    const Case cases[] = {
        {"nothing to clock out", [](MpsseSpi& s) { s.QueueClockOut(Bytes{}); }, false},
        {"nothing to exchange", [](MpsseSpi& s) { s.ClockInOut(Bytes{}); }, false},
        {"no byte to clock in", [](MpsseSpi& s) { s.QueueClockIn(0); }, false},
        {"more single reads than the buffer holds",
         [](MpsseSpi& s) { s.QueueClockIn(UsbTransport::kBufferSize / 3 + 1); }, false},
        {"one byte more than a command carries",
         [](MpsseSpi& s) { s.QueueClockInOut(Bytes(MpsseSpi::kMaxClockedBytes + 1, 0)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spi s;
        if (c.userError) {
            EXPECT_THROW(c.command(s.spi), ProgrammerError);
        } else {
            EXPECT_THROW(c.command(s.spi), std::invalid_argument);
        }
        EXPECT_TRUE(s.bridge.writes.empty());
    }
    // The largest command fills the buffer exactly: a three-byte header plus kMaxClockedBytes. The
    // header's 0xFC 0xFF is length minus one, 0xFFFC.
    Spi largest;
    largest.spi.QueueClockOut(Bytes(MpsseSpi::kMaxClockedBytes, 0));
    ASSERT_EQ(largest.bridge.writes.size(), 1u);
    EXPECT_EQ(largest.bridge.writes[0].size(), UsbTransport::kBufferSize);
    EXPECT_EQ(Bytes(largest.bridge.writes[0].begin(), largest.bridge.writes[0].begin() + 3),
              (Bytes{0x11, 0xFC, 0xFF}));
}

}  // namespace
}  // namespace velto::linktest
