#include "window/SlotListPanel.h"

#include <algorithm>
#include <memory>

#include "dataflash/SlotWriter.h"
#include "store/Blanks.h"
#include "window/ProgrammerUsage.h"
#include "window/SettingsFile.h"
#include "window/SlotContents.h"
#include "window/SlotDetails.h"
#include "window/SlotRows.h"
#include "window/WriteLog.h"

namespace velto {

using settings_detail::SelectAndRun;

namespace {

constexpr const char* kKFamilyItem = "PIC18 K ";

}  // namespace

SlotListPanel::SlotListPanel(SlotListPorts ports) : p_(ports) {
    ui::MainWindowModel& w = p_.Window;
    w.SlotGrid.OnClick = [this] { OnSlotRowClicked(); };
    w.DeleteSlotButton.OnClick = [this] { DeleteSelectedSlot(); };
    w.FindNameButton.OnClick = [this] { StartFindName(); };
    w.ShowDetailsButton.OnClick = [this] { ToggleSlotDetails(); };
    w.ShowDetailsAction.OnClick = [this] { ToggleSlotDetails(); };
    w.CopyCellAction.OnClick = [this] { CopyCell(); };
    w.CopyAllAction.OnClick = [this] { CopyAllRows(); };
    w.ReadFingerprintAction.OnClick = [this] { ReadSelectedFingerprint(); };
}

void SlotListPanel::ShowRowLabels(const SlotDirectory& entries, std::int32_t row) {
    if (row < 1 || row > entries.EntryCount()) {
        return;
    }
    const SlotRowLabels labels = LabelsForSlot(entries.Get(row - 1), row - 1);
    ui::MainWindowModel& w = p_.Window;
    w.DescriptionSlotNumberLabel.SetCaption(labels.Number);
    w.SelectedSlotNumberLabel.SetCaption(labels.Number);
    // The grid pads the description to its width; the box holds what the user would type.
    w.DescriptionEdit.SetText(TrimBlanks(labels.Caption));
    w.SelectedDescriptionEdit.SetText(labels.Caption);
    const auto known = p_.State.Fingerprints.find(entries.Get(row - 1).StartPage());
    w.SlotFingerprintLabel.SetCaption(FingerprintCaption(
        known != p_.State.Fingerprints.end() ? std::optional(known->second) : std::nullopt));
}

void SlotListPanel::ShowUsage(const SlotDirectory& entries) {
    p_.Window.SlotUsageBar.SetUsage(UsageOf(entries, p_.Link.Geometry));
}

bool SlotListPanel::ReadSelectedFingerprint() {
    const SlotDirectory& entries = p_.State.Entries;
    const std::int32_t row = p_.Window.SlotGrid.Row();
    if (row < 1 || row > entries.EntryCount()) {
        return false;
    }
    const std::int32_t start = entries.Get(row - 1).StartPage();
    const auto read = ReadSlotFingerprints({p_.Link, p_.ProgressWindows, p_.Prompts}, {start});
    if (!read) {
        return false;
    }
    p_.State.Fingerprints[start] = read->front();
    p_.Window.SlotFingerprintLabel.SetCaption(FingerprintCaption(read->front()));
    return true;
}

void SlotListPanel::FillRows(const SlotDirectory& entries) {
    ui::Grid& grid = p_.Window.SlotGrid;
    grid.SetRowCount(entries.EntryCount() + 1);
    for (std::int32_t i = 0; i < entries.EntryCount(); ++i) {
        const std::vector<std::string> cells = SlotRowCells(entries.Get(i), i);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            grid.SetCell(static_cast<std::int32_t>(c), i + 1, cells[c]);
        }
    }
}

void SlotListPanel::EnableSlotCommands(bool enabled) {
    ui::MainWindowModel& w = p_.Window;
    p_.State.ListUnknown = !enabled;
    for (ui::Button* button :
         {&w.NewSlotButton, &w.ReplaceSlotButton, &w.DeleteSlotButton, &w.LoadLotsButton,
          &w.CopyUnitButton, &w.FindNameButton, &w.ShowDetailsButton, &w.ShowDetailsAction,
          &w.ReadFingerprintAction}) {
        button->SetEnabled(enabled);
    }
}

void SlotListPanel::ShowUnknownList() {
    ui::MainWindowModel& w = p_.Window;
    p_.State.Entries.Clear();
    ClearSlotRows();
    EnableSlotCommands(false);
    w.SlotStatusLabel.SetCaption("Programmer contents unknown");
    w.SlotHintLabel.SetCaption("Click Read to list the programmer again");
    w.DescriptionSlotNumberLabel.SetCaption("");
    w.SelectedSlotNumberLabel.SetCaption("");
    w.SelectedDescriptionEdit.SetText("");
}

bool SlotListPanel::RefuseUnknownList() {
    if (!p_.State.ListUnknown) {
        return false;
    }
    p_.Prompts.Inform(kUnknownListText);
    return true;
}

void SlotListPanel::ShowSingleSlot(const SlotDirectory& entries) {
    ui::MainWindowModel& w = p_.Window;
    w.SlotListTitle.SetLeft(555);
    ClearSlotRows();
    EnableSlotCommands(true);
    ShowUsage(entries);
    w.ReplaceSlotButton.Hide();
    w.DeleteSlotButton.Hide();
    w.NewSlotButton.SetCaption("Load");
    w.SlotHintLabel.SetCaption("");
    if (entries.EntryCount() == 0) {
        w.SlotStatusLabel.SetCaption("Empty");
        p_.State.LastUpload = UploadMode::New;
        return;
    }
    // A deleted program leaves its slot listed as Empty: nothing is loaded then.
    const bool empty = TrimSpaces(entries.Get(0).Description()).find("Empty") != std::string::npos;
    w.SlotStatusLabel.SetCaption(empty ? "Empty" : "Loaded");
    w.SlotGrid.SetRowCount(2);
    const std::vector<std::string> cells = SlotRowCells(entries.Get(0), 0);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        w.SlotGrid.SetCell(static_cast<std::int32_t>(c), 1, cells[c]);
    }
    w.SlotGrid.SetRow(1);
    ShowRowLabels(entries, 1);
}

void SlotListPanel::ShowSlotList(const SlotDirectory& entries) {
    ui::MainWindowModel& w = p_.Window;
    w.SlotListTitle.SetLeft(346);
    const std::int32_t remembered = w.SlotGrid.Row();
    ClearSlotRows();
    EnableSlotCommands(true);
    ShowUsage(entries);
    w.NewSlotButton.Show();
    w.NewSlotButton.SetCaption("New");
    w.ReplaceSlotButton.Show();
    w.ReplaceSlotButton.SetCaption("Replace");
    if (entries.EntryCount() == 0) {
        w.ReplaceSlotButton.SetEnabled(false);
        w.DeleteSlotButton.SetEnabled(false);
        w.NewSlotButton.SetEnabled(true);
        w.SlotStatusLabel.SetCaption("Empty, Use New Button");
        w.SlotHintLabel.SetCaption("");
        w.DescriptionSlotNumberLabel.SetCaption("001");
        w.SelectedSlotNumberLabel.SetCaption("001");
        w.DescriptionEdit.SetText("");
        w.SelectedDescriptionEdit.SetText("");
        p_.State.LastUpload = UploadMode::New;
        return;
    }
    w.ReplaceSlotButton.SetEnabled(true);
    w.DeleteSlotButton.SetEnabled(true);
    w.SlotStatusLabel.SetCaption("Set up Files, Device etc then");
    w.SlotHintLabel.SetCaption("Click New or Replace Program");
    FillRows(entries);
    // After Replace or Delete the same slot stays selected; after New the new last one.
    const std::int32_t last = entries.EntryCount();
    const std::int32_t row =
        p_.State.LastUpload != UploadMode::New ? std::clamp(remembered, 1, last) : last;
    w.SlotGrid.SetRow(row);
    ShowRowLabels(entries, row);

    const ProgrammerGeometry& g = p_.Link.Geometry;
    const std::int32_t lastPage = g.PageSize > 0 ? g.DataFlashSize / g.PageSize - 1 : 0;
    if (entries.Get(last - 1).NextPage() > lastPage || entries.EntryCount() == g.MaxSlots) {
        w.SlotStatusLabel.SetCaption("Programmer is full");
        w.SlotHintLabel.SetCaption("");
        w.NewSlotButton.SetEnabled(false);
    } else {
        w.NewSlotButton.SetEnabled(true);
    }
}

void SlotListPanel::ClearSlotRows() {
    // The title row stays; no blank rows are left to select.
    p_.Window.SlotGrid.ClearRowsBelowTitle();
    p_.Window.SlotGrid.SetRowCount(1);
    p_.State.Fingerprints.clear();
    p_.Window.SlotFingerprintLabel.SetCaption("");
    p_.Window.SlotUsageBar.SetUsage({});
}

void SlotListPanel::ShowTitleRowOnly() {
    ClearSlotRows();
    EnableSlotCommands(true);
}

void SlotListPanel::ShowDemoMode() {
    ui::MainWindowModel& w = p_.Window;
    EnableSlotCommands(true);
    w.SlotStatusLabel.SetCaption("Demo Mode - No Programmer");
    w.SelectedSlotNumberLabel.SetCaption("");
    w.SelectedDescriptionEdit.SetText("");
}

bool SlotListPanel::DeleteSelectedSlot() {
    LoaderState& state = p_.State;
    ProgrammerLink& link = p_.Link;
    SlotDirectory& entries = state.Entries;
    if (RefuseUnknownList()) {
        return false;
    }
    if (state.DemoMode && link.Geometry.ProgrammerType >= 2) {
        p_.Prompts.Inform("No Programmer Data. Read Programmer First");
        return false;
    }
    const std::int32_t row = p_.Window.SlotGrid.Row();
    if (row < 1 || row > entries.EntryCount()) {
        return false;
    }
    state.LastUpload = UploadMode::Delete;
    const std::int32_t index = row - 1;
    entries.SetSelectedIndex(index);
    const SlotEntry& slot = entries.Get(index);
    WriteLog log(link, p_.Prompts);
    WriteLogRecord record = log.Begin("delete");
    DescribeSlot(record, slot, entries, link.Geometry.ProgrammerType);
    const std::string question = "Are you sure you want to delete entry " + std::to_string(row);
    if (p_.Prompts.Ask(MsgKind::Warning, "", question, MsgButtons::YesNo, MsgResult::No) !=
        MsgResult::Yes) {
        record.Outcome = WriteOutcome::Refused;
        record.FirstPage.reset();
        record.PageCount.reset();
        record.Message = question;
        log.Append(std::move(record));
        return false;
    }
    auto emptyEntry = std::make_unique<SlotEntry>(EmptySlotEntry(slot));
    const MemoryImage image = EmptySlotImage(slot, link.Geometry.SlotBlockSize);
    link.Geometry.SavedProgrammerType = link.Geometry.ProgrammerType;
    SlotWriterPorts ports{link, p_.Prompts, p_.ProgressWindows, state.VerifyWrites};
    ports.Report = [&log, &record](const WriteReport& report) {
        TakeReport(record, report);
        log.Append(record);
    };
    const SlotWriteOutcome written =
        WriteSlot(ports, image, *emptyEntry, entries, p_.Data.FlashSize, p_.Data.EepromSize,
                  UploadMode::Delete, state.BatchNew);
    if (written == SlotWriteOutcome::Unfinished) {
        ShowUnknownList();
        return false;
    }
    if (written == SlotWriteOutcome::Failed) {
        return false;
    }
    // A delete that fell back has still emptied the slot.
    entries.Delete(index);
    entries.Insert(index, std::move(emptyEntry));
    if (link.Geometry.ProgrammerType >= 2) {
        ShowSlotList(entries);
    } else {
        ShowSingleSlot(entries);
    }
    return written == SlotWriteOutcome::Written;
}

void SlotListPanel::StartFindName() {
    if (RefuseUnknownList()) {
        return;
    }
    findStart_ = 0;
    if (ShowFindDialog) {
        ShowFindDialog();
    }
}

void SlotListPanel::OnFindDialogShown() {
    findStart_ = 0;
}

std::int32_t SlotListPanel::FindNext(const std::string& text, bool matchCase, bool wholeWord) {
    const SlotDirectory& entries = p_.State.Entries;
    for (std::int32_t i = std::max(findStart_, 0); i < entries.EntryCount(); ++i) {
        const SlotEntry& entry = entries.Get(i);
        if (EntryMatchesFind(entry, text, matchCase, wholeWord)) {
            // Moving the grid's selection reports a click, as the user's own does: the
            // labels beside the grid then name the slot that Delete and Replace work on.
            p_.Window.SlotGrid.SetRow(i + 1);
            OnSlotRowClicked();
            findStart_ = i + 1;
            return i;
        }
    }
    p_.Prompts.Inform(text + " Not Found");
    findStart_ = 0;
    return -1;
}

void SlotListPanel::SelectSlot(std::int32_t row) {
    ui::Grid& grid = p_.Window.SlotGrid;
    grid.SetCol(0);
    grid.SetRow(row);
    OnSlotRowClicked();
}

void SlotListPanel::OnSlotRowClicked() {
    const std::int32_t row = p_.Window.SlotGrid.Row();
    if (row < 1 || row > p_.State.Entries.EntryCount()) {
        return;
    }
    ShowRowLabels(p_.State.Entries, row);
    if (detailsMode_) {
        ApplySlotDetails(row);
    }
}

void SlotListPanel::ToggleSlotDetails() {
    if (RefuseUnknownList() || p_.State.Entries.EntryCount() == 0) {
        return;
    }
    ui::MainWindowModel& w = p_.Window;
    detailsMode_ = !detailsMode_;
    const std::filesystem::path folder = p_.State.ProgramFolder;
    if (detailsMode_) {
        w.ShowDetailsAction.SetChecked(true);
        w.StoredFileNameLabel.SetCaption("Read Filename (No path) : ");
        w.ShowDetailsButton.SetGlyph((folder / "tick16.bmp").string());
        w.ShowDetailsButton.SetHint("Click on Slot Above to Show Details on Left");
        // The slot already highlighted is the one the user means: its settings apply now,
        // not only at the next click.
        ApplySlotDetails(w.SlotGrid.Row());
    } else {
        w.ShowDetailsAction.SetChecked(false);
        w.StoredFileNameLabel.SetCaption("");
        w.ShowDetailsButton.SetGlyph((folder / "notick.bmp").string());
        w.ShowDetailsButton.SetHint("Click to Update Settings from Slot Details");
    }
}

bool SlotListPanel::CanShowFamily(std::int32_t family) {
    if (family != ui::kFamily18K) {
        return true;
    }
    const auto& items = p_.Window.FamilyGroup.Items();
    if (std::find(items.begin(), items.end(), kKFamilyItem) != items.end()) {
        return true;
    }
    p_.Prompts.Inform(
        "This slot is for a PIC18 K device: the PIC18 K family is not available for this "
        "programmer");
    return false;
}

void SlotListPanel::SetIfEnabled(ui::CheckBox& box, bool checked) {
    if (box.Enabled()) {
        box.SetChecked(checked);
    }
}

bool SlotListPanel::ApplySlotDetails(std::int32_t row) {
    const SlotDirectory& entries = p_.State.Entries;
    if (row < 1 || row > entries.EntryCount()) {
        return false;
    }
    const SlotEntry& entry = entries.Get(row - 1);
    const std::string description = TrimSpaces(entry.Description());
    if (description == "Empty") {
        return false;
    }
    const SlotDetails d = DecodeSlotDetails(entry);
    ui::MainWindowModel& w = p_.Window;
    // Nothing changes when the window cannot show the slot's family.
    if (!CanShowFamily(d.Family)) {
        return false;
    }
    w.DescriptionEdit.SetText(description.size() > 4 ? description.substr(4) : "");
    SelectAndRun(w.FamilyGroup, d.Family);

    // A slot built with another device database names a device this one lacks: another
    // family member would build a slot for the wrong chip, so none is chosen until the user
    // picks one.
    const std::int32_t device = w.DeviceCombo.IndexOf(d.DeviceName);
    w.DeviceCombo.SetItemIndex(device);
    if (w.DeviceCombo.OnChange) {
        w.DeviceCombo.OnChange();
    }
    if (device < 0) {
        p_.Prompts.Ask(MsgKind::Warning, "",
                       "This slot's device " + TrimSpaces(d.DeviceName) +
                           " is not in the device database (DEVICES.INI) in use.\r"
                           "Choose the device before New or Replace.",
                       MsgButtons::Ok, MsgResult::Ok);
    }
    if (w.Vdd3V3Check.Visible()) {
        w.Vdd3V3Check.SetChecked(d.Supply3V3On);
    }
    w.MatchDeviceIdCheck.SetChecked(d.MatchDeviceIdOn);
    SelectAndRun(w.ProgModeGroup, d.HighVoltageOn ? ui::kHighVoltage : ui::kLowVoltage);
    SetIfEnabled(w.ProgramUserIdCheck, d.ProgramUserIdOn);
    if (d.Family != ui::kFamily18K) {
        p_.Data.SupplyFlag = w.Vdd3V3Check.Visible() && !w.Vdd3V3Check.Checked() ? 1 : 0;
    }
    w.BulkEraseCheck.SetChecked(d.BulkEraseOn);
    SetIfEnabled(w.VerifyConfigCheck, d.VerifyConfigurationOn);
    SetIfEnabled(w.PreserveDataCheck, d.PreserveDataMemoryOn);
    if (w.PreserveBootCheck.Visible()) {
        w.PreserveBootCheck.SetChecked(d.PreserveBootBlockOn);
    }

    const bool wasLimited = w.LimitProgramsCheck.Checked();
    if (d.CountLimit) {
        w.ProgramCountSpin.SetValue(*d.CountLimit);
        w.LimitProgramsCheck.SetChecked(true);
        w.SlotUseCountLabel.SetCaption("Current : " + std::to_string(d.CurrentCount));
        w.SlotUseCountLabel.Show();
    } else {
        w.LimitProgramsCheck.SetChecked(false);
        w.SlotUseCountLabel.Hide();
    }
    if (wasLimited == w.LimitProgramsCheck.Checked() && w.LimitProgramsCheck.OnClick) {
        w.LimitProgramsCheck.OnClick();
    }

    w.StoredFileNameLabel.SetColour(ui::TextColour::Red);
    w.StoredFileNameLabel.SetCaption("Filename Read (No path) : " + d.Filename);
    w.LedRepeatSpin.SetValue(d.LedRepeat);

    if (d.Family == ui::kFamily16F) {
        SelectAndRun(w.ProgramOpsGroup, d.ProgramChoice.value_or(w.ProgramOpsGroup.ItemIndex()));
    }
    if (d.Family == ui::kFamily18J) {
        w.MaskUnusedFusesCheck.SetChecked(d.MaskUnusedFusesOn);
    }
    return true;
}

void SlotListPanel::CopyCell() {
    const ui::Grid& grid = p_.Window.SlotGrid;
    p_.Clip.SetText(grid.Cell(grid.Col(), grid.Row()));
}

void SlotListPanel::CopyAllRows() {
    const ui::Grid& grid = p_.Window.SlotGrid;
    std::vector<std::vector<std::string>> rows;
    for (std::int32_t r = 0; r < grid.RowCount(); ++r) {
        rows.push_back(grid.RowCells(r));
    }
    p_.Clip.SetText(ClipboardText(rows));
}

}  // namespace velto
