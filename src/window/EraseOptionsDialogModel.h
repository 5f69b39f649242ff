#pragma once

#include "window/Controls.h"

namespace velto::ui {

// The "Erase Options" dialog: nine exclusive erase choices, some disabled for the device.
struct EraseOptionsDialogModel {
    EraseOptionsDialogModel();

    Label Window{"EraseOptionsDialog", "Erase Options"};
    // RadioButton1..RadioButton9 are items 0..8.
    RadioGroup Choices{
        "Choices",
        "",
        {"Erase config, code, data and user ID", "Erase config, code and user ID",
         "Erase config, code and data", "Erase config and code", "Erase code, data and user ID",
         "Erase code and user ID", "Erase code and data", "Erase code", "Erase data"},
        0};
    Button OK{"OK", "OK"};
    Button Cancel{"Cancel", "Cancel"};
};

}  // namespace velto::ui
