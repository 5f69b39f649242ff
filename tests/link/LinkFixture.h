#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/FtdiBridge.h"
#include "link/ProgrammerLink.h"
#include "link/TracingBridge.h"
#include "sim/SimBridge.h"
#include "support/ForwardingBridge.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "usb/ProgrammerRoute.h"
#include "usb/UsbBusDouble.h"

namespace velto::linktest {

using testing::ForwardingBridge;

inline const char* const kDefaultSettings =
    "[AppSetting]\n"
    "PCZRM=5.0.0\n"
    "PCSUPER=5.1.0\n"
    "FirmwareZRM=FirmWare\\zrmpicusb.upd\n"
    "SVERZRM=$C1\n"
    "FirmwareZRMSuper=FirmWare\\brennick.upd\n"
    "SVERZRMSUPER=$82\n"
    "HVERZRM=02\n";

using testing::LinkPath;
using testing::LinkPathName;

// A link to a simulated programmer on the virtual clock, with a traced bridge and a program
// folder holding progsetting.ini. The path to the programmer is SimBridge unless `path_` says
// otherwise; either way `sim_` holds the programmer's state and its bridge chip.
class LinkFixture : public ::testing::Test {
  protected:
    void Make(int type, std::uint8_t firmwareVersion, sim::SimFaults faults = {}) {
        Detach();
        sim_ = std::make_unique<sim::SimBridge>(sim::MakeState(type, firmwareVersion), faults);
        Attach();
    }
    void Make(sim::SimState state, sim::SimFaults faults = {}) {
        Detach();
        sim_ = std::make_unique<sim::SimBridge>(std::move(state), faults);
        Attach();
    }
    void WriteSettings(const std::string& text) {
        testing::WriteTextFile(dir_ / "progsetting.ini", text);
    }
    // The version a freshly identified programmer of this type must report.
    static std::uint8_t ExpectedVersion(int type) { return type == 3 ? 0x82 : 0xC1; }

    std::vector<std::string> TraceLines() const {
        std::vector<std::string> lines;
        std::istringstream in(testing::ReadTextFile(trace_));
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // Whether any write in the trace carried exactly these bytes.
    bool TraceHasWrite(const std::string& hex) const {
        for (const std::string& line : TraceLines()) {
            if (line.rfind("Write ", 0) == 0 && line.size() >= hex.size() &&
                line.compare(line.size() - hex.size(), hex.size(), hex) == 0) {
                return true;
            }
        }
        return false;
    }

    // The trace lines after the first `from` ones.
    std::vector<std::string> TraceSince(std::size_t from) const {
        const std::vector<std::string> lines = TraceLines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())),
                lines.end()};
    }
    // The bytes sent one at a time (SendByte / ReceiveByte), as hex, in order.
    static std::vector<std::string> ExchangedBytes(const std::vector<std::string>& lines) {
        static const std::string kExchange = "Write 4 -> 0 put=4: 31 00 00 ";
        std::vector<std::string> bytes;
        for (const std::string& line : lines) {
            if (line.rfind(kExchange, 0) == 0) {
                bytes.push_back(line.substr(kExchange.size()));
            }
        }
        return bytes;
    }

    LinkPath path_ = LinkPath::Sim;
    testing::TempDir dir_;
    std::filesystem::path trace_ = dir_ / "trace.txt";
    VirtualClock clock_;
    testing::ScriptedPrompter prompter_;
    std::unique_ptr<sim::SimBridge> sim_;
    std::unique_ptr<testing::ProgrammerRoute> route_;
    testing::UsbBusDouble* bus_ = nullptr;  // on the FtdiBridge path
    std::unique_ptr<TracingBridge> tracer_;
    std::unique_ptr<ProgrammerLink> prog_;

  private:
    void Detach() {
        prog_.reset();
        tracer_.reset();
        route_.reset();
    }
    void Attach() {
        route_ = std::make_unique<testing::ProgrammerRoute>(*sim_, path_);
        bus_ = route_->Bus();
        tracer_ = std::make_unique<TracingBridge>(route_->GetBridge(), trace_);
        prog_ = std::make_unique<ProgrammerLink>(*tracer_, clock_, prompter_);
        prog_->ProgramFolder = dir_.Path();
        prog_->SettingsFolder = dir_.Path();
        if (!std::filesystem::exists(dir_ / "progsetting.ini")) {
            WriteSettings(kDefaultSettings);
        }
    }
};

// A fixture whose tests run once over each path.
template <class Fixture>
class OverBothPaths : public Fixture, public ::testing::WithParamInterface<LinkPath> {
  protected:
    OverBothPaths() { this->path_ = this->GetParam(); }
};

inline const auto kBothPaths = ::testing::Values(LinkPath::Sim, LinkPath::Ftdi);
inline std::string PathCaseName(const ::testing::TestParamInfo<LinkPath>& param) {
    return LinkPathName(param.param);
}

}  // namespace velto::linktest
