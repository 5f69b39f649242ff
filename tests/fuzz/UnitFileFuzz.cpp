// A whole-unit image as a load or a verify walks it, for every programmer type.
#include <algorithm>

#include "FuzzSupport.h"
#include "dataflash/UnitFile.h"
#include "hex/MemoryImage.h"
#include "link/ProgrammerLink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velto;
    for (std::uint8_t type = 0; type < 4; ++type) {
        const ProgrammerTypeInfo& row = *ProgrammerTypeRow(type);
        // A unit file is always read into an image of the whole DataFlash.
        MemoryImage image(static_cast<std::uint32_t>(row.DataFlashSize));
        const std::size_t length = std::min(size, static_cast<std::size_t>(row.DataFlashSize));
        for (std::size_t i = 0; i < length; ++i) {
            image.SetValue(static_cast<std::uint32_t>(i), data[i]);
        }
        ProgrammerGeometry geometry;
        geometry.ProgrammerType = type;
        geometry.DataFlashSize = row.DataFlashSize;
        geometry.SlotBlockSize = row.SlotBlockSize;
        geometry.PageSize = row.PageSize;
        geometry.MaxSlots = type == 3 ? 31 : type == 2 ? 8 : 1;
        try {
            LoadPageCount(image, geometry.PageSize);
            FirstIncompleteSlot(image, geometry);
            EmptySlotMarks(image, geometry);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
