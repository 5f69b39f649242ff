// Several simulated programmers kept in one folder and listed on one bus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/SimProgrammerFolders.h"
#include "support/TempDir.h"

namespace velto::sim {
namespace {

using velto::testing::TempDir;

// "serial@location description" for every entry of the bus's device list.
std::vector<std::string> Listing(Bridge& bus) {
    std::uint32_t count = 0;
    EXPECT_EQ(bus.GetDeviceCount(count), FT_OK);
    std::vector<std::string> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string serial;
        std::string location;
        std::string description;
        EXPECT_EQ(bus.GetSerialNumber(i, serial), FT_OK);
        EXPECT_EQ(bus.GetLocation(i, location), FT_OK);
        EXPECT_EQ(bus.GetDescription(i, description), FT_OK);
        entries.push_back(serial + "@" + location + " " + description);
    }
    std::string past;
    EXPECT_NE(bus.GetSerialNumber(count, past), FT_OK);
    return entries;
}

TEST(SimUsbBus, ListsEveryProgrammerKeptInTheFolderUnderItsOwnSerialAndLocation) {
    TempDir dir;
    SaveSimState(dir / "Q7", MakeState(0, 0xC1));  // a channel-A serial without the 'A'
    SaveSimState(dir / "P2A", MakeState(2, 0xC1));
    SaveSimState(dir.Path(), MakeState(3, 0x82));        // the first programmer, as always
    SaveSimState(dir / "ZRMA", MakeState(1, 0xC1));      // never a second "ZRMA"
    std::filesystem::create_directories(dir / "empty");  // no state: no programmer

    const std::vector<SimProgrammerFolder> found = FindSimProgrammers(dir.Path());
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].folder, dir.Path());
    EXPECT_EQ(found[1].folder, dir / "P2A");
    EXPECT_EQ(found[2].location, "1-3");

    const auto bus = OpenSimUsbBus(dir.Path());
    EXPECT_EQ(Listing(*bus),
              (std::vector<std::string>{"ZRMA@1-1 Dual RS232 A", "ZRMB@1-1 Dual RS232 B",
                                        "P2A@1-2 Dual RS232 A", "P2B@1-2 Dual RS232 B",
                                        "Q7@1-3 Dual RS232 A", "Q7B@1-3 Dual RS232 B"}));
}

TEST(SimUsbBus, OpensOneProgrammerAtATime) {
    TempDir dir;
    SaveSimState(dir.Path(), MakeState(0, 0xC1));
    SaveSimState(dir / "P2A", MakeState(0, 0xC1));
    const auto bus = OpenSimUsbBus(dir.Path());
    std::uint32_t count = 0;
    bus->GetDeviceCount(count);
    ASSERT_EQ(bus->OpenBySerialNumber("P2A"), FT_OK);
    EXPECT_TRUE(bus->ProgrammerBridge(1).IsOpen());
    EXPECT_FALSE(bus->ProgrammerBridge(0).IsOpen());
    EXPECT_EQ(bus->OpenByIndex(0), FT_DEVICE_NOT_OPENED);  // one handle at a time
    EXPECT_EQ(bus->Close(), FT_OK);
    EXPECT_EQ(bus->Close(), FT_INVALID_HANDLE);
    std::uint8_t byte = 0;
    std::uint32_t got = 0;
    EXPECT_NE(bus->Read(&byte, 1, got), FT_OK);
    EXPECT_EQ(bus->OpenBySerialNumber("P9A"), FT_DEVICE_NOT_FOUND);
}

TEST(SimSerials, FitTheDeviceListAndAFolderName) {
    for (const char* good : {"ZRMA", "P2A", "bench-3_A", "1234567890123456"}) {
        EXPECT_EQ(SimSerialProblem(good), "") << good;
    }
    for (const char* bad : {"", "../x", "a b", "12345678901234567", "ZR/MA"}) {
        EXPECT_NE(SimSerialProblem(bad), "") << bad;
    }
    EXPECT_EQ(ChannelSerial("ZRMA", 'B'), "ZRMB");
    EXPECT_EQ(ChannelSerial("Q7", 'B'), "Q7B");
}

}  // namespace
}  // namespace velto::sim
