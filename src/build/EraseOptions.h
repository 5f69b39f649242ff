#pragma once

#include <cstdint>

#include "build/TData.h"
#include "ui/MainWindow.h"

namespace velto {

// The "Erase Options" dialog's logic: which erase choices the device's programming algorithm
// (TData's Column) offers, and the erase code that OK makes of the choice. The constructor
// attaches OK's handler; the front end runs FormShow when it opens the dialog and closes it
// on OK or Cancel (Cancel changes nothing).
class EraseOptions {
  public:
    EraseOptions(ui::EraseOpsForm& dialog, ui::MainWindow& window, TData& data);
    EraseOptions(const EraseOptions&) = delete;
    EraseOptions& operator=(const EraseOptions&) = delete;

    // The dialog opening: its choices enabled for the device.
    void FormShow() { DisplayOpsSelects(); }
    void DisplayOpsSelects();
    // OK: sets "Bulk Erase" (running its handler when it changes) and ProgramModeCode.
    void GetEraseFlag();

  private:
    ui::EraseOpsForm& dialog_;
    ui::MainWindow& w_;
    TData& data_;
};

}  // namespace velto
