#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/Clock.h"
#include "link/ProgrammerLink.h"
#include "sim/SimBridge.h"
#include "slot/SlotBuildRecord.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "window/LoaderState.h"
#include "window/MainWindowModel.h"

namespace velto::testing {

// Readable names for table cases: each case carries its own `name`.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// Stands in for the device selection: the family handler fills the device list from a fixed
// table and selects the family's remembered device, the device handler remembers the position;
// every handler run is recorded, so tests see what a change of control ran.
class FakeDeviceSelection {
  public:
    FakeDeviceSelection(ui::MainWindowModel& window, LoaderState& state)
        : w_(window), state_(state) {
        w_.FamilyGroup.OnClick = [this] { OnFamilyChanged(); };
        w_.DeviceCombo.OnChange = [this] { DeviceListChange(); };
        Record(w_.ProgModeGroup, "ProgModeGroup");
        Record(w_.ProgramOpsGroup, "ProgramOpsGroup");
        Record(w_.LimitProgramsCheck, "LimitProgramsCheck");
        Record(w_.Vdd3V3Check, "Vdd3V3Check");
        Record(w_.MatchDeviceIdCheck, "MatchDeviceIdCheck");
        Record(w_.VerifyConfigCheck, "VerifyConfigCheck");
        Record(w_.ProgramUserIdCheck, "ProgramUserIdCheck");
        Record(w_.PreserveDataCheck, "PreserveDataCheck");
        Record(w_.BulkEraseCheck, "BulkEraseCheck");
        w_.PageDelaySpin.OnChange = [this] { calls.push_back("PageDelaySpin"); };
        w_.HalfDelaySpin.OnChange = [this] { calls.push_back("HalfDelaySpin"); };
        w_.LinkSpeedCombo.OnChange = [this] { calls.push_back("LinkSpeedCombo"); };
    }

    std::map<int, std::vector<std::string>> devices{
        {0, {"PIC18F252", "PIC18F452", "PIC18F4520"}},
        {1, {"PIC12F675", "PIC16F628A", "PIC16F877A", "PIC16LF88"}},
        {2, {"PIC18F25J10", "PIC18F45J10"}},
        {3, {"PIC18F25K22", "PIC18F45K22"}},
    };
    std::vector<std::string> calls;

  private:
    template <typename Control>
    void Record(Control& control, std::string name) {
        control.OnClick = [this, name] { calls.push_back(name); };
    }

    void OnFamilyChanged() {
        const int family = w_.FamilyGroup.ItemIndex();
        calls.push_back("family:" + std::to_string(family));
        w_.DeviceCombo.Clear();
        for (const auto& name : devices[family]) {
            w_.DeviceCombo.AddItem(name);
        }
        int remembered =
            family >= 0 ? state_.RememberedDevice[static_cast<std::size_t>(family)] : -1;
        if (remembered < 0 || remembered >= w_.DeviceCombo.Count()) {
            remembered = 0;
        }
        w_.DeviceCombo.SetItemIndex(remembered);
        DeviceListChange();
    }

    void DeviceListChange() {
        calls.push_back("device:" + w_.DeviceCombo.Text());
        const int family = w_.FamilyGroup.ItemIndex();
        if (family >= 0 && family < 5 && w_.DeviceCombo.ItemIndex() >= 0) {
            state_.RememberedDevice[static_cast<std::size_t>(family)] = w_.DeviceCombo.ItemIndex();
        }
    }

    ui::MainWindowModel& w_;
    LoaderState& state_;
};

// The main window's model, its state and a link, with folders of their own.
class ModelFixture {
  public:
    ModelFixture()
        : bridge(sim::MakeState(3, 0x82)), link(bridge, clock, prompter), fake(window, state) {
        state.SettingsFolder = dir / "settings/";
        state.ProgramFolder = dir / "program/";
        std::filesystem::create_directories(state.ProgramFolder);
    }

    TempDir dir;
    sim::SimBridge bridge;
    VirtualClock clock;
    ScriptedPrompter prompter;
    ProgrammerLink link;
    ui::MainWindowModel window;
    LoaderState state;
    SlotBuildRecord data;
    FakeDeviceSelection fake;
};

}  // namespace velto::testing
