/*
 * Declares the main window and the Erase Options dialog as plain aggregates of controls, each
 * built by its member initialiser with a name, a caption or items, a starting selection or value
 * and, where given, a starting visibility. The constructors in MainWindow.cpp add hints
 * afterwards, and behaviour is attached from outside through the controls' handlers. The index
 * enums let that code name radio items instead of using bare numbers, so their order must stay in
 * step with the item lists below. Control deletes its copy operations and declares no move, so
 * neither struct can be copied or moved, and both must be kept in one place.
 */
#pragma once

#include <string>

#include "ui/Controls.h"

namespace velto::ui {

// Texts shared by several controls.
inline constexpr const char* kErrorCodesHint =
    "Red Error Codes: 2- ICSP Entry Fail, 3- Data, 4- Code, 5- User ID, 6- Config, 7- Device "
    "ID, 8- Count Limit Reached, 9- Programmer or Slot Empty";
inline constexpr const char* kWholeProgrammerHint =
    "These buttons modify the whole programmer, so use with care";
inline constexpr const char* kDescriptionPrompt = "*Enter Program Description *";

// Index of each "PIC Family" item; the fourth is offered only for some programmers.
enum FamilyIndex : std::int32_t { kFamily18F = 0, kFamily16F = 1, kFamily18J = 2, kFamily18K = 3 };
// "Program Options" items.
enum ProgramOpsIndex : std::int32_t { kProgramAll = 0, kProgramDataOnly = 1, kProgramCodeOnly = 2 };
// "Programming Mode" items.
enum ProgModeIndex : std::int32_t { kLowVoltage = 0, kHighVoltage = 1 };

// The main window's controls with their captions, hints and defaults, as the window is
// created. The behaviour (handlers) is attached by the layers that own it; front ends draw
// the controls and turn the user's actions into the controls' user actions.
struct MainWindow {
    MainWindow();

    // The window's own caption and hint.
    Label Window{"MainForm", "Velto Super Programmer Loader v1.0.0"};

    Label Label20{"Label20", ""};
    Label Label1{"Label1", "File Name"};
    Edit Edit1{"Edit1", ""};
    Button Button1{"Button1", "Browse"};

    // Only three items are listed, so kFamily18K (3) is out of range until a fourth item is added
    // with AddItem; index 0 starts on kFamily18F.
    RadioGroup family{"family", "PIC Family", {"PIC18F", "PIC16F-PIC12F", "PIC18 J "}, 0};
    Label Device{"Device", "Device"};
    // Starts empty with no selection (-1) and sorted, so devices added later land in alphabetical
    // order and the indexes of existing items shift as others are inserted.
    ComboBox deviceList{"deviceList", {}, -1, true};

    // For a Button the third argument is the visible flag, so a trailing false starts the button
    // hidden; for a CheckBox the third argument is the checked state and the fourth is visibility.
    Button Button2{"Button2", "Erase Options", false};
    Button PortButton{"PortButton", "Port Select"};
    Button upload{"upload", "Upload", false};
    Button Button3{"Button3", "Help", false};

    CheckBox matchDeviceID{"matchDeviceID", "Match Device ID", false};
    CheckBox VerifyConfig{"VerifyConfig", "Verify Configuration Bytes", false};
    CheckBox unusedFuses{"unusedFuses", "Mask Unimplemented Fuses to 0", false};
    CheckBox progUserID{"progUserID", "Program User ID", true};
    CheckBox DataSave{"DataSave", "Preserve Data Memory", false};
    // Unchecked and also starts hidden.
    CheckBox bootSave{"bootSave", "Preserve Boot Block", false, false};

    Panel GroupBox1{"GroupBox1", ""};
    // kProgramAll is item 0 of the three listed items, in ProgramOpsIndex order.
    RadioGroup ProgramOps{"ProgramOps",
                          "Program Options",
                          {"Program All", "Program Data Only", "Program Code Only"},
                          kProgramAll};
    Label Label5{"Label5",
                 "'Program Data Only' will only work if Data Protection (CPD) is disabled"};

    Panel GroupBox2{"GroupBox2", ""};
    // Starts on kHighVoltage, item 1 of the list.
    RadioGroup progMode{"progMode",
                        "Programming Mode",
                        {"Low Voltage Programming", "High Voltage Programming"},
                        kHighVoltage};
    Label Progmodelabel{"Progmodelabel", "Progmodelabel"};

    CheckBox BulkErase{"BulkErase", "Bulk Erase", true};
    Label Label2{"Label2", "Bulk erase only works if target voltage is above 4.5V"};
    Label Label3{"Label3", "Below 4.5V uncheck Bulk Erase. Locked devices"};
    Label Label4{"Label4", "cannot be reprogrammed without Bulk Erase."};
    CheckBox VDD_Voltage{"VDD_Voltage", "3.3V VDD Voltage Output ", false};
    Label Label19{"Label19", "Program Operations"};

    Panel Panel2{"Panel2", ""};
    Label Label18{"Label18", "Program Slot Options"};
    Button LoadProfile{"LoadProfile", "Load Profile"};
    Button SaveProfile{"SaveProfile", "Save Profile"};

    CheckBox limitPrograms{"limitPrograms", "Limit Programs Allowed", false, false};
    Label Label7{"Label7", "Number of Programs", false};
    // The arguments are min, max and value: 1 to 65535, starting at 10. The constructor does not
    // clamp, so a starting value must already lie in range; only SetValue clamps.
    SpinEdit ProgCount{"ProgCount", 1, 65535, 10};

    Label Label14{"Label14", "Page Delay", false};
    // Hidden, with range 1 to 255, starting at 40.
    SpinEdit DataFlashDel{"DataFlashDel", 1, 255, 40, false};
    Label Label15{"Label15", "Half Delay", false};
    SpinEdit HalfDelay{"HalfDelay", 1, 255, 10, false};
    Label Label8{"Label8", "Speed", false};
    // Eight items with item 1 selected, unsorted so the listed order is kept, and hidden.
    ComboBox ComboBox1{"ComboBox1",
                       {"0 - Fastest", "1 - Fast", "2 - Medium Fast", "3 - Medium",
                        "4 - Medium Slow", "5 - Slow", "6 - Very Slow", "7 - Slowest"},
                       1,
                       false,
                       false};

    // Three columns of the given widths; the grid starts with only its title row.
    Grid StringGrid1{"StringGrid1", {231, 132, 90}};
    // The grid's pop-up menu.
    Button CopyToClipboard1{"CopyToClipboard1", "Copy All To Clipboard"};
    Button ShowDetails1{"ShowDetails1", "Show Slot Details"};
    Button CopyCell1{"CopyCell1", "Copy Cell"};
    // Same caption as ShowDetails1, but it is a separate control with its own hint and handler.
    Button BitBtn1{"BitBtn1", "Show Slot Details"};

    Label Label10{"Label10", ""};
    Label Label9{"Label9", "Click New Program"};
    Label Label12{"Label12", "Enter Program Description"};
    Label Label13{"Label13", "000 "};
    Edit ProgCaption{"ProgCaption", kDescriptionPrompt};
    Label Label16{"Label16", "Label16"};
    Edit ProgCaption2{"ProgCaption2", ""};
    Label Label11{"Label11", "Label11"};

    Button Button4{"Button4", "Force Update Off", false};
    Button Button5{"Button5", "Load Lots", false};
    Label Label6{"Label6", "LED (Error)  Repeat No."};
    // Range 0 to 255 starting at 10; unlike ProgCount, 0 is allowed here.
    SpinEdit SpinEdit1{"SpinEdit1", 0, 255, 10};

    Button DeleteProgramButton{"DeleteProgramButton", "Delete"};
    Button editButton{"editButton", "Replace"};
    Button NewButton{"NewButton", "New"};
    Button ReadProgButton{"ReadProgButton", "Read"};

    Panel Panel1{"Panel1", ""};
    Label Label17{"Label17", "Complete Programmer Functions"};
    // Erase Unit and Copy Unit start hidden, while Find Name and Load Unit are visible from the
    // start.
    Button EraseButton{"EraseButton", "Erase Unit", false};
    Button FindButton{"FindButton", "Find Name"};
    Button CopyButton{"CopyButton", "Copy Unit", false};
    Button LoadButton{"LoadButton", "Load Unit"};
    Button cancel{"cancel", "Close"};
};

// The "Erase Options" dialog: nine exclusive erase choices, some disabled for the device.
struct EraseOpsForm {
    EraseOpsForm();

    // The dialog's own caption, kept in a Label as the main window does.
    Label Window{"EraseOpsForm", "Erase Options"};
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
