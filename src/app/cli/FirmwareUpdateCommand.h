#pragma once

#include "app/cli/CliCommand.h"
#include "hex/MemoryImage.h"

namespace velto::cli {

// velto firmware update [FILE.upd] [--yes]: identifies the programmer, asks as Read does when
// it offers new firmware, programs the controller and identifies the programmer again.
int RunFirmwareUpdateCommand(CliContext& ctx, const Args& args);

// Puts the bytes into `image` from which the simulated programmer learns the version of the
// firmware it was given (the simulator's marker), for firmware files meant for the simulator.
void PlaceSimulatorVersionMarker(MemoryImage& image, std::uint8_t version);

}  // namespace velto::cli
