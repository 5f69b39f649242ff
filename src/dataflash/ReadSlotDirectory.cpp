#include "dataflash/ReadSlotDirectory.h"

#include <string>

namespace velto {

namespace {

// A type-2 programmer lists at most this many slots, whatever its chain holds.
constexpr std::int32_t kType2HeaderLimit = 8;

}  // namespace

int ReadSlotDirectory(ProgrammerLink& link, SlotDirectory& list) {
    const ProgrammerGeometry& geometry = link.Geometry;
    list.Clear();
    link.ReadIntoPagePosition = false;
    link.ReadImage.SetSize(static_cast<std::uint32_t>(geometry.SlotBlockSize));
    // The image is only scratch space for the header reads.
    struct ReleaseImage {
        MemoryImage& image;
        ~ReleaseImage() { image.SetSize(0); }
    } release{link.ReadImage};

    std::int32_t page = 0;
    std::int32_t accepted = 0;
    int parsed = kHeaderAccepted;
    do {
        link.StopIfRequested();
        if (!link.ReadPage(page, static_cast<std::int32_t>(kSlotHeaderSize), 1)) {
            throw ProgrammerError("Error reading Programmer Page" + std::to_string(accepted));
        }
        const std::int32_t pageRead = page;
        parsed =
            ParseSlotHeader(link.ReadImage.DataPointer(0), pageRead, geometry.MaxSlots, list, page);
        ++accepted;
        if (geometry.ProgrammerType == 2 && accepted == kType2HeaderLimit) {
            break;
        }
        // A slot that ends at the last page names a page past the DataFlash, whose address
        // would wrap round to page 0: the chain ends there.
        if (geometry.ProgrammerType >= 2 && geometry.PageSize > 0 &&
            page >= geometry.DataFlashSize / geometry.PageSize) {
            break;
        }
    } while (parsed == kHeaderAccepted);

    list.SetSelectedIndex(0);
    if (geometry.ProgrammerType == 2) {
        link.SendByte('C');
        if (link.ReceiveByte() != '*') {
            throw ProgrammerError("Communication Failure");
        }
        link.ReceiveByte();
        link.ReceiveByte();
    }
    return 1;
}

}  // namespace velto
