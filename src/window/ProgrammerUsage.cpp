#include "window/ProgrammerUsage.h"

#include <algorithm>

namespace velto {

namespace {

bool IsEmptySlot(const SlotEntry& entry) {
    return entry.Description().find("Empty") != std::string::npos;
}

}  // namespace

ProgrammerUsage UsageOf(const SlotDirectory& entries, const ProgrammerGeometry& geometry) {
    ProgrammerUsage usage;
    usage.MaxSlots = geometry.MaxSlots;
    usage.PagesTotal = geometry.PageSize > 0 ? geometry.DataFlashSize / geometry.PageSize : 0;
    usage.SlotsUsed = entries.EntryCount();
    std::int32_t end = 0;
    for (std::int32_t i = 0; i < entries.EntryCount(); ++i) {
        const SlotEntry& entry = entries.Get(i);
        UsageSegment segment;
        segment.SlotNumber = i + 1;
        segment.StartPage = entry.StartPage();
        segment.Pages = entry.PageCount();
        segment.Empty = IsEmptySlot(entry);
        if (usage.PagesTotal > 0) {
            segment.Start = static_cast<double>(segment.StartPage) / usage.PagesTotal;
            segment.Width = static_cast<double>(segment.Pages) / usage.PagesTotal;
        }
        usage.EmptySlots += segment.Empty ? 1 : 0;
        usage.PagesUsed += segment.Pages;
        end = std::max(end, segment.StartPage + segment.Pages);
        usage.Segments.push_back(segment);
    }
    // New appends behind the last slot, so only the pages behind it are free.
    usage.PagesFree = std::max(usage.PagesTotal - end, 0);
    return usage;
}

std::string UsageSummaryText(const ProgrammerUsage& usage) {
    std::string text = "Used: " + std::to_string(usage.SlotsUsed) + " of " +
                       std::to_string(usage.MaxSlots) + " slots";
    if (usage.EmptySlots > 0) {
        text += " (" + std::to_string(usage.EmptySlots) + " Empty)";
    }
    text += ", " + std::to_string(usage.PagesUsed) + " of " + std::to_string(usage.PagesTotal) +
            " pages (" + std::to_string(usage.PagesFree) + " pages free)";
    return text;
}

}  // namespace velto
