// A whole-unit (.prg) file as Load Unit reads it: hex text loaded into an image of the whole
// DataFlash, whose directory chain is then walked as a load and a verify walk it, for every
// programmer type. Seeded with the unit files of tests/data/unit, which are hex text too.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "dataflash/UnitFile.h"
#include "hex/HexFile.h"
#include "hex/MemoryImage.h"
#include "link/ProgrammerLink.h"

namespace {

struct UnitType {
    velto::ProgrammerGeometry Geometry;
    velto::MemoryImage Image;
};

// The images are made once: a portable programmer's is 8 MiB, and allocating it for every input
// left the fuzzer at a few inputs a second. Each load clears the image first.
std::array<std::unique_ptr<UnitType>, 4> MakeTypes() {
    std::array<std::unique_ptr<UnitType>, 4> types;
    for (std::uint8_t type = 0; type < 4; ++type) {
        const velto::ProgrammerTypeInfo& row = *velto::ProgrammerTypeRow(type);
        auto unit = std::make_unique<UnitType>();
        unit->Geometry.ProgrammerType = type;
        unit->Geometry.DataFlashSize = row.DataFlashSize;
        unit->Geometry.SlotBlockSize = row.SlotBlockSize;
        unit->Geometry.PageSize = row.PageSize;
        unit->Geometry.MaxSlots = row.DataFlashSize / row.SlotBlockSize;
        unit->Image.SetSize(static_cast<std::uint32_t>(row.DataFlashSize));
        types[type] = std::move(unit);
    }
    return types;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velto;
    static const std::array<std::unique_ptr<UnitType>, 4> types = MakeTypes();
    const std::string_view text = fuzz::AsText(data, size);
    for (const std::unique_ptr<UnitType>& unit : types) {
        try {
            LoadHexText(unit->Image, text);
        } catch (const std::exception&) {
            continue;  // refused as Load Unit refuses it, before anything is walked
        }
        const ProgrammerGeometry& geometry = unit->Geometry;
        const std::int32_t pages = LoadPageCount(unit->Image, geometry.PageSize);
        if (pages < 1 || std::int64_t{pages} * geometry.PageSize > geometry.DataFlashSize) {
            std::abort();
        }
        FirstChainProblem(unit->Image, geometry);
        const std::vector<std::int32_t> starts = UnitSlotStarts(unit->Image, geometry);
        if (static_cast<std::int32_t>(starts.size()) > std::max(geometry.MaxSlots, 1)) {
            std::abort();
        }
        EmptySlotMarks(unit->Image, geometry);
    }
    return 0;
}
