#pragma once

#include "build/TData.h"
#include "contents/MainState.h"
#include "ui/MainWindow.h"

namespace velto {

// Label2's texts for the target supply.
inline constexpr const char* kTarget5V = "Programmer powers target at 5V";
inline constexpr const char* kTarget3V3 = "Programmer powers target at 3.3V";
inline constexpr const char* kLvpNotAvailable = "LVP not available on this device";

// The device chosen in the main window: the family and device lists filled from DEVICES.INI,
// the chosen device's values in TData, and the option controls enabled, checked and labelled
// for it. The constructor attaches the handlers to the family, device and option controls;
// the Erase Options dialog is only driven (its choice follows "Program Options").
class DeviceSelection {
  public:
    DeviceSelection(ui::MainWindow& window, ui::EraseOpsForm& eraseOps, MainState& state,
                    TData& data);
    DeviceSelection(const DeviceSelection&) = delete;
    DeviceSelection& operator=(const DeviceSelection&) = delete;

    // Fills the device list for the selected family and selects a device.
    void familyClick();
    // Reads the selected device's section into TData and sets the controls for it. With no
    // device selected (a family without devices) TData holds the database defaults and an
    // empty DeviceName, which no upload accepts.
    void deviceListChange();

    void progModeClick();
    void BulkEraseClick();
    void matchDeviceIDClick();
    void progUserIDClick();
    void VerifyConfigClick();
    void DataSaveClick();
    void ProgramOpsClick();
    void VDD_VoltageClick();

  private:
    void FillDeviceList(std::int32_t family);
    void ClearDevice();
    // "Programmer powers target at 3.3V" when the supply box is hidden or checked, else 5V.
    const char* SupplyText() const;
    void ForceHighVoltage();
    void AllowLowVoltage();

    ui::MainWindow& w_;
    ui::EraseOpsForm& eraseOps_;
    MainState& state_;
    TData& data_;
};

}  // namespace velto
