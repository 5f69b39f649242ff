#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "link/Bridge.h"
#include "link/Clock.h"

namespace velto::shared {

// Looks up an environment variable; no value when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> ProcessEnvironment(const char* name);

// The bridge and clock of one run, as the environment selects them:
// VELTO_LINK unset or "ftdi" = the real bridge, "sim" = the simulated programmer kept in
// VELTO_SIM_DIR (default: the settings folder's "sim/"), whose protocol waits are virtual
// unless VELTO_SIM_REALTIME=1; VELTO_TRACE=FILE appends every bridge call to FILE;
// VELTO_PROGRAMMER=SERIAL (or a USB location) chooses among several programmers. A simulator
// folder holding several programmers (one folder per serial number) is a bus of all of them.
class LinkSelection {
  public:
    // What a simulator folder without a programmer in it stands for.
    enum class AbsentSimulator {
        Refuse,     // an error naming the folder and how to create a programmer there
        Unplugged,  // no programmer plugged in: the window offers Abort, Retry and Ignore
    };

    // Throws std::runtime_error with the user's text for an unknown VELTO_LINK or a simulator
    // state that is unreadable (or missing, unless `absent` says otherwise). A `clock` given
    // replaces the one the environment selects (tests run the real bridge on a virtual one).
    static std::unique_ptr<LinkSelection> FromEnvironment(
        const EnvironmentLookup& environment = ProcessEnvironment,
        AbsentSimulator absent = AbsentSimulator::Refuse, std::unique_ptr<Clock> clock = nullptr);
    ~LinkSelection();
    LinkSelection(const LinkSelection&) = delete;
    LinkSelection& operator=(const LinkSelection&) = delete;

    Bridge& GetBridge() { return *outer_; }
    Clock& GetClock() { return *clock_; }
    bool Simulated() const { return simulated_; }
    // The simulator's state folder (empty for the real bridge).
    const std::filesystem::path& SimFolder() const { return simFolder_; }
    // The programmer chosen (serial number or USB location); empty: the only one connected.
    const std::string& Programmer() const { return programmer_; }
    // A choice on the command line outranks VELTO_PROGRAMMER.
    void ChooseProgrammer(std::string programmer) { programmer_ = std::move(programmer); }
    // From now on every bridge call is also told on `calls` (without its bytes), on top of a
    // VELTO_TRACE file.
    void TraceCallsTo(std::ostream& calls);
    // The warning to show once when VELTO_TRACE names a file that cannot be written.
    const std::optional<std::string>& TraceWarning() const { return traceWarning_; }

  private:
    LinkSelection() = default;

    std::unique_ptr<Bridge> bridge_;
    std::unique_ptr<Bridge> tracer_;
    std::unique_ptr<Bridge> callTracer_;
    Bridge* outer_ = nullptr;
    std::unique_ptr<Clock> clock_;
    bool simulated_ = false;
    std::filesystem::path simFolder_;
    std::optional<std::string> traceWarning_;
    std::string programmer_;
};

}  // namespace velto::shared
