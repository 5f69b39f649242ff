// A simulated programmer kept in a folder between runs.
#include <gtest/gtest.h>

#include <fstream>

#include "SimWire.h"
#include "support/TempDir.h"

namespace velto::sim {
namespace {

using testing::Wire;
using velto::testing::TempDir;
using velto::testing::WriteTextFile;

TEST(SimStateFolder, SavedStateLoadsBackUnchanged) {
    TempDir dir;
    SimState state = MakeState(2, 0x7E);
    state.dataFlash[12345] = 0x42;
    state.binaryPageMode = false;
    state.controller.lowFuse = 0xE1;
    state.eepromMarker = false;
    SaveSimState(dir.Path(), state);

    const SimState loaded = LoadSimState(dir.Path());
    EXPECT_EQ(loaded.type, 2);
    EXPECT_EQ(loaded.firmwareVersion, 0x7E);
    EXPECT_EQ(loaded.dataFlash, state.dataFlash);
    EXPECT_EQ(loaded.controller.flash, state.controller.flash);
    EXPECT_EQ(loaded.controller.signature, state.controller.signature);
    EXPECT_EQ(loaded.controller.lowFuse, 0xE1);
    EXPECT_FALSE(loaded.binaryPageMode);
    EXPECT_FALSE(loaded.eepromMarker);
    EXPECT_TRUE(loaded.voltageSense);
}

TEST(SimStateFolder, AProgrammerWithoutFirmwareStaysWithout) {
    TempDir dir;
    SimState state = MakeState(0, 0xC1);
    state.firmwareVersion.reset();
    SaveSimState(dir.Path(), state);
    EXPECT_FALSE(LoadSimState(dir.Path()).firmwareVersion.has_value());
}

TEST(SimStateFolder, MissingOrDamagedStateIsReportedWithItsPath) {
    TempDir dir;
    try {
        LoadSimState(dir.Path());
        FAIL() << "no state";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(dir.Path().string()), std::string::npos);
    }
    SaveSimState(dir.Path(), MakeState(0, 0xC1));
    WriteTextFile(dir / "dataflash.bin", "short");
    EXPECT_THROW(LoadSimState(dir.Path()), std::runtime_error);
}

TEST(SimStateFolder, PersistentBridgeSavesDataFlashChangesAtClose) {
    TempDir dir;
    SaveSimState(dir.Path(), MakeState(3, 0x82));
    {
        std::unique_ptr<SimBridge> bridge = OpenPersistentSim(dir.Path());
        Wire wire(*bridge);
        wire.StartFirmware();
        // Erase the block at page 8 after marking it.
        bridge->State().dataFlash[8 * 1024] = 0x00;
        for (std::uint8_t b : {std::uint8_t{'E'}, std::uint8_t{0x00}, std::uint8_t{0x20},
                               std::uint8_t{0x00}, std::uint8_t{'P'}}) {
            wire.Exchange(b);
        }
        // A page write at page 3.
        wire.Transfer({'W', 0x00, 0x0C, 0x00, 0x02, 0x00, 0xAB, 0xCD});
        EXPECT_EQ(bridge->Close(), FT_OK);
        EXPECT_EQ(LoadSimState(dir.Path()).dataFlash[3 * 1024 + 1], 0xCD);
    }
    EXPECT_EQ(LoadSimState(dir.Path()).dataFlash[8 * 1024], 0xFF);
}

// A page is in the folder from the moment it is written, so a run that is killed before its
// link closes leaves the DataFlash as the hardware would be.
TEST(SimStateFolder, APageWrittenIsKeptBeforeTheLinkCloses) {
    TempDir dir;
    SaveSimState(dir.Path(), MakeState(3, 0x82));
    std::unique_ptr<SimBridge> bridge = OpenPersistentSim(dir.Path());
    Wire wire(*bridge);
    wire.StartFirmware();
    wire.Transfer({'W', 0x00, 0x0C, 0x00, 0x02, 0x00, 0xAB, 0xCD});
    EXPECT_EQ(LoadSimState(dir.Path()).dataFlash[3 * 1024 + 1], 0xCD);
}

// Faults set in the folder while a program holds the bridge (the window) apply from its next
// connection, with their counts started afresh; cleared, the programmer is plugged in again.
TEST(SimStateFolder, FaultsSetMeanwhileApplyAtTheNextConnection) {
    TempDir dir;
    SaveSimState(dir.Path(), MakeState(3, 0x82));
    std::unique_ptr<SimBridge> bridge = OpenPersistentSim(dir.Path());
    std::uint32_t count = 0;
    ASSERT_EQ(bridge->GetDeviceCount(count), FT_OK);
    ASSERT_GT(count, 0u);

    SetSimFault(dir.Path(), *FindSimFault("unplug-after-bytes"), 0);
    ASSERT_EQ(bridge->GetDeviceCount(count), FT_OK);
    EXPECT_EQ(bridge->Faults().unplugAfterBytes, 0u);
    ASSERT_EQ(bridge->OpenBySerialNumber(std::string(kProgrammerSerial)), FT_OK);
    std::uint32_t put = 0;
    const std::uint8_t byte = 0x80;
    EXPECT_EQ(bridge->Write(&byte, 1, put), FT_IO_ERROR);
    bridge->Close();
    ASSERT_EQ(bridge->GetDeviceCount(count), FT_OK);
    EXPECT_EQ(count, 0u) << "unplugged";

    ClearSimFaults(dir.Path());
    ASSERT_EQ(bridge->GetDeviceCount(count), FT_OK);
    EXPECT_GT(count, 0u) << "plugged in again";
}

}  // namespace
}  // namespace velto::sim
