#pragma once

#include "link/Bridge.h"
#include "link/Clock.h"
#include "ports/FirmwareUpdater.h"
#include "ports/Prompter.h"

namespace velto::shared {

// The firmware update that Read offers: the controller is programmed over ISP on the same
// bridge and clock as the run's link, in the progress window Read opened for it.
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
