#pragma once

#include <string>

#include "slot/SlotDescription.h"
#include "window/Controls.h"
#include "window/UsageBar.h"

namespace velto::ui {

// Texts shared by several controls.
inline constexpr const char* kErrorCodesHint =
    "Red Error Codes: 2- ICSP Entry Fail, 3- Data, 4- Code, 5- User ID, 6- Config, 7- Device "
    "ID, 8- Count Limit Reached, 9- Programmer or Slot Empty";
inline constexpr const char* kWholeProgrammerHint =
    "These buttons modify the whole programmer, so use with care";

// Index of each "PIC Family" item; the fourth is offered only for some programmers.
enum FamilyIndex : std::int32_t { kFamily18F = 0, kFamily16F = 1, kFamily18J = 2, kFamily18K = 3 };
// "Program Options" items.
enum ProgramOpsIndex : std::int32_t { kProgramAll = 0, kProgramDataOnly = 1, kProgramCodeOnly = 2 };
// "Programming Mode" items.
enum ProgModeIndex : std::int32_t { kLowVoltage = 0, kHighVoltage = 1 };

// The main window's controls with their captions, hints and defaults, as the window is
// created. The behaviour (handlers) is attached by the layers that own it; front ends draw
// the controls and turn the user's actions into the controls' user actions.
struct MainWindowModel {
    MainWindowModel();

    // The window's own caption and hint.
    Label Window{"MainWindow", "Velto Super Programmer Loader v1.0.0"};

    Label StoredFileNameLabel{"StoredFileNameLabel", ""};
    Label HexFileCaption{"HexFileCaption", "File Name"};
    Edit HexFileEdit{"HexFileEdit", ""};
    Button BrowseHexButton{"BrowseHexButton", "Browse"};

    RadioGroup FamilyGroup{"FamilyGroup", "PIC Family", {"PIC18F", "PIC16F-PIC12F", "PIC18 J "}, 0};
    Label DeviceCaption{"DeviceCaption", "Device"};
    ComboBox DeviceCombo{"DeviceCombo", {}, -1, true};

    Button EraseOptionsButton{"EraseOptionsButton", "Erase Options", false};
    Button PrinterPortButton{"PrinterPortButton", "Port Select"};
    Button UploadButton{"UploadButton", "Upload", false};
    Button HelpButton{"HelpButton", "Help", false};

    CheckBox MatchDeviceIdCheck{"MatchDeviceIdCheck", "Match Device ID", false};
    CheckBox VerifyConfigCheck{"VerifyConfigCheck", "Verify Configuration Bytes", false};
    CheckBox MaskUnusedFusesCheck{"MaskUnusedFusesCheck", "Mask Unimplemented Fuses to 0", false};
    CheckBox ProgramUserIdCheck{"ProgramUserIdCheck", "Program User ID", true};
    CheckBox PreserveDataCheck{"PreserveDataCheck", "Preserve Data Memory", false};
    CheckBox PreserveBootCheck{"PreserveBootCheck", "Preserve Boot Block", false, false};

    Panel ProgramOpsFrame{"ProgramOpsFrame", ""};
    RadioGroup ProgramOpsGroup{"ProgramOpsGroup",
                               "Program Options",
                               {"Program All", "Program Data Only", "Program Code Only"},
                               kProgramAll};
    Label DataOnlyNoteLabel{
        "DataOnlyNoteLabel",
        "'Program Data Only' will only work if Data Protection (CPD) is disabled"};

    Panel ProgModeFrame{"ProgModeFrame", ""};
    RadioGroup ProgModeGroup{"ProgModeGroup",
                             "Programming Mode",
                             {"Low Voltage Programming", "High Voltage Programming"},
                             kHighVoltage};
    Label LvpNoteLabel{"LvpNoteLabel", "Progmodelabel"};

    CheckBox BulkEraseCheck{"BulkEraseCheck", "Bulk Erase", true};
    Label TargetSupplyLabel{"TargetSupplyLabel",
                            "Bulk erase only works if target voltage is above 4.5V"};
    Label BulkEraseNote1Label{"BulkEraseNote1Label",
                              "Below 4.5V uncheck Bulk Erase. Locked devices"};
    Label BulkEraseNote2Label{"BulkEraseNote2Label", "cannot be reprogrammed without Bulk Erase."};
    CheckBox Vdd3V3Check{"Vdd3V3Check", "3.3V VDD Voltage Output ", false};
    Label SlotListTitle{"SlotListTitle", "Program Operations"};

    Panel ProfilePanel{"ProfilePanel", ""};
    Label ProfilePanelTitle{"ProfilePanelTitle", "Program Slot Options"};
    Button LoadProfileButton{"LoadProfileButton", "Load Profile"};
    Button SaveProfileButton{"SaveProfileButton", "Save Profile"};

    CheckBox LimitProgramsCheck{"LimitProgramsCheck", "Limit Programs Allowed", false, false};
    Label ProgramCountCaption{"ProgramCountCaption", "Number of Programs", false};
    SpinEdit ProgramCountSpin{"ProgramCountSpin", 1, 65535, 10};

    Label PageDelayCaption{"PageDelayCaption", "Page Delay", false};
    SpinEdit PageDelaySpin{"PageDelaySpin", 1, 255, 40, false};
    Label HalfDelayCaption{"HalfDelayCaption", "Half Delay", false};
    SpinEdit HalfDelaySpin{"HalfDelaySpin", 1, 255, 10, false};
    Label SpeedCaption{"SpeedCaption", "Speed", false};
    ComboBox LinkSpeedCombo{"LinkSpeedCombo",
                            {"0 - Fastest", "1 - Fast", "2 - Medium Fast", "3 - Medium",
                             "4 - Medium Slow", "5 - Slow", "6 - Very Slow", "7 - Slowest"},
                            1,
                            false,
                            false};

    Grid SlotGrid{"SlotGrid", {231, 132, 90}};
    // The grid's pop-up menu.
    Button CopyAllAction{"CopyAllAction", "Copy All To Clipboard"};
    Button ShowDetailsAction{"ShowDetailsAction", "Show Slot Details"};
    Button CopyCellAction{"CopyCellAction", "Copy Cell"};
    Button ReadFingerprintAction{"ReadFingerprintAction", "Read Fingerprint"};
    // How full the programmer is, beside the slot list's title.
    UsageBar SlotUsageBar{"SlotUsageBar"};
    Button WriteLogAction{"WriteLogAction", "Write Log"};
    Button ShowDetailsButton{"ShowDetailsButton", "Show Slot Details"};

    Label SlotHintLabel{"SlotHintLabel", ""};
    Label SlotStatusLabel{"SlotStatusLabel", "Click New Program"};
    Label DescriptionCaption{"DescriptionCaption", "Enter Program Description"};
    Label DescriptionSlotNumberLabel{"DescriptionSlotNumberLabel", "000 "};
    Edit DescriptionEdit{"DescriptionEdit", kDescriptionPrompt};
    // The two selected-slot labels start with the placeholder captions the window has always
    // shown before a Read sets them; they are texts the user sees, not names.
    Label SelectedSlotNumberLabel{"SelectedSlotNumberLabel", "Label16"};
    Edit SelectedDescriptionEdit{"SelectedDescriptionEdit", ""};
    // The selected slot's fingerprint, once known (read on request, or from a write).
    Label SlotFingerprintLabel{"SlotFingerprintLabel", ""};
    Label SlotUseCountLabel{"SlotUseCountLabel", "Label11"};

    Button ForceUpdateButton{"ForceUpdateButton", "Force Update Off", false};
    Button LoadLotsButton{"LoadLotsButton", "Load Lots", false};
    Label LedRepeatCaption{"LedRepeatCaption", "LED (Error)  Repeat No."};
    // Names the count box where the LED repeat has no meaning and the box counts Load Lots.
    Label LoadLotsCountCaption{"LoadLotsCountCaption", "Load Lots Repeat No.", false};
    SpinEdit LedRepeatSpin{"LedRepeatSpin", 0, 255, 10};

    Button DeleteSlotButton{"DeleteSlotButton", "Delete"};
    Button ReplaceSlotButton{"ReplaceSlotButton", "Replace"};
    Button NewSlotButton{"NewSlotButton", "New"};
    Button ReadButton{"ReadButton", "Read"};

    Panel WholeUnitPanel{"WholeUnitPanel", ""};
    Label WholeUnitTitle{"WholeUnitTitle", "Complete Programmer Functions"};
    Button EraseUnitButton{"EraseUnitButton", "Erase Unit", false};
    Button FindNameButton{"FindNameButton", "Find Name"};
    Button CopyUnitButton{"CopyUnitButton", "Copy Unit", false};
    Button LoadUnitButton{"LoadUnitButton", "Load Unit"};
    Button CloseButton{"CloseButton", "Close"};
    // Which programmer the window lists (serial number and USB location), after each Read.
    Label ProgrammerInUseLabel{"ProgrammerInUseLabel", ""};
};

}  // namespace velto::ui
