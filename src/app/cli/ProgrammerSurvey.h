#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/CliCommand.h"
#include "app/shared/LinkSelection.h"
#include "link/ConnectedProgrammers.h"

namespace velto::cli {

// One connected programmer as `velto programmers` reports it: where it is in the device list
// and, once identified, what it is.
struct SurveyedProgrammer {
    ListedProgrammer Listed;
    bool Identified = false;
    std::optional<int> Type;
    std::optional<std::uint8_t> FirmwareVersion;  // as the programmer reported it
    std::optional<std::uint8_t> ExpectedFirmwareVersion;
    std::optional<std::uint8_t> HardwareVersion;
    // Why it could not be identified (the link's message); empty when it was.
    std::string Problem;
};

// Every programmer's bridge on `selection`, each identified in turn (a link of its own,
// opened by what names it alone and closed again). Raises ProgrammerError with the link's
// message when there is none ("No USB devices found!", "No USB Dongle available", ...).
std::vector<SurveyedProgrammer> SurveyProgrammers(CliContext& ctx,
                                                  shared::LinkSelection& selection);

}  // namespace velto::cli
