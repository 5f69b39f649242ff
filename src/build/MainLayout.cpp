/*
 * Lays out the main window for the connected programmer type and holds the small handlers that
 * copy control values into the link and the device record. The constructor attaches handlers that
 * capture `this`, so the layout must outlive the window's events. First display runs in two halves
 * around the settings load. ConfigureForProgrammerType also reads setting.ini and the device
 * database to decide whether the PIC18 K family is offered.
 */
#include "build/MainLayout.h"

#include <array>

#include "build/DeviceDatabase.h"
#include "store/IniFile.h"

namespace velto {

namespace {

// Label and pattern pairs for the open dialog: HEX files first, then all files.
constexpr const char* kHexFilter = "Hex|*.hex|All Files|*.*";
// The family item added when the device database has K sections; the trailing blank is part of the
// item text.
constexpr const char* kPic18KFamily = "PIC18 K ";

}  // namespace

// The range check sends a negative ItemIndex (no selection) or any later item to 250 instead of
// indexing past the table; for example, item 2 gives 47.
std::int32_t ClockDivisorForLoaderSpeed(std::int32_t item) {
    constexpr std::array<std::int32_t, 4> kFastDivisors{5, 23, 47, 99};
    if (item >= 0 && item < static_cast<std::int32_t>(kFastDivisors.size())) {
        return kFastDivisors[static_cast<std::size_t>(item)];
    }
    return 250;
}

// Only type 3 picks the portable title and version; every other value, unknown ones included, gets
// the hand-held title.
std::string MainWindowTitle(std::uint8_t programmerType, const MainState& state) {
    if (programmerType == 3) {
        return "Velto USB Portable Programmer Loader v" + state.AppVersionPortable;
    }
    return "Velto USB Handheld Programmer Loader v" + state.AppVersionHandheld;
}

MainLayout::MainLayout(ui::MainWindow& window, MainState& state, TData& data, TReadProg& link,
                       Prompter& prompter)
    : w_(window), state_(state), data_(data), link_(link), prompter_(prompter) {
    w_.limitPrograms.OnClick = [this] { limitProgramsClick(); };
    w_.ComboBox1.OnChange = [this] { ComboBox1Change(); };
    w_.DataFlashDel.OnChange = [this] { DataFlashDelChange(); };
    w_.HalfDelay.OnChange = [this] { HalfDelayChange(); };
    w_.Button4.OnClick = [this] { Button4Click(); };
    w_.Edit1.OnChange = [this] { Edit1Change(); };
    w_.Edit1.OnEnter = [this] { Edit1Enter(); };
    w_.Button1.OnClick = [this] { Button1Click(); };
}

void MainLayout::FormCreate() {
    w_.StringGrid1.SetCell(0, 0, "Description");
    w_.StringGrid1.SetCell(1, 0, "Filename");
    w_.StringGrid1.SetCell(2, 0, "Device");
    w_.Label11.Hide();
}

// An empty loadSettings skips only the middle step; the finish still sets the title, captions and
// visibility.
void MainLayout::FormShow(const std::function<void()>& loadSettings) {
    FormShowStart();
    if (loadSettings) {
        loadSettings();
    }
    FormShowFinish();
}

void MainLayout::FormShowStart() {
    // Calls the tick-box handler directly so the count controls match the box's current state
    // without a click.
    limitProgramsClick();
    w_.PortButton.Hide();
}

// Runs after the settings load so the title carries the version texts read there.
void MainLayout::FormShowFinish() {
    const std::uint8_t type = ProgrammerType();
    w_.Window.SetCaption(MainWindowTitle(type, state_));

    w_.BulkErase.Hide();
    w_.Label3.SetCaption("");
    w_.Label4.SetCaption("");
    if (w_.family.ItemIndex() == ui::kFamily18F) {
        w_.VDD_Voltage.Show();
    }

    // Type 3 hides only the spin edit and its label and leaves Find's visibility to
    // ConfigureForProgrammerType. Type 2 hides Find. Any other type hides Find and the whole-unit
    // buttons.
    if (type == 3) {
        w_.SpinEdit1.Hide();
        w_.Label6.Hide();
    } else if (type != 2) {
        w_.FindButton.Hide();
        ShowWholeUnitButtons(false);
        w_.SpinEdit1.Show();
        w_.Label6.Show();
    } else {
        w_.FindButton.Hide();
    }

    w_.Label16.SetCaption("");
    state_.BatchNew = false;
}

void MainLayout::ShowWholeUnitButtons(bool show) {
    w_.EraseButton.SetVisible(show);
    w_.LoadButton.SetVisible(show);
    w_.CopyButton.SetVisible(show);
    w_.Panel1.SetVisible(show);
    w_.Label17.SetVisible(show);
}

void MainLayout::ConfigureForProgrammerType(std::uint8_t programmerType) {
    // KonOld is reread on every call, so a changed setting applies at the next configuration.
    state_.KonOld =
        IniFile(state_.SettingsFolder / "setting.ini").ReadBool("ProgSettings", "KonOld", false);

    // The database is required for every type except a type 1 without KonOld. The K family is
    // added only while the list holds exactly three items, so repeated calls never add it twice.
    // The removal branch acts only when it is present as a fourth item.
    if (programmerType != 1 || state_.KonOld) {
        const DeviceDatabase database(state_.ProgramFolder);
        if (!database.Exists()) {
            throw ReadProgrammer::EISPException("Error Opening Device File - " +
                                                state_.ProgramFolder.string() + kDeviceFileName);
        }
        if (database.CountKSections() > 0 && w_.family.Count() == 3) {
            w_.family.AddItem(kPic18KFamily);
        }
    } else if (w_.family.Count() == 4) {
        if (w_.family.ItemIndex() == ui::kFamily18K) {
            // Leave the family before it goes, so the device list is the PIC18F one.
            w_.family.SetItemIndex(ui::kFamily18F);
            w_.family.RemoveItem(ui::kFamily18K);
            // Runs the family's click handler by hand, when one is attached, so the device list
            // follows the new index.
            if (w_.family.OnClick) {
                w_.family.OnClick();
            }
        } else {
            w_.family.RemoveItem(ui::kFamily18K);
        }
    }

    // Types 0, 1 and any value above 3 take the single-program branches below.
    const bool slots = programmerType == 2 || programmerType == 3;
    if (slots) {
        w_.FindButton.SetVisible(programmerType == 3);
        ShowWholeUnitButtons(true);
        w_.Label18.SetCaption("Program Slot Options");
    } else {
        w_.FindButton.Hide();
        ShowWholeUnitButtons(false);
    }
    w_.Window.SetCaption(MainWindowTitle(programmerType, state_));

    if (programmerType == 2) {
        w_.limitPrograms.Show();
        w_.Label7.Show();
        w_.Label7.SetCaption("Number of Programs/slot");
        w_.ProgCount.Show();
    } else if (programmerType == 3) {
        w_.limitPrograms.Hide();
        w_.Label7.Hide();
        w_.ProgCount.Hide();
    }
    // Single-program types get the limit controls back as a plain program count, lose the
    // slot-only controls and have New re-enabled.
    if (slots) {
        w_.DeleteProgramButton.Show();
        w_.editButton.Show();
        w_.Label18.SetCaption("Program Slot Options");
    } else {
        w_.limitPrograms.Show();
        w_.Label7.Show();
        w_.Label7.SetCaption("Number of Programs");
        w_.ProgCount.Show();
        w_.DeleteProgramButton.Hide();
        w_.editButton.Hide();
        w_.ProgCaption2.Hide();
        w_.Label16.Hide();
        w_.Label18.SetCaption("Program Options");
        w_.NewButton.SetEnabled(true);
    }

    w_.Label16.SetCaption("");
}

// Nothing here hides a revealed control again; key 5 resets the spin edit to 10 on every press.
void MainLayout::ServiceKey(int number) {
    switch (number) {
        case 1:
            w_.Button4.Show();
            break;
        case 2:
            w_.HalfDelay.Show();
            w_.DataFlashDel.Show();
            w_.Label8.Show();
            w_.Label14.Show();
            w_.Label15.Show();
            w_.ComboBox1.Show();
            break;
        case 3:
            w_.CopyButton.Show();
            w_.LoadButton.Show();
            break;
        case 4:
            w_.EraseButton.Show();
            break;
        case 5:
            w_.Button5.Show();
            w_.SpinEdit1.Show();
            w_.SpinEdit1.SetValue(10);
            break;
        default:
            break;
    }
}

void MainLayout::limitProgramsClick() {
    const bool limited = w_.limitPrograms.Checked();
    w_.Label7.SetEnabled(limited);
    w_.ProgCount.SetEnabled(limited);
}

void MainLayout::ComboBox1Change() {
    // A divisor set here lasts until the next connection starts again at its own.
    link_.ClockDivisor = ClockDivisorForLoaderSpeed(w_.ComboBox1.ItemIndex());
}

void MainLayout::DataFlashDelChange() {
    link_.PageDelay = w_.DataFlashDel.Value();
}

void MainLayout::HalfDelayChange() {
    link_.HalfDelay = w_.HalfDelay.Value();
}

void MainLayout::Button4Click() {
    // The link acts first, so the caption read afterwards reflects its state after the click.
    link_.Button4Click();
    w_.Button4.SetCaption(link_.ForceUpdateCaption());
}

void MainLayout::Edit1Change() {
    // An empty box names no file; the folder alone would be saved and later opened as one.
    data_.HexFileName =
        w_.Edit1.Text().empty() ? std::string() : (state_.HexFolder / w_.Edit1.Text()).string();
}

void MainLayout::Edit1Enter() {
    // Entering the box rebuilds the path, so a HexFolder changed by Browse since the last edit is
    // applied to the name already typed.
    Edit1Change();
}

void MainLayout::Button1Click() {
    // A cancelled dialog returns nothing and leaves the file name, the folder and the edit box as
    // they were.
    const auto chosen = prompter_.OpenFile("", kHexFilter, state_.HexFolder.string());
    if (!chosen) {
        return;
    }
    const std::filesystem::path file(*chosen);
    data_.HexFileName = file.string();
    // The next dialog opens in this folder. The process's working folder stays as it is:
    // every file the loader opens is named from a folder it keeps itself.
    state_.HexFolder = file.parent_path() / "";
    w_.Edit1.SetText(file.filename().string());
}

}  // namespace velto
