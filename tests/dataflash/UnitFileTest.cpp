#include "dataflash/UnitFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "link/ProgrammerTypes.h"

namespace velto {
namespace {

ProgrammerGeometry GeometryOf(std::uint8_t type) {
    const ProgrammerTypeInfo& row = *ProgrammerTypeRow(type);
    ProgrammerGeometry geometry;
    geometry.ProgrammerType = type;
    geometry.DataFlashSize = row.DataFlashSize;
    geometry.SlotBlockSize = row.SlotBlockSize;
    geometry.PageSize = row.PageSize;
    geometry.MaxSlots = row.DataFlashSize / row.SlotBlockSize;
    return geometry;
}

// A unit holding every slot the programmer has, each with 16 bytes of code and a header naming
// the next slot position, as a copy of a full programmer does.
MemoryImage FullUnit(const ProgrammerGeometry& geometry) {
    MemoryImage image(static_cast<std::uint32_t>(geometry.DataFlashSize));
    const std::int32_t pagesPerSlot = geometry.SlotBlockSize / geometry.PageSize;
    for (std::int32_t k = 0; k < geometry.MaxSlots; ++k) {
        const auto at = static_cast<std::uint32_t>(k * geometry.SlotBlockSize);
        const std::int32_t next = (k + 1) * pagesPerSlot;
        image.SetValue(at + 0, static_cast<std::uint8_t>(next & 0xFF));
        image.SetValue(at + 1, static_cast<std::uint8_t>(next >> 8));
        image.SetValue(at + 2, 0x00);
        image.SetValue(at + 38, 16);  // code length
        image.SetValue(at + 39, 0);
        image.SetValue(at + 40, 0);
        for (std::uint32_t i = 0; i < 16; ++i) {
            image.SetValue(at + 128 + i, static_cast<std::uint8_t>(k + i));
        }
    }
    return image;
}

// The last slot's header names the slot position behind it, which lies beyond the file's data
// (and on the 8-way programmer beyond the DataFlash): the programmer stops after its last slot,
// and so does the walk.
class FullUnitFile : public ::testing::TestWithParam<int> {};

TEST_P(FullUnitFile, IsWalkedToItsLastSlotAndNoFurther) {
    const ProgrammerGeometry geometry = GeometryOf(static_cast<std::uint8_t>(GetParam()));
    const MemoryImage image = FullUnit(geometry);
    EXPECT_FALSE(FirstChainProblem(image, geometry).has_value());
    EXPECT_EQ(static_cast<std::int32_t>(UnitSlotStarts(image, geometry).size()), geometry.MaxSlots);
}

INSTANTIATE_TEST_SUITE_P(Types, FullUnitFile, ::testing::Values(2, 3),
                         [](const auto& p) { return "Type" + std::to_string(p.param); });

TEST(UnitFile, AChainThatLoopsOrLeavesTheDataFlashNamesTheSlot) {
    const ProgrammerGeometry geometry = GeometryOf(3);
    MemoryImage image = FullUnit(geometry);
    image.SetValue(2 * geometry.SlotBlockSize, 0);  // slot 3 names page 0: slot 1 again
    image.SetValue(2 * geometry.SlotBlockSize + 1, 0);
    std::optional<UnitChainProblem> problem = FirstChainProblem(image, geometry);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->Slot, 3);
    EXPECT_EQ(problem->Fault, UnitChainFault::LoopsBack);
    EXPECT_EQ(problem->EarlierSlot, 1);

    image.SetValue(2 * geometry.SlotBlockSize, 0x60);  // 60000 = 0xEA60
    image.SetValue(2 * geometry.SlotBlockSize + 1, 0xEA);
    problem = FirstChainProblem(image, geometry);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->Slot, 3);
    EXPECT_EQ(problem->Fault, UnitChainFault::LeavesTheDataFlash);
    EXPECT_EQ(problem->NextPage, 60000);

    // All ones names no next slot: the chain ends there.
    image.SetValue(2 * geometry.SlotBlockSize, 0xFF);
    image.SetValue(2 * geometry.SlotBlockSize + 1, 0xFF);
    EXPECT_FALSE(FirstChainProblem(image, geometry).has_value());
    EXPECT_EQ(UnitSlotStarts(image, geometry).size(), 3u);
}

}  // namespace
}  // namespace velto
