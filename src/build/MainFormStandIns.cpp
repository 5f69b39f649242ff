/*
 * Supplies plain versions of the window's first display, type layout, service keys and grid
 * refills by storing lambdas in the form's parts table. Each lambda captures the form by
 * reference, so the form must outlive every use of those stored parts. FormShowLayout reads only
 * the two version texts from progsetting.ini and writes nothing back. Both list refills share one
 * grid fill and differ only in the hint they place in Label9.
 */
#include "build/MainFormStandIns.h"

#include <algorithm>
#include <string>

#include "build/MainForm.h"
#include "store/IniFile.h"
#include "store/ProgramFiles.h"

namespace velto {

namespace {

// Drops trailing blanks only; leading ones stay. For example, "Pump  " gives "Pump", while an
// all-blank or empty string finds no non-blank character, so npos yields "".
std::string Trimmed(const std::string& text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Sets the same visibility on every listed control; each pointer is dereferenced, so none may be
// null.
void ShowOrHide(bool show, std::initializer_list<ui::Control*> controls) {
    for (ui::Control* c : controls) {
        c->SetVisible(show);
    }
}

// Types 2 and 3 are slot programmers and get the whole-unit buttons, with Find only for type 3.
// Type 2 shows a per-slot count limit and type 3 hides it. Lower types show the limit again as a
// plain program count, hide the slot edit controls and enable New. For example, type 1 gives slots
// false, hides Find and sets Label7 to "Number of Programs".
void ApplyTypeLayout(TMainForm& form, std::uint8_t type) {
    ui::MainWindow& w = form.Window;
    const bool slots = type >= 2;
    w.FindButton.SetVisible(type == 3);
    ShowOrHide(slots, {&w.EraseButton, &w.LoadButton, &w.CopyButton, &w.Panel1, &w.Label17});
    w.Window.SetCaption(form.TitleFor(type));
    if (type == 2) {
        ShowOrHide(true, {&w.limitPrograms, &w.Label7, &w.ProgCount});
        w.Label7.SetCaption("Number of Programs/slot");
    } else if (type == 3) {
        ShowOrHide(false, {&w.limitPrograms, &w.Label7, &w.ProgCount});
    }
    if (slots) {
        ShowOrHide(true, {&w.DeleteProgramButton, &w.editButton});
        w.Label18.SetCaption("Program Slot Options");
    } else {
        ShowOrHide(true, {&w.limitPrograms, &w.Label7, &w.ProgCount});
        w.Label7.SetCaption("Number of Programs");
        ShowOrHide(false, {&w.DeleteProgramButton, &w.editButton, &w.ProgCaption2, &w.Label16});
        w.Label18.SetCaption("Program Options");
        w.NewButton.SetEnabled(true);
    }
    w.Label16.SetCaption("");
}

// Makes the count label and box usable only while the limit box is ticked.
void FormShowStart(TMainForm& form) {
    ui::MainWindow& w = form.Window;
    w.Label7.SetEnabled(w.limitPrograms.Checked());
    w.ProgCount.SetEnabled(w.limitPrograms.Checked());
    w.PortButton.Hide();
}

// The version texts are read before the caption is set because the title includes them; a missing
// key leaves that version empty. Type 3 hides only the spin edit, type 2 only hides Find, and any
// other type hides Find and the whole-unit buttons and shows the spin edit.
void FormShowLayout(TMainForm& form) {
    ui::MainWindow& w = form.Window;
    const std::uint8_t type = form.Link().Geometry.ProgrammerType;
    const IniFile settings(ResolveProgramFile(form.State.ProgramFolder, "progsetting.ini"));
    form.State.AppVersionHandheld = settings.ReadString("AppSetting", "PCZRM", "");
    form.State.AppVersionPortable = settings.ReadString("AppSetting", "PCSUPER", "");
    w.Window.SetCaption(form.TitleFor(type));
    w.BulkErase.Hide();
    w.Label3.SetCaption("");
    w.Label4.SetCaption("");
    if (w.family.ItemIndex() == ui::kFamily18F) {
        w.VDD_Voltage.Show();
    }
    if (type == 3) {
        ShowOrHide(false, {&w.SpinEdit1, &w.Label6});
    } else if (type != 2) {
        ShowOrHide(false, {&w.FindButton, &w.EraseButton, &w.LoadButton, &w.CopyButton, &w.Panel1,
                           &w.Label17});
        ShowOrHide(true, {&w.SpinEdit1, &w.Label6});
    } else {
        w.FindButton.Hide();
    }
    w.Label16.SetCaption("");
}

// Keys 1-5 reveal service controls that then stay shown; key 5 also resets the spin edit to 10
// each time. Any other key is ignored.
void ServiceKey(TMainForm& form, int key) {
    ui::MainWindow& w = form.Window;
    switch (key) {
        case 1:
            w.Button4.Show();
            break;
        case 2:
            ShowOrHide(true, {&w.HalfDelay, &w.DataFlashDel, &w.Label8, &w.Label14, &w.Label15,
                              &w.ComboBox1});
            break;
        case 3:
            ShowOrHide(true, {&w.CopyButton, &w.LoadButton});
            break;
        case 4:
            w.EraseButton.Show();
            break;
        case 5:
            ShowOrHide(true, {&w.Button5, &w.SpinEdit1});
            w.SpinEdit1.SetValue(10);
            break;
        default:
            break;
    }
}

// Row 0 is the title row, so entry i goes in row i+1 and the grid holds count+1 rows. The
// selection moves to the last entry's row, so three entries select row 3. An empty list leaves
// only the title row and does not move the selection.
void FillGrid(TMainForm& form, const TProgramEntryList& entries) {
    ui::Grid& grid = form.Window.StringGrid1;
    grid.SetRowCount(1);
    grid.SetRowCount(entries.EntryCount() + 1);
    for (std::int32_t i = 0; i < entries.EntryCount(); ++i) {
        const TProgramEntry& e = entries.Get(i);
        grid.SetCell(0, i + 1, Trimmed(e.Description()));
        grid.SetCell(1, i + 1, Trimmed(e.Filename()));
        grid.SetCell(2, i + 1, Trimmed(e.Device()));
    }
    if (entries.EntryCount() > 0) {
        grid.SetRow(entries.EntryCount());
    }
}

}  // namespace

// Each assignment replaces whatever part was stored before, so calling this again reinstalls the
// plain versions.
void InstallStandIns(TMainForm& form) {
    MainFormParts& parts = form.Parts;
    parts.FormShowStart = [&form] { FormShowStart(form); };
    parts.FormShowLayout = [&form] { FormShowLayout(form); };
    parts.ConfigureForProgrammerType = [&form](std::uint8_t type) { ApplyTypeLayout(form, type); };
    parts.ServiceKey = [&form](int key) { ServiceKey(form, key); };
    // For a slot programmer, an empty list prompts the user to press New and a non-empty one
    // prompts them to set up files and device.
    parts.ShowSlotList = [&form](const TProgramEntryList& entries) {
        FillGrid(form, entries);
        form.Window.Label9.SetCaption(entries.EntryCount() == 0 ? "Empty, Use New Button"
                                                                : "Set up Files, Device etc then");
    };
    // The single-program refill reports only "Empty" or "Loaded".
    parts.ShowSingleSlot = [&form](const TProgramEntryList& entries) {
        FillGrid(form, entries);
        form.Window.Label9.SetCaption(entries.EntryCount() == 0 ? "Empty" : "Loaded");
    };
}

}  // namespace velto
