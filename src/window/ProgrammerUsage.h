#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataflash/SlotDirectory.h"
#include "link/ProgrammerGeometry.h"

namespace velto {

// One slot's share of the DataFlash, as the usage bar draws it.
struct UsageSegment {
    std::int32_t SlotNumber = 0;  // 1-based, as listed
    std::int32_t StartPage = 0;
    std::int32_t Pages = 0;
    bool Empty = false;
    // Where the segment begins and how wide it is, as fractions of the whole DataFlash.
    double Start = 0.0;
    double Width = 0.0;
};

// How full the programmer is: slots used of its maximum (an Empty slot still takes its place
// and its pages), and pages used and free of the whole DataFlash.
struct ProgrammerUsage {
    std::int32_t SlotsUsed = 0;
    std::int32_t EmptySlots = 0;
    std::int32_t MaxSlots = 0;
    std::int32_t PagesUsed = 0;
    std::int32_t PagesTotal = 0;
    std::int32_t PagesFree = 0;
    std::vector<UsageSegment> Segments;
};

ProgrammerUsage UsageOf(const SlotDirectory& entries, const ProgrammerGeometry& geometry);

// "Used: 3 of 31 slots (1 Empty), 774 of 8192 pages (7418 pages free)".
std::string UsageSummaryText(const ProgrammerUsage& usage);

}  // namespace velto
