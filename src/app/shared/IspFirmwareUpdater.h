#pragma once

#include "firmware/FirmwareUpdateRun.h"
#include "link/Bridge.h"
#include "link/Clock.h"
#include "ports/FirmwareUpdater.h"
#include "ports/Prompter.h"

namespace velto::shared {

// Records a firmware update in the write log of `settingsFolder` (none when it is empty).
void LogFirmwareUpdate(const std::filesystem::path& settingsFolder,
                       const FirmwareUpdateReport& report, Prompter& prompter);

// The firmware update that Read offers: the controller is programmed over ISP on the same
// bridge and clock as the run's link, in the progress window Read opened for it.
// Every update is recorded in the write log of the request's settings folder.
class IspFirmwareUpdater final : public FirmwareUpdater {
  public:
    IspFirmwareUpdater(Bridge& bridge, Clock& clock, Prompter& prompter)
        : bridge_(bridge), clock_(clock), prompter_(prompter) {}

    std::filesystem::path FirmwareFileFor(const FirmwareUpdateRequest& request) override;
    bool UpdateFirmware(const FirmwareUpdateRequest& request, ProgressView& view) override;

  private:
    Bridge& bridge_;
    Clock& clock_;
    Prompter& prompter_;
};

}  // namespace velto::shared
