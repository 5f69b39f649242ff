#pragma once

#include "slot/SlotBuildRecord.h"
#include "window/EraseOptionsDialogModel.h"
#include "window/LoaderState.h"
#include "window/MainWindowModel.h"

namespace velto {

// TargetSupplyLabel's texts for the target supply.
inline constexpr const char* kTarget5V = "Programmer powers target at 5V";
inline constexpr const char* kTarget3V3 = "Programmer powers target at 3.3V";
inline constexpr const char* kLvpNotAvailable = "LVP not available on this device";

// The device chosen in the main window: the family and device lists filled from DEVICES.INI,
// the chosen device's values in SlotBuildRecord, and the option controls enabled, checked and
// labelled for it. The constructor attaches the handlers to the family, device and option controls;
// the Erase Options dialog is only driven (its choice follows "Program Options").
class DeviceSelection {
  public:
    DeviceSelection(ui::MainWindowModel& window, ui::EraseOptionsDialogModel& eraseOps,
                    LoaderState& state, SlotBuildRecord& data);
    DeviceSelection(const DeviceSelection&) = delete;
    DeviceSelection& operator=(const DeviceSelection&) = delete;

    // Fills the device list for the selected family and selects a device.
    void OnFamilyChanged();
    // Reads the selected device's section into SlotBuildRecord and sets the controls for it. With
    // no device selected (a family without devices) SlotBuildRecord holds the database defaults and
    // an empty DeviceName, which no upload accepts.
    void OnDeviceChanged();

    void OnProgModeChanged();
    void OnBulkEraseChanged();
    void OnMatchDeviceIdChanged();
    void OnProgramUserIdChanged();
    void OnVerifyConfigChanged();
    void OnPreserveDataChanged();
    void OnProgramOpsChanged();
    void OnVdd3V3Changed();

  private:
    void FillDeviceList(std::int32_t family);
    void ClearDevice();
    // "Programmer powers target at 3.3V" when the supply box is hidden or checked, else 5V.
    const char* SupplyText() const;
    void ForceHighVoltage();
    void AllowLowVoltage();

    ui::MainWindowModel& w_;
    ui::EraseOptionsDialogModel& eraseOps_;
    LoaderState& state_;
    SlotBuildRecord& data_;
};

}  // namespace velto
