#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "link/ProgrammerLink.h"

namespace velto {

// The bytes of one DataFlash page.
using PageBytes = std::vector<std::uint8_t>;

// One page and what it is to hold.
struct PageContent {
    std::int32_t Page = 0;
    PageBytes Bytes;
};

// Page `n` of a slot image (its bytes from n x PageSize on), blank where the image ends.
PageBytes SlotPageBytes(const SlotWrite& slot, std::int32_t n, std::int32_t pageSize);

// Writes one whole page, blank or not.
bool SendPage(ProgrammerLink& link, const PageContent& content);

// Reads one whole page; nothing when the programmer does not acknowledge the read.
std::optional<PageBytes> ReadWholePage(ProgrammerLink& link, std::int32_t page);

}  // namespace velto
