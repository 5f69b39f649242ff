#include "app/shared/IspFirmwareUpdater.h"

#include "firmware/ControllerFlasher.h"
#include "firmware/FirmwareUpdateRun.h"
#include "store/ProgramFiles.h"

namespace velto::shared {

std::filesystem::path IspFirmwareUpdater::FirmwareFileFor(const FirmwareUpdateRequest& request) {
    // Identification may not know which controller it met (one that answers '?' could be
    // either); the controller's signature does.
    ControllerFlasher update(bridge_, clock_, prompter_);
    update.ProgramFolder = request.ProgramFolder;
    update.SettingsFolder = request.SettingsFolder;
    update.ChosenProgrammer = request.Programmer;
    return update.FirmwareFileFor(
        ResolveProgramFile(request.ProgramFolder, request.FirmwareFileName));
}

bool IspFirmwareUpdater::UpdateFirmware(const FirmwareUpdateRequest& request, ProgressView& view) {
    FirmwareUpdateRun window(bridge_, clock_, prompter_, view);
    window.ProgramFolder = request.ProgramFolder;
    window.SettingsFolder = request.SettingsFolder;
    window.FirmwareFileName = request.FirmwareFileName;
    window.FirmwareFileOverride = request.FirmwareFile;
    window.ChosenProgrammer = request.Programmer;
    return window.Run() == 0;
}

}  // namespace velto::shared
