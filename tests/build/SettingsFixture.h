#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "build/TData.h"
#include "contents/MainState.h"
#include "link/Clock.h"
#include "link/ReadProgrammer.h"
#include "sim/SimBridge.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "ui/MainWindow.h"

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
    FakeDeviceSelection(ui::MainWindow& window, MainState& state) : w_(window), state_(state) {
        w_.family.OnClick = [this] { FamilyClick(); };
        w_.deviceList.OnChange = [this] { DeviceListChange(); };
        Record(w_.progMode, "progMode");
        Record(w_.ProgramOps, "ProgramOps");
        Record(w_.limitPrograms, "limitPrograms");
        Record(w_.VDD_Voltage, "VDD_Voltage");
        Record(w_.matchDeviceID, "matchDeviceID");
        Record(w_.VerifyConfig, "VerifyConfig");
        Record(w_.progUserID, "progUserID");
        Record(w_.DataSave, "DataSave");
        Record(w_.BulkErase, "BulkErase");
        w_.DataFlashDel.OnChange = [this] { calls.push_back("DataFlashDel"); };
        w_.HalfDelay.OnChange = [this] { calls.push_back("HalfDelay"); };
        w_.ComboBox1.OnChange = [this] { calls.push_back("ComboBox1"); };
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

    void FamilyClick() {
        const int family = w_.family.ItemIndex();
        calls.push_back("family:" + std::to_string(family));
        w_.deviceList.Clear();
        for (const auto& name : devices[family]) {
            w_.deviceList.AddItem(name);
        }
        int remembered =
            family >= 0 ? state_.RememberedDevice[static_cast<std::size_t>(family)] : -1;
        if (remembered < 0 || remembered >= w_.deviceList.Count()) {
            remembered = 0;
        }
        w_.deviceList.SetItemIndex(remembered);
        DeviceListChange();
    }

    void DeviceListChange() {
        calls.push_back("device:" + w_.deviceList.Text());
        const int family = w_.family.ItemIndex();
        if (family >= 0 && family < 5 && w_.deviceList.ItemIndex() >= 0) {
            state_.RememberedDevice[static_cast<std::size_t>(family)] = w_.deviceList.ItemIndex();
        }
    }

    ui::MainWindow& w_;
    MainState& state_;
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
    TReadProg link;
    ui::MainWindow window;
    MainState state;
    TData data;
    FakeDeviceSelection fake;
};

}  // namespace velto::testing
