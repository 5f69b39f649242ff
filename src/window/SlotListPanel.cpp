#include "window/SlotListPanel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "dataflash/SlotWriter.h"
#include "store/Blanks.h"
#include "window/Settings.h"

namespace velto {

using settings_detail::SelectAndRun;

namespace {

// Header bytes the window's settings are stored in.
namespace Header {
constexpr std::size_t OptionsA = 45;      // 0x80 match ID, 0x40 HV, 0x20 user ID, 0x10 bulk erase,
                                          // 0x08 no config verify, 0x04 PIC16 family
constexpr std::size_t ProgramOps = 46;    // PIC16: 0x0C mask, 0x04 code, 0x08 data
constexpr std::size_t OptionsB = 47;      // 0x80 PIC18 J, 0x40 keep data, 0x20 PIC18 K,
                                          // 0x02 keep boot block
constexpr std::size_t JConfig = 56;       // 8 configuration bytes of a PIC18 J slot
constexpr std::size_t Supply = 81;        // 0xFF: 5 V supply
constexpr std::size_t CurrentCount = 82;  // 2 bytes, high byte first
constexpr std::size_t CountLimit = 84;    // 2 bytes, high byte first; 0xFFFF: no limit
constexpr std::size_t LedRepeat = 86;
}  // namespace Header

constexpr std::array<std::uint8_t, 8> kUnmaskedJConfig{0xFF, 0xF7, 0xFF, 0xFF,
                                                       0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::array<const char*, 4> kFamilyNames{"PIC18F", "PIC16F-PIC12F", "PIC18 J", "PIC18 K"};
constexpr const char* kKFamilyItem = "PIC18 K ";

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string{} : TrimPadding(text.substr(first));
}

std::string ThreeDigits(std::int32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

bool IsEmptySlot(const SlotEntry& entry) {
    return entry.Description().find("Empty") != std::string::npos;
}

std::uint16_t BigEndian(const SlotHeaderBytes& h, std::size_t at) {
    return static_cast<std::uint16_t>(h[at] << 8 | h[at + 1]);
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The find dialog's test of one field: contained, or (whole word) equal to the field without
// its padding.
bool FindMatches(std::string field, std::string text, bool matchCase, bool wholeWord) {
    if (!matchCase) {
        field = Upper(std::move(field));
        text = Upper(std::move(text));
    }
    return wholeWord ? TrimPadding(field) == text : field.find(text) != std::string::npos;
}

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

}  // namespace

bool EntryMatchesFind(const SlotEntry& entry, const std::string& text, bool matchCase,
                      bool wholeWord) {
    return FindMatches(entry.Filename(), text, matchCase, wholeWord) ||
           FindMatches(entry.Description(), text, matchCase, wholeWord);
}

std::vector<std::string> SlotRowCells(const SlotEntry& entry, std::int32_t index) {
    std::string description = entry.Description();
    if (IsEmptySlot(entry)) {
        description.push_back(' ');
        description.append(ThreeDigits(index + 1));
    }
    return {description, TrimPadding(entry.Filename()), TrimPadding(entry.Device())};
}

SlotRowLabels LabelsForSlot(const SlotEntry& entry, std::int32_t index) {
    if (IsEmptySlot(entry)) {
        return {ThreeDigits(index + 1), Trim(entry.Description())};
    }
    const std::string& description = entry.Description();
    return {description.substr(0, 3), description.size() > 4 ? description.substr(4, 28) : ""};
}

std::string ClipboardText(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r != 0) {
            text += "\r\n";
        }
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c != 0) {
                text += '\t';
            }
            text += rows[r][c];
        }
    }
    return text;
}

std::string SlotRowsAsTsv(const SlotDirectory& entries) {
    std::vector<std::vector<std::string>> rows{{kSlotGridTitles.begin(), kSlotGridTitles.end()}};
    for (std::int32_t i = 0; i < entries.EntryCount(); ++i) {
        rows.push_back(SlotRowCells(entries.Get(i), i));
    }
    return ClipboardText(rows);
}

SlotDetails DecodeSlotDetails(const SlotEntry& entry) {
    const SlotHeaderBytes& h = entry.Header();
    SlotDetails d;
    const std::uint8_t a = h[Header::OptionsA];
    const std::uint8_t b = h[Header::OptionsB];
    if (a & 0x04) {
        d.Family = ui::kFamily16F;
    } else if (b & 0x80) {
        d.Family = ui::kFamily18J;
    } else if (b & 0x20) {
        d.Family = ui::kFamily18K;
    }
    d.Device = Trim(entry.Device());
    d.MatchDeviceId = (a & 0x80) != 0;
    d.HighVoltage = (a & 0x40) != 0;
    d.ProgramUserId = (a & 0x20) != 0;
    d.BulkErase = (a & 0x10) != 0;
    d.VerifyConfig = (a & 0x08) == 0;
    d.PreserveData = (b & 0x40) != 0;
    d.PreserveBoot = (b & 0x02) != 0;
    d.Vdd33 = h[Header::Supply] != 0xFF;
    if (d.Family == ui::kFamily16F) {
        switch (h[Header::ProgramOps] & 0x0C) {
            case 0x04:
                d.ProgramOps = ui::kProgramCodeOnly;
                break;
            case 0x08:
                d.ProgramOps = ui::kProgramDataOnly;
                break;
            case 0x0C:
                d.ProgramOps = ui::kProgramAll;
                break;
            default:
                break;
        }
    }
    d.UnusedFusesMasked =
        d.Family == ui::kFamily18J &&
        !std::equal(kUnmaskedJConfig.begin(), kUnmaskedJConfig.end(), h.begin() + Header::JConfig);
    const std::uint16_t limit = BigEndian(h, Header::CountLimit);
    if (limit != 0xFFFF) {
        d.CountLimit = limit;
    }
    d.CurrentCount = BigEndian(h, Header::CurrentCount);
    d.LedRepeat = h[Header::LedRepeat];
    d.Filename = Trim(entry.Filename());
    return d;
}

std::vector<std::string> SlotDetailsLines(const SlotDetails& d) {
    static constexpr std::array<const char*, 3> kOps{"Program All", "Program Data Only",
                                                     "Program Code Only"};
    std::vector<std::string> lines{
        std::string("Family: ") + kFamilyNames.at(static_cast<std::size_t>(d.Family)),
        "Device: " + d.Device,
        std::string("Programming Mode: ") +
            (d.HighVoltage ? "High Voltage Programming" : "Low Voltage Programming"),
        std::string("Match Device ID: ") + OnOff(d.MatchDeviceId),
        std::string("Program User ID: ") + OnOff(d.ProgramUserId),
        std::string("Bulk Erase: ") + OnOff(d.BulkErase),
        std::string("Verify Configuration Bytes: ") + OnOff(d.VerifyConfig),
        std::string("Preserve Data Memory: ") + OnOff(d.PreserveData),
        std::string("Preserve Boot Block: ") + OnOff(d.PreserveBoot),
        std::string("3.3V VDD Voltage Output: ") + OnOff(d.Vdd33)};
    if (d.ProgramOps) {
        lines.push_back(std::string("Program Options: ") +
                        kOps.at(static_cast<std::size_t>(*d.ProgramOps)));
    }
    if (d.Family == ui::kFamily18J) {
        lines.push_back(std::string("Mask Unimplemented Fuses to 0: ") +
                        OnOff(d.UnusedFusesMasked));
    }
    lines.push_back("Count Limit: " + (d.CountLimit ? std::to_string(*d.CountLimit) : "none"));
    lines.push_back("Current Count: " + std::to_string(d.CurrentCount));
    lines.push_back("LED (Error) Repeat No.: " + std::to_string(d.LedRepeat));
    lines.push_back("Filename: " + d.Filename);
    return lines;
}

SlotListPanel::SlotListPanel(SlotListPorts ports) : p_(ports) {
    ui::MainWindowModel& w = p_.Window;
    w.SlotGrid.OnClick = [this] { OnSlotRowClicked(); };
    w.DeleteSlotButton.OnClick = [this] { DeleteSelectedSlot(); };
    w.FindNameButton.OnClick = [this] { StartFindName(); };
    w.ShowDetailsButton.OnClick = [this] { ToggleSlotDetails(); };
    w.ShowDetailsAction.OnClick = [this] { ToggleSlotDetails(); };
    w.CopyCellAction.OnClick = [this] { CopyCell(); };
    w.CopyAllAction.OnClick = [this] { CopyAllRows(); };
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

void SlotListPanel::ShowSingleSlot(const SlotDirectory& entries) {
    ui::MainWindowModel& w = p_.Window;
    w.SlotListTitle.SetLeft(555);
    ClearSlotRows();
    w.ReplaceSlotButton.Hide();
    w.DeleteSlotButton.Hide();
    w.NewSlotButton.SetCaption("Load");
    w.SlotHintLabel.SetCaption("");
    if (entries.EntryCount() == 0) {
        w.SlotStatusLabel.SetCaption("Empty");
        p_.State.LastUpload = UploadMode::New;
        return;
    }
    w.SlotStatusLabel.SetCaption("Loaded");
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
}

void SlotListPanel::ShowTitleRowOnly() {
    ClearSlotRows();
}

void SlotListPanel::ShowDemoMode() {
    ui::MainWindowModel& w = p_.Window;
    w.SlotStatusLabel.SetCaption("Demo Mode - No Programmer");
    w.SelectedSlotNumberLabel.SetCaption("");
    w.SelectedDescriptionEdit.SetText("");
}

bool SlotListPanel::DeleteSelectedSlot() {
    LoaderState& state = p_.State;
    ProgrammerLink& link = p_.Link;
    SlotDirectory& entries = state.Entries;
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
    if (p_.Prompts.Ask(MsgKind::Warning, "",
                       "Are you sure you want to delete entry " + std::to_string(row),
                       MsgButtons::YesNo, MsgResult::No) != MsgResult::Yes) {
        return false;
    }
    const SlotEntry& slot = entries.Get(index);
    auto emptyEntry = std::make_unique<SlotEntry>(EmptySlotEntry(slot));
    const MemoryImage image = EmptySlotImage(slot, link.Geometry.SlotBlockSize);
    link.Geometry.SavedProgrammerType = link.Geometry.ProgrammerType;
    const SlotWriterPorts ports{link, p_.Prompts, p_.ProgressWindows, state.VerifyWrites};
    const SlotWriteOutcome written =
        WriteSlot(ports, image, *emptyEntry, entries, p_.Data.FlashSize, p_.Data.EepromSize,
                  UploadMode::Delete, state.BatchNew);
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
    if (p_.State.Entries.EntryCount() == 0) {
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
    const std::string description = Trim(entry.Description());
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

    const std::int32_t device = w.DeviceCombo.IndexOf(d.Device);
    w.DeviceCombo.SetItemIndex(device < 0 ? 0 : device);
    if (w.DeviceCombo.OnChange) {
        w.DeviceCombo.OnChange();
    }
    if (w.Vdd3V3Check.Visible()) {
        w.Vdd3V3Check.SetChecked(d.Vdd33);
    }
    w.MatchDeviceIdCheck.SetChecked(d.MatchDeviceId);
    SelectAndRun(w.ProgModeGroup, d.HighVoltage ? ui::kHighVoltage : ui::kLowVoltage);
    SetIfEnabled(w.ProgramUserIdCheck, d.ProgramUserId);
    if (d.Family != ui::kFamily18K) {
        p_.Data.SupplyFlag = w.Vdd3V3Check.Visible() && !w.Vdd3V3Check.Checked() ? 1 : 0;
    }
    w.BulkEraseCheck.SetChecked(d.BulkErase);
    SetIfEnabled(w.VerifyConfigCheck, d.VerifyConfig);
    SetIfEnabled(w.PreserveDataCheck, d.PreserveData);
    if (w.PreserveBootCheck.Visible()) {
        w.PreserveBootCheck.SetChecked(d.PreserveBoot);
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
        SelectAndRun(w.ProgramOpsGroup, d.ProgramOps.value_or(w.ProgramOpsGroup.ItemIndex()));
    }
    if (d.Family == ui::kFamily18J) {
        w.MaskUnusedFusesCheck.SetChecked(d.UnusedFusesMasked);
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
