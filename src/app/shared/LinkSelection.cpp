#include "app/shared/LinkSelection.h"

#include <cstdlib>
#include <stdexcept>

#include "link/FtdiBridge.h"
#include "link/TracingBridge.h"
#include "sim/SimBridge.h"
#include "sim/SimProgrammerFolders.h"
#include "store/ProgramFiles.h"

namespace velto::shared {

std::optional<std::string> ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

LinkSelection::~LinkSelection() = default;

std::unique_ptr<LinkSelection> LinkSelection::FromEnvironment(const EnvironmentLookup& environment,
                                                              AbsentSimulator absent,
                                                              std::unique_ptr<Clock> clock) {
    std::unique_ptr<LinkSelection> selection(new LinkSelection());
    const std::string link = environment("VELTO_LINK").value_or("");

    if (link.empty() || link == "ftdi") {
        selection->clock_ = clock ? std::move(clock) : std::make_unique<SystemClock>();
        selection->bridge_ = std::make_unique<FtdiBridge>(*selection->clock_);
    } else if (link == "sim") {
        const std::optional<std::string> dir = environment("VELTO_SIM_DIR");
        selection->simFolder_ =
            dir && !dir->empty() ? std::filesystem::path(*dir) : UserSettingsFolder() / "sim";
        const std::vector<sim::SimProgrammerFolder> found =
            sim::FindSimProgrammers(selection->simFolder_);
        const bool onlyTheFirst =
            found.size() == 1 && found.front().folder == selection->simFolder_;
        if (absent == AbsentSimulator::Unplugged && found.empty()) {
            // A bridge with nothing plugged in, as the real one without a programmer.
            auto unplugged = std::make_unique<sim::SimBridge>(sim::SimState{}, sim::SimFaults{});
            unplugged->Devices().clear();
            selection->bridge_ = std::move(unplugged);
        } else if (found.empty() || onlyTheFirst) {
            // Its own error names the folder and how to create a simulated programmer there.
            selection->bridge_ = sim::OpenPersistentSim(selection->simFolder_);
        } else {
            selection->bridge_ = sim::OpenSimUsbBus(selection->simFolder_);
        }
        selection->simulated_ = true;
        if (clock) {
            selection->clock_ = std::move(clock);
        } else if (environment("VELTO_SIM_REALTIME").value_or("") == "1") {
            selection->clock_ = std::make_unique<SystemClock>();
        } else {
            selection->clock_ = std::make_unique<VirtualClock>();
        }
    } else {
        throw std::runtime_error("VELTO_LINK must be 'ftdi' or 'sim', not '" + link + "'");
    }

    selection->programmer_ = environment("VELTO_PROGRAMMER").value_or("");
    selection->outer_ = selection->bridge_.get();
    const std::string trace = environment("VELTO_TRACE").value_or("");
    if (!trace.empty()) {
        auto tracer = std::make_unique<TracingBridge>(*selection->bridge_, trace);
        if (!tracer->Writable()) {
            std::string warning = "VELTO_TRACE names ";
            warning += trace;
            warning += ", which cannot be written: the bridge calls are not traced";
            selection->traceWarning_ = std::move(warning);
        }
        selection->tracer_ = std::move(tracer);
        selection->outer_ = selection->tracer_.get();
    }
    return selection;
}

void LinkSelection::TraceCallsTo(std::ostream& calls) {
    callTracer_ = std::make_unique<TracingBridge>(*outer_, calls);
    outer_ = callTracer_.get();
}

}  // namespace velto::shared
