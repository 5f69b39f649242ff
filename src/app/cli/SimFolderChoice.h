#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/cli/CliCommand.h"

namespace velto::cli {

// The state folder a `velto sim` command acts on, under `base` (--dir, else VELTO_SIM_DIR or
// the settings folder's sim/): the chosen programmer's (`serial`, else --programmer, else
// VELTO_PROGRAMMER; by serial number, or by the USB location the simulator gives it). Init
// passes its --serial as `serial` (empty when not given) and without any choice creates in
// `base` itself, as always; the other commands pass none and then act on the "ZRMA" one kept
// in `base`, or the only programmer kept there when it is another. No value after a message on
// stderr; `failure` is then the exit status (2 when the choice is missing or malformed).
std::optional<std::filesystem::path> ChooseSimFolder(CliContext& ctx, const std::string& command,
                                                     const std::filesystem::path& base,
                                                     const std::optional<std::string>& serial,
                                                     int& failure);

}  // namespace velto::cli
