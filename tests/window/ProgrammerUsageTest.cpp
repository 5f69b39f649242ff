#include "window/ProgrammerUsage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/ProgrammerTypes.h"
#include "window/SlotListPanelFixture.h"

namespace velto {
namespace {

using testing::SlotListTest;

// The bar's model follows the list: a segment per slot at its pages, Empty ones marked, and
// the numbers of the summary line.
TEST_F(SlotListTest, ShowSlotListGivesTheUsageBarASegmentPerSlot) {
    AddSlot("Widget A", "widgeta.hex", "PIC18F452");
    AddEmptySlot();
    AddSlot("Widget C", "widgetc.hex", "PIC16F877A");
    slots.ShowSlotList(state.Entries);

    const ProgrammerUsage& usage = window.SlotUsageBar.Usage();
    ASSERT_EQ(usage.Segments.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const UsageSegment& s = usage.Segments[k];
        EXPECT_EQ(s.SlotNumber, static_cast<int>(k) + 1);
        EXPECT_EQ(s.StartPage, static_cast<int>(k) * 258);
        EXPECT_EQ(s.Pages, 2);
        EXPECT_EQ(s.Empty, k == 1) << k;
        EXPECT_DOUBLE_EQ(s.Start, static_cast<double>(k) * 258.0 / 8192.0);
        EXPECT_DOUBLE_EQ(s.Width, 2.0 / 8192.0);
    }
    EXPECT_EQ(window.SlotUsageBar.Summary(),
              "Used: 3 of 31 slots (1 Empty), 6 of 8192 pages (7674 pages free)");

    // A list emptied (Erase Unit, demo mode) leaves no segments.
    slots.ClearSlotRows();
    EXPECT_TRUE(window.SlotUsageBar.Usage().Segments.empty());
    EXPECT_EQ(window.SlotUsageBar.Summary(), "");
}

// How full a programmer is, on each kind of programmer.
struct UsageCase {
    const char* name;
    std::uint8_t type;
    std::vector<std::pair<std::int32_t, std::int32_t>> slots;  // start page, pages
    std::string summary;
    double firstWidth;
};

class UsageOfProgrammer : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageOfProgrammer, CountsSlotsAndPages) {
    const UsageCase& c = GetParam();
    ProgrammerGeometry geometry;
    const ProgrammerTypeInfo& row = *ProgrammerTypeRow(c.type);
    geometry.ProgrammerType = c.type;
    geometry.DataFlashSize = row.DataFlashSize;
    geometry.PageSize = row.PageSize;
    geometry.SlotBlockSize = row.SlotBlockSize;
    geometry.MaxSlots = row.DataFlashSize / row.SlotBlockSize;
    SlotDirectory entries;
    for (const auto& [start, pages] : c.slots) {
        entries.Add(std::make_unique<SlotEntry>(start, start + pages, pages, "001 A", "a.hex",
                                                "PIC18F452", SlotHeaderBytes{}));
    }
    const ProgrammerUsage usage = UsageOf(entries, geometry);
    EXPECT_EQ(UsageSummaryText(usage), c.summary);
    if (!usage.Segments.empty()) {
        EXPECT_DOUBLE_EQ(usage.Segments.front().Width, c.firstWidth);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, UsageOfProgrammer,
    ::testing::Values(
        UsageCase{
            "OneProgramEmpty", 0, {}, "Used: 0 of 1 slots, 0 of 1024 pages (1024 pages free)", 0.0},
        UsageCase{"OneProgramLoaded",
                  1,
                  {{0, 1024}},
                  "Used: 1 of 1 slots, 1024 of 1024 pages (0 pages free)",
                  1.0},
        UsageCase{"EightWayHalfFull",
                  2,
                  {{0, 512}, {512, 512}, {1024, 512}, {1536, 512}},
                  "Used: 4 of 8 slots, 2048 of 4096 pages (2048 pages free)",
                  0.125},
        // Slots loaded from a unit file may hold fewer pages than their positions: only the
        // pages behind the last one are free for New.
        UsageCase{"PortableFromAUnit",
                  3,
                  {{0, 3}, {258, 3}},
                  "Used: 2 of 31 slots, 6 of 8192 pages (7931 pages free)",
                  3.0 / 8192.0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace velto
