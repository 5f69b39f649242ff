#pragma once

#include <cstdint>

#include "slot/SlotBuildRecord.h"
#include "window/EraseOptionsDialogModel.h"
#include "window/MainWindowModel.h"

namespace velto {

// The "Erase Options" dialog's logic: which erase choices the device's programming algorithm
// (SlotBuildRecord's Algorithm) offers, and the erase code that OK makes of the choice. The
// constructor attaches OK's handler; the front end runs EnableChoicesForDevice when it opens the
// dialog and closes it on OK or Cancel (Cancel changes nothing).
class EraseOptions {
  public:
    EraseOptions(ui::EraseOptionsDialogModel& dialog, ui::MainWindowModel& window,
                 SlotBuildRecord& data);
    EraseOptions(const EraseOptions&) = delete;
    EraseOptions& operator=(const EraseOptions&) = delete;

    // The dialog opening: its choices enabled for the device.
    void EnableChoicesForDevice();
    // OK: sets "Bulk Erase" (running its handler when it changes) and ProgramModeCode.
    void ApplyChoice();

  private:
    ui::EraseOptionsDialogModel& dialog_;
    ui::MainWindowModel& w_;
    SlotBuildRecord& data_;
};

}  // namespace velto
