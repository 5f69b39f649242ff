#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "slot/SlotBuildRecord.h"
#include "support/TempDir.h"
#include "window/DeviceSelection.h"
#include "window/LoaderState.h"
#include "window/MainWindowModel.h"

namespace velto::testing {

// Names a parameterised case after its table row's `name`.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& row) const {
        return row.param.name;
    }
};

// A small device database with one or two devices of every family and of the algorithms the
// option rules single out. File order is not alphabetical, so sorting shows.
inline const char* kFixtureDevices = R"(; fixture database
[PIC18F4550]
FlashSize=32768
EEPROMSIZE=256
DeviceID=1200
Fuses=3FCF3F1F0087E500
EraseCMD=3F8F
Type=B
BufferSize=32

[PIC18F2550]
FlashSize=32768
EEPROMSIZE=256

[PIC18F46J50]
FlashSize=65536
EEPROMSIZE=0

[PIC18F45K22]
FlashSize=32768
EEPROMSIZE=256
Type=K22

[PIC18F46K20]
FlashSize=65536
EEPROMSIZE=1024
Type=E
is3Vonly=1

[PIC16F88]
FlashSize=8192
EEPROMSIZE=256
Column=5
FuseCount=4

[PIC16F877A]
FlashSize=16384
EEPROMSIZE=256
Column=5

[PIC16F84A]
FlashSize=2048
EEPROMSIZE=64
Column=0
noLVP=1

[PIC16F628A]
FlashSize=4096
EEPROMSIZE=128
Column=1

[PIC12F675]
FlashSize=2048
EEPROMSIZE=128
Column=4

[PIC16F1827]
FlashSize=8192
EEPROMSIZE=256
Column=12

[PIC16F1828]
FlashSize=8192
EEPROMSIZE=256
Column=12
noLVP=1

[PIC16LF1827]
FlashSize=8192
EEPROMSIZE=256
Column=12
is3Vonly=1

[PIC16LF628A]
FlashSize=4096
EEPROMSIZE=128
Column=1

[PIC16F57]
FlashSize=4096
EEPROMSIZE=0
Column=9

[PIC16C99]
FlashSize=4096
EEPROMSIZE=128
Type=C
)";

// The main window model, the erase dialog, state and SlotBuildRecord with the device handlers
// attached, over a database written into a fresh program folder.
struct SelectionFixture {
    explicit SelectionFixture(const std::string& devices = kFixtureDevices) {
        if (!devices.empty()) {
            WriteTextFile(dir / "DEVICES.INI", devices);
        }
        state.ProgramFolder = dir.Path() / "";
        state.SettingsFolder = dir.Path() / "";
    }

    // Selects a family the way a user's click does, running its handler also when the family
    // is selected already.
    void SelectFamily(std::int32_t family) {
        while (window.FamilyGroup.Count() <= family) {
            window.FamilyGroup.AddItem("PIC18 K ");
        }
        if (window.FamilyGroup.ItemIndex() == family) {
            selection.OnFamilyChanged();
        } else {
            window.FamilyGroup.SetItemIndex(family);
        }
    }
    // Selects a device by name as the user does.
    void SelectDevice(const std::string& name) {
        const std::int32_t index = window.DeviceCombo.IndexOf(name);
        ASSERT_GE(index, 0) << name;
        window.DeviceCombo.UserSelect(index);
    }
    void Choose(std::int32_t family, const std::string& device) {
        SelectFamily(family);
        SelectDevice(device);
    }

    TempDir dir;
    LoaderState state;
    SlotBuildRecord data;
    ui::MainWindowModel window;
    ui::EraseOptionsDialogModel eraseOps;
    DeviceSelection selection{window, eraseOps, state, data};
};

}  // namespace velto::testing
