#include "window/MainWindowModel.h"

namespace velto::ui {

MainWindowModel::MainWindowModel() {
    Window.SetHint(
        "Red Error Codes: 2- Error, 3- Data, 4- Code, 5- User ID, 6- Config, 7- Device ID");
    DeviceCombo.SetHint(
        "Some devices have F and LF versions.\r\nMake sure you choose the correct one\r\nor you "
        "will get an ID mismatch");
    MaskUnusedFusesCheck.SetHint("Set Unimplemented Configuration Bits to 0");
    PreserveBootCheck.SetHint("No Flash Verify with Preserve Boot Block");
    ProgramOpsGroup.SetHint("Program Code only may also Program Configuration Bytes");
    Vdd3V3Check.SetHint(
        "For LF devices - Uncheck to give 5VDD if erase and programming errors occur");
    ProfilePanel.SetHint("Loads and saves filename, device and programming checkboxes and options");
    LoadProfileButton.SetHint("Loads filename, device and programming checkboxes and options");
    SaveProfileButton.SetHint("Saves filename, device and programming checkboxes and options");
    ProgramCountSpin.SetHint(kErrorCodesHint);
    PageDelaySpin.SetHint("Dataflash delay");
    HalfDelaySpin.SetHint("Dataflash delay");
    LinkSpeedCombo.SetHint("Loader Speed");
    SlotGrid.SetHint("Right Click to Show Details and Copy");
    ShowDetailsButton.SetHint("Update settings with slot details");
    DescriptionCaption.SetHint("Maximum 28 Characters");
    DescriptionEdit.SetHint("Maximum 28 Characters");
    SelectedDescriptionEdit.SetReadOnly(true);
    SelectedDescriptionEdit.SetMaxLength(28);
    LedRepeatCaption.SetHint(
        "Red Error Codes: 2- Error, 3- Data, 4- Code, 5- User ID, 6- Config, 7- Device ID");
    LedRepeatSpin.SetHint(kErrorCodesHint);
    WholeUnitPanel.SetHint("Advanced Functions - Modify Whole Programmer");
    EraseUnitButton.SetHint(kWholeProgrammerHint);
    FindNameButton.SetHint("This buttons searches the whole programmer list");
    CopyUnitButton.SetHint(kWholeProgrammerHint);
    LoadUnitButton.SetHint(kWholeProgrammerHint);
    StoredFileNameLabel.SetColour(TextColour::Red);
}

}  // namespace velto::ui
