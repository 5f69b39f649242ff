#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "slot/SlotBuildRecord.h"
#include "window/DeviceSelection.h"
#include "window/LoaderState.h"
#include "window/MainWindowModel.h"

namespace velto {

// What the next slot is built from, set by name rather than through the controls: the family
// and device, the option settings, the HEX file and the description. Each action sets its
// control as the user's change of it does, so the control's own handler runs and the option
// rules of the window apply to every front end alike.
class SlotOptionsActions {
  public:
    SlotOptionsActions(ui::MainWindowModel& window, LoaderState& state, SlotBuildRecord& data,
                       DeviceSelection& devices);
    SlotOptionsActions(const SlotOptionsActions&) = delete;
    SlotOptionsActions& operator=(const SlotOptionsActions&) = delete;

    // The families the programmer type offers (ui::kFamily18F, ...), and the one selected (-1
    // for none).
    std::int32_t OfferedFamilyCount() const;
    std::int32_t SelectedFamily() const;
    // Selects `family` and fills its device list; the family already selected is filled anew.
    void SelectFamily(std::int32_t family);
    // The device list of the selected family.
    const std::vector<std::string>& DeviceNames() const;
    // Selects the device of that name and takes its values; false (nothing changed) when the
    // list has no such device.
    bool SelectDevice(const std::string& name);

    void SetMatchDeviceId(bool on);
    void SetHighVoltage(bool on);
    void SetProgramUserId(bool on);
    void SetVerifyConfiguration(bool on);
    void SetPreserveDataMemory(bool on);
    void SetPreserveBootBlock(bool on);
    void SetSupply3V3(bool on);
    void SetBulkErase(bool on);
    // ui::kProgramAll, ui::kProgramDataOnly or ui::kProgramCodeOnly.
    void SetProgramChoice(std::int32_t choice);
    // Turns the count limit on with `count` programs allowed.
    void LimitPrograms(std::int32_t count);
    void SetLedRepeat(std::int32_t repeat);
    void SetMaskUnusedFuses(bool on);

    // The HEX file as Browse chooses it: its folder becomes the HEX folder, its bare name
    // shows in the file box, and the full path stands as the file to build from.
    void UseHexFile(const std::filesystem::path& file);
    void SetDescription(const std::string& text);

  private:
    ui::MainWindowModel& w_;
    LoaderState& state_;
    SlotBuildRecord& data_;
    DeviceSelection& devices_;
};

}  // namespace velto
