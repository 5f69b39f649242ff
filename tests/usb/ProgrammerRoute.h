#pragma once

#include <memory>
#include <string>

#include "link/Bridge.h"
#include "link/Clock.h"
#include "link/FtdiBridge.h"
#include "sim/Ft2232Chip.h"
#include "sim/SimBridge.h"
#include "usb/UsbBusDouble.h"

namespace velto::testing {

// The two ways a test reaches a simulated programmer: the Bridge-level simulator, or the real
// USB bridge's code (FtdiBridge) over the stand-in for libftdi1 and a simulated USB bus.
enum class LinkPath { Sim, Ftdi };

inline std::string LinkPathName(LinkPath path) {
    return path == LinkPath::Sim ? "OverSimBridge" : "OverFtdiBridge";
}

// The bridge a link uses to reach the programmer of `programmer` by `path`: the simulated
// bridge itself, or an FtdiBridge whose USB bus holds that programmer's chip.
class ProgrammerRoute {
  public:
    ProgrammerRoute(sim::SimBridge& programmer, LinkPath path) : programmer_(programmer) {
        if (path == LinkPath::Ftdi) {
            bus_ = std::make_unique<UsbBusDouble>();
            bus_->PlugProgrammer(programmer.Chip());
            ftdi_ = std::make_unique<FtdiBridge>(usbClock_);
        }
    }

    Bridge& GetBridge() {
        return ftdi_ ? static_cast<Bridge&>(*ftdi_) : static_cast<Bridge&>(programmer_);
    }
    // The USB bus of the FtdiBridge path; none on the simulated bridge's.
    UsbBusDouble* Bus() { return bus_.get(); }
    // The USB bridge's own waits for bytes, apart from the protocol's.
    VirtualClock& UsbClock() { return usbClock_; }

  private:
    sim::SimBridge& programmer_;
    VirtualClock usbClock_;
    std::unique_ptr<UsbBusDouble> bus_;
    std::unique_ptr<FtdiBridge> ftdi_;
};

}  // namespace velto::testing
