/*
 * Keeps the window's device controls and the slot build record in step. The constructor attaches a
 * handler to each relevant control; each handler copies the control's state into the record or
 * adjusts other controls. A family change refills the device list from the device database in the
 * program folder, picks the index remembered for that family and then runs the device handler.
 * That handler loads the device's values into the record and, from its Algorithm column,
 * DeviceType and EepromSize, enables, hides, checks or greys the dependent controls. Check boxes
 * and radio groups set from code run their handlers too, so one change can cascade through several
 * handlers.
 */
#include "window/DeviceSelection.h"

#include <string>

#include "slot/DeviceDatabase.h"
#include "window/SlotOptionsFromWindow.h"

namespace velto {

namespace {

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// PIC16 algorithms whose devices the programmer can only enter with high voltage.
bool HighVoltageOnlyColumn(std::int32_t column) {
    // Column is the device's Algorithm value. Columns 2, 3, 8 to 11, 13 and 14 force high voltage,
    // and OnDeviceChanged adds column 5 for names without the F88 text.
    switch (column) {
        case 2:
        case 3:
        case 8:
        case 9:
        case 10:
        case 11:
        case 13:
        case 14:
            return true;
        default:
            return false;
    }
}

// The 3.3 V algorithms with a 9 V programming voltage.
bool NineVoltColumn(std::int32_t column) {
    // Column 13 is also in HighVoltageOnlyColumn, so such a device is both forced to high voltage
    // and given the 9 V supply captions.
    return column == 12 || column == 13;
}

}  // namespace

// Each handler captures this, so the object must stay alive and at the same address for as long as
// the controls can fire.
DeviceSelection::DeviceSelection(ui::MainWindowModel& window, ui::EraseOptionsDialogModel& eraseOps,
                                 LoaderState& state, SlotBuildRecord& data)
    : w_(window), eraseOps_(eraseOps), state_(state), data_(data) {
    w_.FamilyGroup.OnClick = [this] { OnFamilyChanged(); };
    w_.DeviceCombo.OnChange = [this] { OnDeviceChanged(); };
    w_.ProgModeGroup.OnClick = [this] { OnProgModeChanged(); };
    w_.BulkEraseCheck.OnClick = [this] { OnBulkEraseChanged(); };
    w_.MatchDeviceIdCheck.OnClick = [this] { OnMatchDeviceIdChanged(); };
    w_.ProgramUserIdCheck.OnClick = [this] { OnProgramUserIdChanged(); };
    w_.VerifyConfigCheck.OnClick = [this] { OnVerifyConfigChanged(); };
    w_.PreserveDataCheck.OnClick = [this] { OnPreserveDataChanged(); };
    w_.ProgramOpsGroup.OnClick = [this] { OnProgramOpsChanged(); };
    w_.Vdd3V3Check.OnClick = [this] { OnVdd3V3Changed(); };
}

void DeviceSelection::FillDeviceList(std::int32_t family) {
    // A fresh database is opened for each fill. The caller has already cleared the list, so only
    // this family's names end up in it.
    const DeviceDatabase database(state_.ProgramFolder);
    for (const std::string& device : FamilyDevices(FamilyOfItem(family), database.SectionNames())) {
        w_.DeviceCombo.AddItem(device);
    }
    // The remembered index is range-checked because this family's list may be shorter than when it
    // was stored; otherwise index 0 is used. The family index must lie within RememberedDevice.
    const std::int32_t remembered = state_.RememberedDevice[static_cast<std::size_t>(family)];
    w_.DeviceCombo.SetItemIndex(remembered >= 0 && remembered < w_.DeviceCombo.Count() ? remembered
                                                                                       : 0);
}

void DeviceSelection::OnFamilyChanged() {
    // Resets the controls that an earlier family may have changed before the family-specific
    // branches set them again.
    w_.LedRepeatSpin.SetHint(ui::kErrorCodesHint);
    w_.MatchDeviceIdCheck.SetEnabled(true);
    w_.PreserveBootCheck.Hide();
    w_.MaskUnusedFusesCheck.Hide();

    const std::int32_t family = w_.FamilyGroup.ItemIndex();
    // The family is stored before the list is filled, so OnDeviceChanged and the other handlers
    // below see the new family.
    data_.Family = FamilyOfItem(family);
    // With a family outside the four cases the list stays empty, and OnDeviceChanged then takes
    // its ClearDevice path.
    w_.DeviceCombo.Clear();
    switch (family) {
        case ui::kFamily18F:
            w_.TargetSupplyLabel.SetCaption(kTarget5V);
            FillDeviceList(family);
            w_.Vdd3V3Check.Show();
            // Setting the box from code runs OnBulkEraseChanged, so SupplyFlag also becomes 1
            // here.
            w_.BulkEraseCheck.SetChecked(true);
            break;
        case ui::kFamily16F:
            FillDeviceList(family);
            w_.Vdd3V3Check.Hide();
            break;
        case ui::kFamily18J:
            w_.TargetSupplyLabel.SetCaption(kTarget3V3);
            FillDeviceList(family);
            w_.Vdd3V3Check.Hide();
            w_.MaskUnusedFusesCheck.Show();
            break;
        case ui::kFamily18K: {
            // The suffix is appended to whatever caption is already there; OnVdd3V3Changed or
            // OnDeviceChanged may later replace the whole text.
            if (w_.ProgModeGroup.ItemIndex() == ui::kHighVoltage) {
                w_.TargetSupplyLabel.SetCaption(w_.TargetSupplyLabel.Caption() + "  with 9VPP");
            }
            FillDeviceList(family);
            // The supply follows the device chosen before this family change.
            if (data_.Is3VOnly) {
                w_.Vdd3V3Check.Hide();
                w_.TargetSupplyLabel.SetCaption(kTarget3V3);
            } else {
                w_.Vdd3V3Check.Show();
                // Called directly because SetChecked would run this handler only if the box's
                // state changed.
                OnVdd3V3Changed();
            }
            w_.BulkEraseCheck.SetChecked(true);
            break;
        }
        default:
            break;
    }

    // Run explicitly, so that after a family change the record always matches the selected device,
    // or is cleared when there is none.
    OnDeviceChanged();

    // Re-enabled after the device handler, whatever it set; the 18J case below disables and
    // unchecks them again.
    w_.PreserveDataCheck.SetEnabled(true);
    w_.ProgramUserIdCheck.SetEnabled(true);
    w_.VerifyConfigCheck.SetEnabled(true);

    switch (family) {
        case ui::kFamily18F:
        case ui::kFamily18K:
            w_.ProgramOpsFrame.Hide();
            // Selecting kProgramAll runs OnProgramOpsChanged, which does nothing unless the family
            // is Pic16F.
            w_.ProgramOpsGroup.SetItemIndex(ui::kProgramAll);
            break;
        case ui::kFamily16F:
            w_.ProgramOpsFrame.Show();
            break;
        case ui::kFamily18J:
            // The frame is disabled but the group stays enabled, so OnProgModeChanged, which
            // checks only the group, still acts.
            w_.ProgModeFrame.SetEnabled(false);
            w_.ProgModeGroup.SetEnabled(true);
            w_.ProgramOpsFrame.Hide();
            w_.PreserveDataCheck.SetChecked(false);
            w_.PreserveDataCheck.SetEnabled(false);
            w_.ProgramUserIdCheck.SetChecked(false);
            w_.ProgramUserIdCheck.SetEnabled(false);
            w_.VerifyConfigCheck.SetChecked(false);
            w_.VerifyConfigCheck.SetEnabled(false);
            // Set after OnDeviceChanged has already run for this change, so the mode controls are
            // not updated from it here.
            data_.NoLvp = true;
            break;
        default:
            break;
    }
}

void DeviceSelection::ClearDevice() {
    // Nothing of an earlier device may stay behind: the record holds what a missing section
    // gives, and the empty name makes an upload stop before it builds anything.
    StoreDeviceValues(DeviceValues{}, data_);
    data_.DeviceName.clear();
}

void DeviceSelection::ForceHighVoltage() {
    // The selection is made before disabling; if it changes while the group is still enabled,
    // OnProgModeChanged sets LowVoltageMode to 0, which it would skip for a disabled group.
    w_.ProgModeGroup.SetItemIndex(ui::kHighVoltage);
    w_.ProgModeFrame.SetEnabled(false);
    w_.ProgModeGroup.SetEnabled(false);
}

void DeviceSelection::AllowLowVoltage() {
    w_.ProgModeFrame.SetEnabled(true);
    w_.ProgModeGroup.SetEnabled(true);
    // Removes the note and the grey colour that the forcing paths add.
    w_.LvpNoteLabel.SetCaption("");
    w_.ProgModeGroup.SetColour(ui::TextColour::Normal);
}

void DeviceSelection::OnDeviceChanged() {
    // With no selection the record is reset and no control is touched.
    if (w_.DeviceCombo.ItemIndex() < 0) {
        ClearDevice();
        return;
    }
    data_.DeviceName = w_.DeviceCombo.Text();
    // From here on, the checks read the record's Algorithm, DeviceType, Is3VOnly and EepromSize as
    // loaded from this device's section.
    StoreDeviceValues(DeviceDatabase(state_.ProgramFolder).Read(data_.DeviceName), data_);

    const bool f88 = Contains(data_.DeviceName, "PIC16F88");
    const std::int32_t column = data_.Algorithm;
    const bool pic16 = data_.Family == PicFamily::Pic16F;

    if (pic16) {
        // Example: Algorithm 5 with a name lacking the F88 text forces high voltage, while the
        // same column with that text goes to the next branch and allows low voltage. Columns in
        // neither set leave NoLvp untouched here.
        if (HighVoltageOnlyColumn(column) || (column == 5 && !f88)) {
            ForceHighVoltage();
            w_.LvpNoteLabel.SetCaption(kLvpNotAvailable);
            w_.ProgModeGroup.SetColour(ui::TextColour::Grey);
            data_.NoLvp = true;
            w_.MatchDeviceIdCheck.SetEnabled(true);
        } else if (f88 || column == 12) {
            AllowLowVoltage();
            w_.LvpNoteLabel.SetEnabled(true);
            data_.NoLvp = false;
        }
    }

    // These two types disable the ID and configuration options. Checking Vdd3V3Check from code
    // runs OnVdd3V3Changed, which rewrites the supply caption.
    if (data_.DeviceType == "C" || data_.DeviceType == "J94") {
        data_.NoLvp = true;
        w_.MatchDeviceIdCheck.SetEnabled(true);
        w_.VerifyConfigCheck.SetEnabled(false);
        w_.ProgramUserIdCheck.SetEnabled(false);
        w_.Vdd3V3Check.SetChecked(true);
        w_.PreserveDataCheck.SetChecked(false);
        w_.PreserveDataCheck.SetEnabled(false);
        w_.ProgramUserIdCheck.SetChecked(false);
        w_.VerifyConfigCheck.SetChecked(false);
    }

    if (data_.NoLvp) {
        ForceHighVoltage();
        // Type C gets no note, column 12 gets its own wording, and every other forced case gets
        // kLvpNotAvailable.
        if (data_.DeviceType == "C") {
            w_.LvpNoteLabel.SetCaption("");
        } else {
            w_.LvpNoteLabel.SetCaption(column == 12 ? "LVP not implemented on this device"
                                                    : kLvpNotAvailable);
        }
        w_.ProgModeGroup.SetColour(ui::TextColour::Grey);
    } else {
        AllowLowVoltage();
    }

    if (pic16) {
        // Columns 12 and 13 name the 9VPP supply and follow the 3.3 V box unless the device is 3.3
        // V only; other 16F devices show the box only when the name contains "LF".
        if (NineVoltColumn(column)) {
            if (data_.Is3VOnly) {
                w_.TargetSupplyLabel.SetCaption("Programmer powers target at 3.3V with 9VPP");
                w_.Vdd3V3Check.Hide();
            } else {
                w_.Vdd3V3Check.Show();
                w_.TargetSupplyLabel.SetCaption(w_.Vdd3V3Check.Checked()
                                                    ? "Programmer powers target at 3.3V with 9VPP"
                                                    : "Programmer powers target at 5V with 9VPP");
            }
        } else {
            w_.Vdd3V3Check.SetVisible(Contains(data_.DeviceName, "LF"));
            w_.TargetSupplyLabel.SetCaption(kTarget5V);
        }
    }

    // The boot-block option is offered only for the K22 and K80 device types.
    w_.PreserveBootCheck.SetVisible(data_.DeviceType == "K22" || data_.DeviceType == "K80");

    // The handlers are run in turn so the record's flags match the controls even where no setter
    // changed anything and no handler fired.
    OnProgModeChanged();
    OnBulkEraseChanged();
    OnMatchDeviceIdChanged();
    OnProgramUserIdChanged();
    OnVerifyConfigChanged();
    OnProgramOpsChanged();

    // With EepromSize 0 the options group is greyed and forced to kProgramAll, which for a 16F
    // device runs OnProgramOpsChanged when the index changes.
    if (data_.EepromSize != 0) {
        w_.ProgramOpsFrame.SetEnabled(true);
        w_.ProgramOpsGroup.SetEnabled(true);
        w_.DataOnlyNoteLabel.Show();
        w_.ProgramOpsGroup.SetColour(ui::TextColour::Normal);
        // Preserve Data stays disabled while Program Data Only is chosen, as OnProgramOpsChanged
        // sets it.
        if (w_.ProgramOpsGroup.ItemIndex() != ui::kProgramDataOnly) {
            w_.PreserveDataCheck.SetEnabled(true);
        }
    } else {
        w_.ProgramOpsFrame.SetEnabled(false);
        w_.ProgramOpsGroup.SetEnabled(false);
        w_.DataOnlyNoteLabel.Hide();
        w_.ProgramOpsGroup.SetItemIndex(ui::kProgramAll);
        w_.ProgramOpsGroup.SetColour(ui::TextColour::Grey);
        w_.PreserveDataCheck.SetChecked(false);
        w_.PreserveDataCheck.SetEnabled(false);
    }

    // Stored under the family's item so FillDeviceList can restore this choice the next time the
    // family is picked.
    state_.RememberedDevice[static_cast<std::size_t>(FamilyItem(data_.Family))] =
        w_.DeviceCombo.ItemIndex();

    if (data_.Family == PicFamily::Pic18K) {
        if (data_.Is3VOnly) {
            w_.Vdd3V3Check.Hide();
            w_.TargetSupplyLabel.SetCaption("Programmer powers target at 3.3V with 9V VPP");
        } else {
            w_.Vdd3V3Check.Show();
        }
    }
}

const char* DeviceSelection::SupplyText() const {
    // The 3.3 V text is used when the box is hidden or checked; only a visible, unchecked box
    // gives the 5 V text.
    return !w_.Vdd3V3Check.Visible() || w_.Vdd3V3Check.Checked() ? kTarget3V3 : kTarget5V;
}

void DeviceSelection::OnProgModeChanged() {
    // A disabled group is ignored, so any mode change made after disabling never reaches the
    // record.
    if (!w_.ProgModeGroup.Enabled()) {
        return;
    }
    const PicFamily family = data_.Family;
    switch (w_.ProgModeGroup.ItemIndex()) {
        case ui::kHighVoltage:
            data_.LowVoltageMode = 0;
            if (family == PicFamily::Pic18K) {
                w_.TargetSupplyLabel.SetCaption(std::string(SupplyText()) + " with 9V VPP");
            }
            w_.LvpNoteLabel.Hide();
            break;
        case ui::kLowVoltage:
            data_.LowVoltageMode = 1;
            if (family == PicFamily::Pic18K) {
                w_.TargetSupplyLabel.SetCaption(SupplyText());
            }
            // Algorithm 12 in low voltage also shows a note, on any 16F device.
            if (family == PicFamily::Pic16F && data_.Algorithm == 12) {
                w_.TargetSupplyLabel.SetCaption(SupplyText());
                w_.LvpNoteLabel.Show();
                w_.LvpNoteLabel.SetCaption("LVP needs target to be unpowered");
            }
            break;
        default:
            break;
    }
}

void DeviceSelection::OnBulkEraseChanged() {
    // SupplyFlag is 1 exactly when Bulk Erase is checked.
    data_.SupplyFlag = w_.BulkEraseCheck.Checked() ? 1 : 0;
}

void DeviceSelection::OnMatchDeviceIdChanged() {
    data_.MatchId = w_.MatchDeviceIdCheck.Checked() ? 1 : 0;
}

void DeviceSelection::OnProgramUserIdChanged() {
    // A disabled box counts as unchecked, because a disabled control keeps its value; the flag is
    // recomputed only when this handler runs again.
    data_.ProgramId = w_.ProgramUserIdCheck.Enabled() && w_.ProgramUserIdCheck.Checked() ? 1 : 0;
}

void DeviceSelection::OnVerifyConfigChanged() {
    data_.VerifyConfigFlag =
        w_.VerifyConfigCheck.Enabled() && w_.VerifyConfigCheck.Checked() ? 1 : 0;
}

void DeviceSelection::OnPreserveDataChanged() {
    // A box left checked while disabled is unchecked. The SetChecked call runs this handler once
    // more, and that call finds no change and stops.
    if (!w_.PreserveDataCheck.Enabled()) {
        w_.PreserveDataCheck.SetChecked(false);
    }
}

void DeviceSelection::OnVdd3V3Changed() {
    std::string text = w_.Vdd3V3Check.Checked() ? kTarget3V3 : kTarget5V;
    // Example: 18K in high voltage with the box checked gives the 3.3 V text plus " with 9V VPP";
    // in low voltage the suffix is left off.
    if ((data_.Family == PicFamily::Pic18K || NineVoltColumn(data_.Algorithm)) &&
        w_.ProgModeGroup.ItemIndex() == ui::kHighVoltage) {
        text += " with 9V VPP";
    }
    w_.TargetSupplyLabel.SetCaption(text);
}

void DeviceSelection::OnProgramOpsChanged() {
    // Only 16F devices tie Program Options to the erase choice and to the option boxes.
    if (data_.Family != PicFamily::Pic16F) {
        return;
    }
    // The Erase Options dialog's RadioButton1, RadioButton9 and RadioButton8.
    constexpr std::int32_t kEraseAll = 0;
    constexpr std::int32_t kEraseCode = 7;
    constexpr std::int32_t kEraseData = 8;
    switch (w_.ProgramOpsGroup.ItemIndex()) {
        case ui::kProgramAll:
            // Program All selects erase item 0 and re-enables the three option boxes.
            eraseOps_.Choices.SetItemIndex(kEraseAll);
            w_.VerifyConfigCheck.SetEnabled(true);
            w_.ProgramUserIdCheck.SetEnabled(true);
            w_.PreserveDataCheck.SetEnabled(true);
            w_.DataOnlyNoteLabel.SetCaption("");
            break;
        case ui::kProgramDataOnly:
            eraseOps_.Choices.SetItemIndex(kEraseData);
            // VerifyConfig is unchecked before it is disabled, while ProgramUserId is disabled
            // first and then unchecked. Either way a checked box ends with its flag at 0, since
            // the handlers treat a disabled box as unchecked.
            w_.VerifyConfigCheck.SetChecked(false);
            w_.VerifyConfigCheck.SetEnabled(false);
            w_.ProgramUserIdCheck.SetEnabled(false);
            w_.ProgramUserIdCheck.SetChecked(false);
            w_.PreserveDataCheck.SetEnabled(false);
            w_.DataOnlyNoteLabel.SetCaption(
                "Program Data Only will only work if Data Protection (CPD) is disabled");
            break;
        case ui::kProgramCodeOnly: {
            eraseOps_.Choices.SetItemIndex(kEraseCode);
            w_.VerifyConfigCheck.SetEnabled(false);
            w_.ProgramUserIdCheck.SetEnabled(false);
            w_.ProgramUserIdCheck.SetChecked(false);
            w_.PreserveDataCheck.SetEnabled(true);
            const std::int32_t column = data_.Algorithm;
            // Columns 4, 5 and 12 keep Verify Configuration available in code-only mode and show a
            // note; other columns uncheck it and leave it disabled.
            if (column == 4 || column == 5 || column == 12) {
                w_.DataOnlyNoteLabel.SetCaption(
                    "Program Code Only will program Configuration on this device");
                w_.VerifyConfigCheck.SetEnabled(true);
            } else {
                w_.DataOnlyNoteLabel.SetCaption("");
                w_.VerifyConfigCheck.SetChecked(false);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace velto
