#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "link/ProgrammerLink.h"
#include "ports/Prompter.h"
#include "slot/SlotBuildRecord.h"
#include "window/LoaderState.h"
#include "window/MainWindowModel.h"

namespace velto {

// The MPSSE clock divisor for a "Speed" item: 5, 23, 47, 99 for items 0-3, 250 for any other.
std::int32_t ClockDivisorForLoaderSpeed(std::int32_t item);
// The main window's title for a programmer type: the portable loader for type 3, the
// hand-held loader otherwise, each with its version text.
std::string MainWindowTitle(std::uint8_t programmerType, const LoaderState& state);

// The main window's layout: the controls shown for the connected programmer type, the first
// display, the hidden service controls and their keys, and the HEX file choice. The
// constructor attaches the handlers of LimitProgramsCheck, LinkSpeedCombo, PageDelaySpin,
// HalfDelaySpin, ForceUpdateButton ("Force Update"), HexFileEdit and BrowseHexButton ("Browse").
class MainLayout {
  public:
    MainLayout(ui::MainWindowModel& window, LoaderState& state, SlotBuildRecord& data,
               ProgrammerLink& link, Prompter& prompter);
    MainLayout(const MainLayout&) = delete;
    MainLayout& operator=(const MainLayout&) = delete;

    // The window's creation: the grid's title row; SlotUseCountLabel hidden until slot details show
    // it.
    void SetUpGridTitle();
    // The first display after the start-up Read. `loadSettings` runs between the layout's
    // first step and the rest: it loads "setting.ini" into the controls and the version texts
    // of "progsetting.ini" into the state. BeginFirstShow and FinishFirstShow are the same two
    // halves for a caller that runs those steps itself.
    void ShowAfterRead(const std::function<void()>& loadSettings);
    void BeginFirstShow();
    void FinishFirstShow();

    // Adapts family list, captions and visibility to the programmer type. Raises
    // ProgrammerError "Error Opening Device File - " + ProgramFolder +
    // "DEVICES.INI" when the device database is needed and missing.
    void ConfigureForProgrammerType(std::uint8_t programmerType);

    // Ctrl+Shift+F1..F5: each number 1..5 reveals its service controls for the rest of the
    // run; other numbers do nothing.
    void ServiceKey(int number);

    void OnLimitProgramsChanged();
    // Only a user's choice in the list gets here (a selection by code runs nothing).
    void OnLinkSpeedChanged();
    void OnPageDelayChanged();
    void OnHalfDelayChanged();
    void ToggleForceUpdate();
    void OnHexFileEdited();
    void OnHexFileFocused();
    // "Browse": the HEX file to load.
    void BrowseHexFile();

  private:
    std::uint8_t ProgrammerType() const { return link_.Geometry.ProgrammerType; }
    void ShowWholeUnitButtons(bool show);
    // The LED repeat count and the selected-slot boxes, which differ by type: set afresh for
    // each type, so that nothing of the type read before stays.
    void ShowTypeControls(std::uint8_t programmerType);

    ui::MainWindowModel& w_;
    LoaderState& state_;
    SlotBuildRecord& data_;
    ProgrammerLink& link_;
    Prompter& prompter_;
    // "Load Lots" revealed by its service key: its count box stays for the run.
    bool loadLotsRevealed_ = false;
};

}  // namespace velto
