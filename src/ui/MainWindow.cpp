/*
 * Fills in the hints and the few settings that the main window's member initialisers do not give,
 * and gives the Erase Options dialog a defaulted constructor.
 */
#include "ui/MainWindow.h"

namespace velto::ui {

// The body runs after every member is built and before anyone can subscribe, so these setters
// reach no observer; each change only lands in the control's own fields.
MainWindow::MainWindow() {
    Window.SetHint(
        "Red Error Codes: 2- Error, 3- Data, 4- Code, 5- User ID, 6- Config, 7- Device ID");
    deviceList.SetHint(
        "Some devices have F and LF versions.\r\nMake sure you choose the correct one\r\nor you "
        "will get an ID mismatch");
    unusedFuses.SetHint("Set Unimplemented Configuration Bits to 0");
    bootSave.SetHint("No Flash Verify with Preserve Boot Block");
    ProgramOps.SetHint("Program Code only may also Program Configuration Bytes");
    VDD_Voltage.SetHint(
        "For LF devices - Uncheck to give 5VDD if erase and programming errors occur");
    Panel2.SetHint("Loads and saves filename, device and programming checkboxes and options");
    LoadProfile.SetHint("Loads filename, device and programming checkboxes and options");
    SaveProfile.SetHint("Saves filename, device and programming checkboxes and options");
    ProgCount.SetHint(kErrorCodesHint);
    DataFlashDel.SetHint("Dataflash delay");
    HalfDelay.SetHint("Dataflash delay");
    ComboBox1.SetHint("Loader Speed");
    StringGrid1.SetHint("Right Click to Show Details and Copy");
    BitBtn1.SetHint("Update settings with slot details");
    Label12.SetHint("Maximum 28 Characters");
    ProgCaption.SetHint("Maximum 28 Characters");
    // The 28-character limit set here matches the hints given to Label12 and ProgCaption, but
    // ProgCaption itself keeps MaxLength 0, which is no limit.
    ProgCaption2.SetReadOnly(true);
    ProgCaption2.SetMaxLength(28);
    Label6.SetHint(
        "Red Error Codes: 2- Error, 3- Data, 4- Code, 5- User ID, 6- Config, 7- Device ID");
    SpinEdit1.SetHint(kErrorCodesHint);
    Panel1.SetHint("Advanced Functions - Modify Whole Programmer");
    EraseButton.SetHint(kWholeProgrammerHint);
    FindButton.SetHint("This buttons searches the whole programmer list");
    CopyButton.SetHint(kWholeProgrammerHint);
    LoadButton.SetHint(kWholeProgrammerHint);
    // Label20 starts with an empty caption, so setting red now means any text put in it later is
    // drawn red without another colour change.
    Label20.SetColour(TextColour::Red);
}

EraseOpsForm::EraseOpsForm() = default;

}  // namespace velto::ui
