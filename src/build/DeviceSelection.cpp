#include "build/DeviceSelection.h"

#include <string>

#include "build/DeviceDatabase.h"

namespace velto {

namespace {

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// PIC16 algorithms whose devices the programmer can only enter with high voltage.
bool HighVoltageOnlyColumn(std::int32_t column) {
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
    return column == 12 || column == 13;
}

}  // namespace

DeviceSelection::DeviceSelection(ui::MainWindow& window, ui::EraseOpsForm& eraseOps,
                                 MainState& state, TData& data)
    : w_(window), eraseOps_(eraseOps), state_(state), data_(data) {
    w_.family.OnClick = [this] { familyClick(); };
    w_.deviceList.OnChange = [this] { deviceListChange(); };
    w_.progMode.OnClick = [this] { progModeClick(); };
    w_.BulkErase.OnClick = [this] { BulkEraseClick(); };
    w_.matchDeviceID.OnClick = [this] { matchDeviceIDClick(); };
    w_.progUserID.OnClick = [this] { progUserIDClick(); };
    w_.VerifyConfig.OnClick = [this] { VerifyConfigClick(); };
    w_.DataSave.OnClick = [this] { DataSaveClick(); };
    w_.ProgramOps.OnClick = [this] { ProgramOpsClick(); };
    w_.VDD_Voltage.OnClick = [this] { VDD_VoltageClick(); };
}

void DeviceSelection::FillDeviceList(std::int32_t family) {
    const DeviceDatabase database(state_.ProgramFolder);
    for (const std::string& device : FamilyDevices(family, database.SectionNames())) {
        w_.deviceList.AddItem(device);
    }
    const std::int32_t remembered = state_.RememberedDevice[static_cast<std::size_t>(family)];
    w_.deviceList.SetItemIndex(remembered >= 0 && remembered < w_.deviceList.Count() ? remembered
                                                                                     : 0);
}

void DeviceSelection::familyClick() {
    w_.SpinEdit1.SetHint(ui::kErrorCodesHint);
    w_.matchDeviceID.SetEnabled(true);
    w_.bootSave.Hide();
    w_.unusedFuses.Hide();

    const std::int32_t family = w_.family.ItemIndex();
    data_.FamilyType = family;
    w_.deviceList.Clear();
    switch (family) {
        case ui::kFamily18F:
            w_.Label2.SetCaption(kTarget5V);
            FillDeviceList(family);
            w_.VDD_Voltage.Show();
            w_.BulkErase.SetChecked(true);
            break;
        case ui::kFamily16F:
            FillDeviceList(family);
            w_.VDD_Voltage.Hide();
            break;
        case ui::kFamily18J:
            w_.Label2.SetCaption(kTarget3V3);
            FillDeviceList(family);
            w_.VDD_Voltage.Hide();
            w_.unusedFuses.Show();
            break;
        case ui::kFamily18K: {
            if (w_.progMode.ItemIndex() == ui::kHighVoltage) {
                w_.Label2.SetCaption(w_.Label2.Caption() + "  with 9VPP");
            }
            FillDeviceList(family);
            // The supply follows the device chosen before this family change.
            if (data_.Is3VOnly) {
                w_.VDD_Voltage.Hide();
                w_.Label2.SetCaption(kTarget3V3);
            } else {
                w_.VDD_Voltage.Show();
                VDD_VoltageClick();
            }
            w_.BulkErase.SetChecked(true);
            break;
        }
        default:
            break;
    }

    deviceListChange();

    w_.DataSave.SetEnabled(true);
    w_.progUserID.SetEnabled(true);
    w_.VerifyConfig.SetEnabled(true);

    switch (family) {
        case ui::kFamily18F:
        case ui::kFamily18K:
            w_.GroupBox1.Hide();
            w_.ProgramOps.SetItemIndex(ui::kProgramAll);
            break;
        case ui::kFamily16F:
            w_.GroupBox1.Show();
            break;
        case ui::kFamily18J:
            w_.GroupBox2.SetEnabled(false);
            w_.progMode.SetEnabled(true);
            w_.GroupBox1.Hide();
            w_.DataSave.SetChecked(false);
            w_.DataSave.SetEnabled(false);
            w_.progUserID.SetChecked(false);
            w_.progUserID.SetEnabled(false);
            w_.VerifyConfig.SetChecked(false);
            w_.VerifyConfig.SetEnabled(false);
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
    w_.progMode.SetItemIndex(ui::kHighVoltage);
    w_.GroupBox2.SetEnabled(false);
    w_.progMode.SetEnabled(false);
}

void DeviceSelection::AllowLowVoltage() {
    w_.GroupBox2.SetEnabled(true);
    w_.progMode.SetEnabled(true);
    w_.Progmodelabel.SetCaption("");
    w_.progMode.SetColour(ui::TextColour::Normal);
}

void DeviceSelection::deviceListChange() {
    if (w_.deviceList.ItemIndex() < 0) {
        ClearDevice();
        return;
    }
    data_.DeviceName = w_.deviceList.Text();
    StoreDeviceValues(DeviceDatabase(state_.ProgramFolder).Read(data_.DeviceName), data_);

    const bool f88 = Contains(data_.DeviceName, "PIC16F88");
    const std::int32_t column = data_.Column;
    const bool pic16 = data_.FamilyType == ui::kFamily16F;

    if (pic16) {
        if (HighVoltageOnlyColumn(column) || (column == 5 && !f88)) {
            ForceHighVoltage();
            w_.Progmodelabel.SetCaption(kLvpNotAvailable);
            w_.progMode.SetColour(ui::TextColour::Grey);
            data_.NoLvp = true;
            w_.matchDeviceID.SetEnabled(true);
        } else if (f88 || column == 12) {
            AllowLowVoltage();
            w_.Progmodelabel.SetEnabled(true);
            data_.NoLvp = false;
        }
    }

    if (data_.DeviceType == "C" || data_.DeviceType == "J94") {
        data_.NoLvp = true;
        w_.matchDeviceID.SetEnabled(true);
        w_.VerifyConfig.SetEnabled(false);
        w_.progUserID.SetEnabled(false);
        w_.VDD_Voltage.SetChecked(true);
        w_.DataSave.SetChecked(false);
        w_.DataSave.SetEnabled(false);
        w_.progUserID.SetChecked(false);
        w_.VerifyConfig.SetChecked(false);
    }

    if (data_.NoLvp) {
        ForceHighVoltage();
        if (data_.DeviceType == "C") {
            w_.Progmodelabel.SetCaption("");
        } else {
            w_.Progmodelabel.SetCaption(column == 12 ? "LVP not implemented on this device"
                                                     : kLvpNotAvailable);
        }
        w_.progMode.SetColour(ui::TextColour::Grey);
    } else {
        AllowLowVoltage();
    }

    if (pic16) {
        if (NineVoltColumn(column)) {
            if (data_.Is3VOnly) {
                w_.Label2.SetCaption("Programmer powers target at 3.3V with 9VPP");
                w_.VDD_Voltage.Hide();
            } else {
                w_.VDD_Voltage.Show();
                w_.Label2.SetCaption(w_.VDD_Voltage.Checked()
                                         ? "Programmer powers target at 3.3V with 9VPP"
                                         : "Programmer powers target at 5V with 9VPP");
            }
        } else {
            w_.VDD_Voltage.SetVisible(Contains(data_.DeviceName, "LF"));
            w_.Label2.SetCaption(kTarget5V);
        }
    }

    w_.bootSave.SetVisible(data_.DeviceType == "K22" || data_.DeviceType == "K80");

    progModeClick();
    BulkEraseClick();
    matchDeviceIDClick();
    progUserIDClick();
    VerifyConfigClick();
    ProgramOpsClick();

    if (data_.EepromSize != 0) {
        w_.GroupBox1.SetEnabled(true);
        w_.ProgramOps.SetEnabled(true);
        w_.Label5.Show();
        w_.ProgramOps.SetColour(ui::TextColour::Normal);
        if (w_.ProgramOps.ItemIndex() != ui::kProgramDataOnly) {
            w_.DataSave.SetEnabled(true);
        }
    } else {
        w_.GroupBox1.SetEnabled(false);
        w_.ProgramOps.SetEnabled(false);
        w_.Label5.Hide();
        w_.ProgramOps.SetItemIndex(ui::kProgramAll);
        w_.ProgramOps.SetColour(ui::TextColour::Grey);
        w_.DataSave.SetChecked(false);
        w_.DataSave.SetEnabled(false);
    }

    const std::int32_t family = data_.FamilyType;
    if (family >= 0 && family < static_cast<std::int32_t>(state_.RememberedDevice.size())) {
        state_.RememberedDevice[static_cast<std::size_t>(family)] = w_.deviceList.ItemIndex();
    }

    if (family == ui::kFamily18K) {
        if (data_.Is3VOnly) {
            w_.VDD_Voltage.Hide();
            w_.Label2.SetCaption("Programmer powers target at 3.3V with 9V VPP");
        } else {
            w_.VDD_Voltage.Show();
        }
    }
}

const char* DeviceSelection::SupplyText() const {
    return !w_.VDD_Voltage.Visible() || w_.VDD_Voltage.Checked() ? kTarget3V3 : kTarget5V;
}

void DeviceSelection::progModeClick() {
    if (!w_.progMode.Enabled()) {
        return;
    }
    const std::int32_t family = data_.FamilyType;
    switch (w_.progMode.ItemIndex()) {
        case ui::kHighVoltage:
            data_.LowVoltageMode = 0;
            if (family == ui::kFamily18K) {
                w_.Label2.SetCaption(std::string(SupplyText()) + " with 9V VPP");
            }
            w_.Progmodelabel.Hide();
            break;
        case ui::kLowVoltage:
            data_.LowVoltageMode = 1;
            if (family == ui::kFamily18K) {
                w_.Label2.SetCaption(SupplyText());
            }
            if (family == ui::kFamily16F && data_.Column == 12) {
                w_.Label2.SetCaption(SupplyText());
                w_.Progmodelabel.Show();
                w_.Progmodelabel.SetCaption("LVP needs target to be unpowered");
            }
            break;
        default:
            break;
    }
}

void DeviceSelection::BulkEraseClick() {
    data_.SupplyFlag = w_.BulkErase.Checked() ? 1 : 0;
}

void DeviceSelection::matchDeviceIDClick() {
    data_.MatchId = w_.matchDeviceID.Checked() ? 1 : 0;
}

void DeviceSelection::progUserIDClick() {
    data_.ProgramId = w_.progUserID.Enabled() && w_.progUserID.Checked() ? 1 : 0;
}

void DeviceSelection::VerifyConfigClick() {
    data_.VerifyConfigFlag = w_.VerifyConfig.Enabled() && w_.VerifyConfig.Checked() ? 1 : 0;
}

void DeviceSelection::DataSaveClick() {
    if (!w_.DataSave.Enabled()) {
        w_.DataSave.SetChecked(false);
    }
}

void DeviceSelection::VDD_VoltageClick() {
    std::string text = w_.VDD_Voltage.Checked() ? kTarget3V3 : kTarget5V;
    if ((data_.FamilyType == ui::kFamily18K || NineVoltColumn(data_.Column)) &&
        w_.progMode.ItemIndex() == ui::kHighVoltage) {
        text += " with 9V VPP";
    }
    w_.Label2.SetCaption(text);
}

void DeviceSelection::ProgramOpsClick() {
    if (data_.FamilyType != ui::kFamily16F) {
        return;
    }
    // The Erase Options dialog's RadioButton1, RadioButton9 and RadioButton8.
    constexpr std::int32_t kEraseAll = 0;
    constexpr std::int32_t kEraseCode = 7;
    constexpr std::int32_t kEraseData = 8;
    switch (w_.ProgramOps.ItemIndex()) {
        case ui::kProgramAll:
            eraseOps_.Choices.SetItemIndex(kEraseAll);
            w_.VerifyConfig.SetEnabled(true);
            w_.progUserID.SetEnabled(true);
            w_.DataSave.SetEnabled(true);
            w_.Label5.SetCaption("");
            break;
        case ui::kProgramDataOnly:
            eraseOps_.Choices.SetItemIndex(kEraseData);
            w_.VerifyConfig.SetChecked(false);
            w_.VerifyConfig.SetEnabled(false);
            w_.progUserID.SetEnabled(false);
            w_.progUserID.SetChecked(false);
            w_.DataSave.SetEnabled(false);
            w_.Label5.SetCaption(
                "Program Data Only will only work if Data Protection (CPD) is disabled");
            break;
        case ui::kProgramCodeOnly: {
            eraseOps_.Choices.SetItemIndex(kEraseCode);
            w_.VerifyConfig.SetEnabled(false);
            w_.progUserID.SetEnabled(false);
            w_.progUserID.SetChecked(false);
            w_.DataSave.SetEnabled(true);
            const std::int32_t column = data_.Column;
            if (column == 4 || column == 5 || column == 12) {
                w_.Label5.SetCaption("Program Code Only will program Configuration on this device");
                w_.VerifyConfig.SetEnabled(true);
            } else {
                w_.Label5.SetCaption("");
                w_.VerifyConfig.SetChecked(false);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace velto
