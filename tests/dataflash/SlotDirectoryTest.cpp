#include "dataflash/ReadSlotDirectory.h"

#include <gtest/gtest.h>

#include "window/UnitCommandsFixture.h"

namespace velto {
namespace {

using testing::MakeHeader;
using testing::PagesPerSlot;
using testing::PutBytes;
using testing::PutSlots;
using testing::UnitCommandsFixture;

TEST(ReadSlotDirectory, BlankProgrammerGivesAnEmptyList) {
    for (int type = 0; type < 4; ++type) {
        UnitCommandsFixture f(type);
        f.Identify();
        f.state.Entries.SetSelectedIndex(5);
        EXPECT_EQ(ReadSlotDirectory(f.link, f.state.Entries), 1);
        EXPECT_EQ(f.state.Entries.EntryCount(), 0) << "type " << type;
        EXPECT_EQ(f.state.Entries.SelectedIndex(), 0);
        EXPECT_EQ(f.link.ReadImage.Size(), 0u) << "the header image is released";
    }
}

// The chain of headers is followed up to the limits of the type.
TEST(ReadSlotDirectory, FollowsTheChainWithinTheLimitsOfTheType) {
    struct Case {
        int type;
        int slotsInChain;
        bool extraValidHeader;  // one more valid header where the chain points after them
        int listed;
        std::size_t pagesRead;
    };
    const Case cases[] = {
        {0, 1, false, 1, 2},  // the single header's next page 0xFFFF is read, never accepted
        {1, 1, false, 1, 2},
        {2, 3, false, 3, 4},
        {2, 8, false, 8, 8},  // the 8th header points back to page 0: stop after 8 pages
        {3, 5, false, 5, 6},
        {3, 31, true, 31, 32},  // the 32nd header is valid, read, and still not listed
    };
    for (const Case& c : cases) {
        UnitCommandsFixture f(c.type);
        PutSlots(f.bridge.State(), c.slotsInChain);
        if (c.extraValidHeader) {
            const auto page = static_cast<std::uint32_t>(c.slotsInChain) * PagesPerSlot(c.type);
            const SlotHeaderBytes h = MakeHeader(0, 1, "032 beyond", "x.hex", "PIC18F452");
            PutBytes(f.bridge.State(), page, 0, h.data(), h.size());
        }
        f.Identify();
        f.clock.ClearWaits();
        ReadSlotDirectory(f.link, f.state.Entries);
        ASSERT_EQ(f.state.Entries.EntryCount(), c.listed) << "type " << c.type;
        EXPECT_EQ(f.PageReads(), c.pagesRead) << "type " << c.type;
        const SlotEntry& last = f.state.Entries.Get(c.listed - 1);
        EXPECT_EQ(last.StartPage(), (c.listed - 1) * static_cast<int>(PagesPerSlot(c.type)));
        EXPECT_EQ(last.PageCount(), 2);
        EXPECT_EQ(last.Filename(), "prog" + std::to_string(c.listed) + ".hex" +
                                       std::string(c.listed < 10 ? 11 : 10, ' '));
    }
}

// A chain whose last slot ends at the DataFlash's last page names a page beyond it; the
// DataFlash would wrap that address round to page 0 and list the first slots again.
TEST(ReadSlotDirectory, AChainEndingAtTheLastPageEndsTheList) {
    UnitCommandsFixture f(3);
    const std::uint32_t pages = sim::DataFlashOf(3).size / sim::DataFlashOf(3).pageSize;
    const SlotHeaderBytes first = MakeHeader(34, 34, "001 First", "a.hex", "PIC18F452");
    const SlotHeaderBytes last =
        MakeHeader(static_cast<std::uint16_t>(pages), static_cast<std::uint16_t>(pages - 34),
                   "002 Last", "b.hex", "PIC18F452");
    PutBytes(f.bridge.State(), 0, 0, first.data(), first.size());
    PutBytes(f.bridge.State(), 34, 0, last.data(), last.size());
    f.Identify();
    f.clock.ClearWaits();
    ReadSlotDirectory(f.link, f.state.Entries);
    EXPECT_EQ(f.state.Entries.EntryCount(), 2);
    EXPECT_EQ(f.PageReads(), 2U);
}

TEST(ReadSlotDirectory, AnInvalidHeaderHidesTheSlotsBehindIt) {
    UnitCommandsFixture f(3);
    PutSlots(f.bridge.State(), 4);
    const std::uint8_t mark = 0x01;
    PutBytes(f.bridge.State(), 2 * PagesPerSlot(3), 2, &mark, 1);
    f.Identify();
    ReadSlotDirectory(f.link, f.state.Entries);
    EXPECT_EQ(f.state.Entries.EntryCount(), 2);
}

TEST(ReadSlotDirectory, AFailedPageReadKeepsTheEntriesReadBefore) {
    sim::SimFaults faults;
    faults.pageReadAckMissingAfter = 2;
    UnitCommandsFixture f(3, faults);
    PutSlots(f.bridge.State(), 5);
    f.Identify();
    try {
        ReadSlotDirectory(f.link, f.state.Entries);
        FAIL() << "no exception";
    } catch (const ProgrammerError& e) {
        EXPECT_STREQ(e.what(), "Error reading Programmer Page2");
    }
    EXPECT_EQ(f.state.Entries.EntryCount(), 2);
    EXPECT_TRUE(std::filesystem::exists(f.settingsFolder / "dferror.hex"));
}

// Only a type-2 programmer is asked for its status after the directory; a reply without '*'
// fails the read, yet the whole list stays.
TEST(ReadSlotDirectory, TypeTwoEndsWithTheStatusExchange) {
    for (int type : {2, 3}) {
        sim::SimFaults faults;
        faults.statusNotAcknowledged = true;
        UnitCommandsFixture f(type, faults);
        PutSlots(f.bridge.State(), 3);
        f.Identify();
        if (type == 2) {
            try {
                ReadSlotDirectory(f.link, f.state.Entries);
                ADD_FAILURE() << "no exception";
            } catch (const ProgrammerError& e) {
                EXPECT_STREQ(e.what(), "Communication Failure");
            }
        } else {
            EXPECT_EQ(ReadSlotDirectory(f.link, f.state.Entries), 1);
        }
        EXPECT_EQ(f.state.Entries.EntryCount(), 3) << "type " << type;
    }
}

}  // namespace
}  // namespace velto
