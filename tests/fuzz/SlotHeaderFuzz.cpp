// A slot header as the directory, slot show and Show Slot Details decode it.
#include <algorithm>

#include "FuzzSupport.h"
#include "dataflash/SlotDirectory.h"
#include "dataflash/SlotEntry.h"
#include "slot/SlotDescription.h"
#include "window/SlotDetails.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velto;
    SlotHeaderBytes header;
    header.fill(0xFF);
    std::copy_n(data, std::min(size, header.size()), header.begin());
    for (int type = 0; type < 4; ++type) {
        DescribeSlotHeader(header, type);
    }
    SlotDirectory list;
    std::int32_t next = 0;
    if (ParseSlotHeader(header.data(), 0, 31, list, next) == kHeaderAccepted) {
        SlotDetailsLines(DecodeSlotDetails(list.Get(0)));
    }
    return 0;
}
