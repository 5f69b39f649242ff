#include "dataflash/SlotDirectory.h"
#include "dataflash/SlotEntry.h"

#include <gtest/gtest.h>

#include "window/UnitCommandsFixture.h"

namespace velto {
namespace {

using testing::MakeHeader;

TEST(FilterSlotChar, KeepsExactlyTheListedBytes) {
    std::string kept;
    for (int b = 0; b < 256; ++b) {
        if (FilterSlotChar(static_cast<std::uint8_t>(b)) != ' ') {
            kept += static_cast<char>(b);
        }
    }
    EXPECT_EQ(kept, "-.0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]_abcdefghijklmnopqrstuvwxyz{|}");
}

TEST(ParseSlotHeader, FiltersFileNameAndDeviceButNotTheDescription) {
    SlotHeaderBytes h = MakeHeader(0x0203, 0x0405, "001 caf\xE9~^", "a b", "PIC18F452");
    h[95 + 5] = 0xFF;
    h[116 + 1] = '~';
    SlotDirectory list;
    std::int32_t next = 0;
    ASSERT_EQ(ParseSlotHeader(h.data(), 7, 8, list, next), kHeaderAccepted);
    EXPECT_EQ(next, 0x0203);
    const SlotEntry& e = list.Get(0);
    EXPECT_EQ(e.StartPage(), 7);
    EXPECT_EQ(e.NextPage(), 0x0203);
    EXPECT_EQ(e.PageCount(), 0x0405);
    EXPECT_EQ(e.Description(), "001 caf\xE9~^" + std::string(22, ' '));
    EXPECT_EQ(e.Filename(), "a b" + std::string(17, ' '));
    EXPECT_EQ(e.Device(), "P C18F452   ");
    EXPECT_EQ(e.Header(), h);
}

TEST(ParseSlotHeader, EndsTheDirectoryOnABadMarkOrAFullList) {
    struct Case {
        std::uint8_t mark;
        int entriesBefore;
        int maxSlots;
        int result;
    };
    const Case cases[] = {
        {0x00, 0, 1, kHeaderAccepted}, {0x00, 30, 31, kHeaderAccepted},
        {0x00, 31, 31, kDirectoryEnd}, {0x00, 1, 1, kDirectoryEnd},
        {0xFF, 0, 8, kDirectoryEnd},   {0xFE, 0, 8, kDirectoryEnd},
        {0x01, 0, 8, kDirectoryEnd},
    };
    for (const Case& c : cases) {
        SlotDirectory list;
        SlotHeaderBytes h = MakeHeader(0x1234, 1, "x", "y", "z");
        for (int i = 0; i < c.entriesBefore; ++i) {
            list.Add(std::make_unique<SlotEntry>(0, 0, 0, "", "", "", h));
        }
        h[2] = c.mark;
        std::int32_t next = 0;
        EXPECT_EQ(ParseSlotHeader(h.data(), 0, c.maxSlots, list, next), c.result)
            << int(c.mark) << " " << c.entriesBefore;
        EXPECT_EQ(next, 0x1234) << "the next page is taken from every header";
        EXPECT_EQ(list.EntryCount(), c.entriesBefore + (c.result == kHeaderAccepted ? 1 : 0));
    }
}

class FindTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const SlotHeaderBytes h{};
        const char* names[][2] = {
            {"001 Alpha", "alpha.hex"},
            {"002 Beta", "BETA.HEX"},
            {"003 alpha.hex", "other.hex"},
        };
        for (const auto& n : names) {
            std::string file = n[1];
            file.resize(20, ' ');
            list.Add(std::make_unique<SlotEntry>(0, 0, 1, n[0], file, "", h));
        }
    }
    SlotDirectory list;
};

TEST_F(FindTest, SearchesTheFieldsInTheDirectionAsked) {
    struct Case {
        std::string text;
        EntryField field;
        int start;
        bool partial;
        bool caseSensitive;
        bool forward;
        int expected;
    };
    const Case cases[] = {
        {"alpha", EntryField::Filename, 0, true, false, true, 0},
        {"alpha", EntryField::Filename, 1, true, false, true, -1},
        {"alpha", EntryField::FilenameThenDescription, 1, true, false, true, 2},
        {"alpha", EntryField::Description, 0, true, true, true, 2},
        {"Alpha", EntryField::Description, 2, true, true, false, 0},
        {"beta", EntryField::Filename, 0, true, true, true, -1},
        {"beta", EntryField::Filename, 0, true, false, true, 1},
        // A folder in the text is ignored for file names.
        {"C:\\work\\beta.hex", EntryField::Filename, 0, true, false, true, 1},
        {"/home/u/beta.hex", EntryField::Filename, 0, true, false, true, 1},
        // Exact matching compares against the blank-padded 20-character field.
        {"beta.hex", EntryField::Filename, 0, false, false, true, -1},
        {"beta.hex            ", EntryField::Filename, 0, false, false, true, 1},
        {"001 Alpha", EntryField::Description, 0, false, true, true, 0},
        // Out-of-range starts test nothing.
        {"alpha", EntryField::Filename, 3, true, false, false, -1},
        {"alpha", EntryField::Filename, -1, true, false, true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.Find(c.text, c.field, c.start, c.partial, c.caseSensitive, c.forward),
                  c.expected)
            << c.text << " field " << static_cast<int>(c.field) << " from " << c.start;
    }
}

TEST(SlotDirectory, KeepsCountAndOrderThroughEveryChange) {
    SlotDirectory list;
    const SlotHeaderBytes h{};
    auto entry = [&h](int page) { return std::make_unique<SlotEntry>(page, 0, 1, "", "", "", h); };
    EXPECT_EQ(list.Add(entry(10)), 0);
    EXPECT_EQ(list.Add(entry(30)), 1);
    list.Insert(1, entry(20));
    ASSERT_EQ(list.EntryCount(), 3);
    EXPECT_EQ(list.Get(1).StartPage(), 20);
    list.Delete(0);
    EXPECT_EQ(list.EntryCount(), 2);
    EXPECT_EQ(list.Get(0).StartPage(), 20);
    EXPECT_THROW(list.Get(2), std::out_of_range);
    EXPECT_THROW(list.Delete(-1), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.EntryCount(), 0);
}

}  // namespace
}  // namespace velto
