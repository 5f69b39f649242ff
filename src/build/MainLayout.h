#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "build/TData.h"
#include "contents/MainState.h"
#include "link/ReadProgrammer.h"
#include "ui/MainWindow.h"
#include "ui/Prompter.h"

namespace velto {

// The MPSSE clock divisor for a "Speed" item: 5, 23, 47, 99 for items 0-3, 250 for any other.
std::int32_t ClockDivisorForLoaderSpeed(std::int32_t item);
// The main window's title for a programmer type: the portable loader for type 3, the
// hand-held loader otherwise, each with its version text.
std::string MainWindowTitle(std::uint8_t programmerType, const MainState& state);

// The main window's layout: the controls shown for the connected programmer type, the first
// display, the hidden service controls and their keys, and the HEX file choice. The
// constructor attaches the handlers of limitPrograms, ComboBox1, DataFlashDel, HalfDelay,
// Button4 ("Force Update"), Edit1 and Button1 ("Browse").
class MainLayout {
  public:
    MainLayout(ui::MainWindow& window, MainState& state, TData& data, TReadProg& link,
               Prompter& prompter);
    MainLayout(const MainLayout&) = delete;
    MainLayout& operator=(const MainLayout&) = delete;

    // The window's creation: the grid's title row; Label11 hidden until slot details show it.
    void FormCreate();
    // The first display after the start-up Read. `loadSettings` runs between the layout's
    // first step and the rest: it loads "setting.ini" into the controls and the version texts
    // of "progsetting.ini" into the state. FormShowStart and FormShowFinish are the same two
    // halves for a caller that runs those steps itself.
    void FormShow(const std::function<void()>& loadSettings);
    void FormShowStart();
    void FormShowFinish();

    // Adapts family list, captions and visibility to the programmer type. Raises
    // ReadProgrammer::EISPException "Error Opening Device File - " + ProgramFolder +
    // "DEVICES.INI" when the device database is needed and missing.
    void ConfigureForProgrammerType(std::uint8_t programmerType);

    // Ctrl+Shift+F1..F5: each number 1..5 reveals its service controls for the rest of the
    // run; other numbers do nothing.
    void ServiceKey(int number);

    void limitProgramsClick();
    // Only a user's choice in the list gets here (a selection by code runs nothing).
    void ComboBox1Change();
    void DataFlashDelChange();
    void HalfDelayChange();
    void Button4Click();
    void Edit1Change();
    void Edit1Enter();
    // "Browse": the HEX file to load.
    void Button1Click();

  private:
    std::uint8_t ProgrammerType() const { return link_.Geometry.ProgrammerType; }
    void ShowWholeUnitButtons(bool show);

    ui::MainWindow& w_;
    MainState& state_;
    TData& data_;
    TReadProg& link_;
    Prompter& prompter_;
};

}  // namespace velto
