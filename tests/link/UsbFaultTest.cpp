// Faults at the USB level, met by the real bridge's code (FtdiBridge over the stand-in for
// libftdi1): the user reads the link's own messages, never a library's text, and nothing hangs.
#include <gtest/gtest.h>

#include <string>

#include "LinkFixture.h"

namespace velto::linktest {
namespace {

// One fault scenario: the name becomes the test-name suffix, inject changes the USB bus double or
// the simulated bridge, and message is the exact text the link's ProgrammerError must carry.
struct UsbFaultCase {
    const char* name;
    // Both doubles are passed, so a case can fault the USB library side or the programmer side.
    // The function runs after Make, so it changes the doubles that Make has just built.
    void (*inject)(testing::UsbBusDouble&, sim::SimBridge&);
    const char* message;  // "" = identified all the same
};

// The path is set in the constructor, which runs before the test body calls Make, so every case
// goes through the FTDI bridge code.
class UsbFaults : public LinkFixture, public ::testing::WithParamInterface<UsbFaultCase> {
  protected:
    UsbFaults() { path_ = LinkPath::Ftdi; }
};

TEST_P(UsbFaults, EndInTheLinksMessage) {
    // The first argument, 0, is the programmer type that the success branch later expects in
    // Geometry.ProgrammerType.
    Make(0, 0xC1);
    GetParam().inject(*bus_, *sim_);
    std::string message;
    // Only ProgrammerError is caught, so any other exception escapes and fails the case. A call
    // that succeeds leaves message empty, which matches the rows that expect success.
    try {
        prog_->IdentifyProgrammer();
    } catch (const ProgrammerError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, GetParam().message);
    if (message.empty()) {
        EXPECT_TRUE(prog_->Connected);
        EXPECT_EQ(prog_->Geometry.ProgrammerType, 0);
    }
    // However the bytes failed, the bridge never waited longer than its idle limit per read.
    EXPECT_LE(route_->UsbClock().NowMs(), 64 * FtdiBridge::kReadIdleTimeoutMs);
}

// The ten rows cover library start-up, listing, opening, EEPROM, read, write and cable faults,
// plus one slow but valid delivery. The last lambda names each instantiation after its row.
INSTANTIATE_TEST_SUITE_P(
    Faults, UsbFaults,
    ::testing::Values(UsbFaultCase{"LibraryCannotStart",
                                   [](testing::UsbBusDouble& bus, sim::SimBridge&) {
                                       // With no library context left, the failure gives the same
                                       // message as an empty or unscannable bus.
                                       bus.Faults().contextsLeft = 0;
                                   },
                                   "No USB devices found!"},
                      UsbFaultCase{"BusCannotBeScanned",
                                   [](testing::UsbBusDouble& bus, sim::SimBridge&) {
                                       bus.Faults().findAllFails = true;
                                   },
                                   "No USB devices found!"},
                      UsbFaultCase{"GoneBetweenListingAndOpening",
                                   [](testing::UsbBusDouble& bus, sim::SimBridge&) {
                                       // The chip still appears in the listing but cannot be
                                       // opened, which produces a message different from an empty
                                       // bus.
                                       bus.Chips()[0].vanishesBeforeOpen = true;
                                   },
                                   "USB device was not found"},
                      UsbFaultCase{"OnlyForeignChips",
                                   [](testing::UsbBusDouble& bus, sim::SimBridge&) {
                                       // Only a chip with a different product id remains, so
                                       // listing succeeds but no programmer bridge can be opened.
                                       bus.Chips().clear();
                                       bus.PlugForeign(0x6001, "FT232R USB UART", "A1");
                                   },
                                   "Error Opening USB Port - unplug and reconnect dongle"},
                      UsbFaultCase{"EepromUnreadable",
                                   [](testing::UsbBusDouble& bus, sim::SimBridge&) {
                                       // The chip opens, but its EEPROM user area cannot be read,
                                       // so the dongle is reported as not recognised.
                                       bus.Faults().eepromReadFails = true;
                                   },
                                   "USB dongle not recognised - unplug and reconnect dongle"},
                      UsbFaultCase{"BytesNeverCome",
                                   [](testing::UsbBusDouble& bus, sim::SimBridge&) {
                                       // Writes go out but no reply byte ever arrives, so each
                                       // read runs into the bridge's idle timeout. The
                                       // elapsed-time bound checks that this does not multiply
                                       // without limit.
                                       bus.Faults().bytesLost = true;
                                   },
                                   "Programmer not responding - USB read timed out"},
                      UsbFaultCase{"ReadErrorMidway",
                                   [](testing::UsbBusDouble& bus, sim::SimBridge&) {
                                       // Three reads succeed before a read error. This gives
                                       // "Programmer not Detected", which differs from the timeout
                                       // text.
                                       bus.Faults().readsBeforeError = 3;
                                   },
                                   "Programmer not Detected"},
                      UsbFaultCase{"ShortWrites",
                                   [](testing::UsbBusDouble& bus, sim::SimBridge&) {
                                       // Each write puts one byte fewer than requested.
                                       bus.Faults().writeShortBy = 1;
                                   },
                                   "Programmer not Detected"},
                      UsbFaultCase{"CablePulled",
                                   [](testing::UsbBusDouble&, sim::SimBridge& sim) {
                                       // The simulated chip leaves the bus after 40 bytes. That
                                       // happens mid-exchange, so it shows up as a read timeout.
                                       sim.Faults().unplugAfterBytes = 40;
                                   },
                                   "Programmer not responding - USB read timed out"},
                      UsbFaultCase{"BytesInSmallLatePieces",
                                   [](testing::UsbBusDouble& bus, sim::SimBridge&) {
                                       // Bytes arrive one per read, and only after 16 empty reads.
                                       // Identification must still succeed and stay within the
                                       // time bound.
                                       bus.Faults().readPiece = 1;
                                       bus.Faults().emptyReadsFirst = 16;
                                   },
                                   ""}),
    [](const ::testing::TestParamInfo<UsbFaultCase>& param) { return param.param.name; });

}  // namespace
}  // namespace velto::linktest
