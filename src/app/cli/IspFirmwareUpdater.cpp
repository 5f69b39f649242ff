#include "app/cli/IspFirmwareUpdater.h"

#include "firmware/FirmwareUpdateWindow.h"

namespace velto::cli {

bool IspFirmwareUpdater::UpdateFirmware(const FirmwareUpdateRequest& request, ProgressView& view) {
    TFirmwareUpdateWindow window(bridge_, clock_, prompter_, view);
    window.ProgramFolder = request.ProgramFolder;
    window.SettingsFolder = request.SettingsFolder;
    window.FirmwareFileName = request.FirmwareFileName;
    return window.execute() == 0;
}

}  // namespace velto::cli
