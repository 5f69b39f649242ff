#include "window/SlotUpload.h"

#include "dataflash/SlotFingerprint.h"
#include "dataflash/SlotWriter.h"
#include "slot/SlotGeometry.h"
#include "slot/UploadDevice.h"
#include "window/SlotContents.h"
#include "window/SlotDetails.h"
#include "window/SlotOptionsFromWindow.h"
#include "window/SlotRows.h"

namespace velto {

namespace {

constexpr const char* kEmpty = "Empty";
constexpr const char* kOverwriteQuestion =
    "Loading replaces this program\r\rDo you want to continue?";
constexpr std::int32_t kDemoSingleSlotSize = 0x42000;
constexpr std::int32_t kDemoSinglePageSize = 264;

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

void Run(const std::function<void()>& handler) {
    if (handler) {
        handler();
    }
}

SlotGeometry SlotGeometryOf(const ProgrammerGeometry& geometry) {
    return SlotGeometry{.ProgrammerType = geometry.ProgrammerType,
                        .DataFlashSize = geometry.DataFlashSize,
                        .SlotBlockSize = geometry.SlotBlockSize,
                        .PageSize = geometry.PageSize};
}

// Resets a flag however the loop that set it ends.
class FlagGuard {
  public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

  private:
    bool& flag_;
};

// Passes every box on and remembers the text of the last one, so that a build the slot layer
// refused can be recorded with the reason (or the question) the user saw.
class LastMessage final : public Prompter {
  public:
    explicit LastMessage(Prompter& inner) : inner_(inner) {}
    MsgResult Ask(MsgKind kind, const std::string& title, const std::string& text,
                  MsgButtons buttons, MsgResult defaultButton) override {
        text_ = text;
        return inner_.Ask(kind, title, text, buttons, defaultButton);
    }
    std::optional<std::string> OpenFile(const std::string& title, const std::string& filter,
                                        const std::string& folder) override {
        return inner_.OpenFile(title, filter, folder);
    }
    std::optional<std::string> SaveFile(const std::string& title, const std::string& filter,
                                        const std::string& extension,
                                        const std::string& folder) override {
        return inner_.SaveFile(title, filter, extension, folder);
    }
    MsgResult AskFirmwareUpdate(const std::string& text) override {
        return inner_.AskFirmwareUpdate(text);
    }
    MsgResult ReviewProgramCheck(MsgKind kind, const std::string& title,
                                 const std::string& text) override {
        text_ = text;
        return inner_.ReviewProgramCheck(kind, title, text);
    }
    const std::string& Text() const { return text_; }

  private:
    Prompter& inner_;
    std::string text_;
};

}  // namespace

SlotUpload::SlotUpload(UploadPorts ports) : p_(ports), log_(p_.Link, p_.Prompts) {
    ui::MainWindowModel& w = p_.Window;
    w.NewSlotButton.OnClick = [this] { NewSlot(); };
    w.ReplaceSlotButton.OnClick = [this] { ReplaceSlot(); };
    w.UploadButton.OnClick = [this] { UploadSlot(); };
    w.LoadLotsButton.OnClick = [this] { LoadLots(); };
}

CommandOutcome SlotUpload::NewSlot() {
    p_.State.LastUpload = UploadMode::New;
    return UploadSlot();
}

CommandOutcome SlotUpload::ReplaceSlot() {
    if (Contains(p_.Window.DescriptionEdit.Text(), kEmpty)) {
        p_.Prompts.Inform("Please enter a new description");
        return CommandOutcome::Failed;
    }
    p_.State.LastUpload = UploadMode::Replace;
    return UploadSlot();
}

void SlotUpload::LoadLots() {
    if (p_.State.ListUnknown) {
        p_.Prompts.Inform(kUnknownListText);
        return;
    }
    std::int32_t loaded = 0;
    {
        const FlagGuard batch(p_.State.BatchNew);
        std::int32_t i = p_.State.Entries.SelectedIndex();
        const std::int32_t repeats = p_.Window.LedRepeatSpin.Value() + 1;
        for (std::int32_t n = 0; n < repeats; ++n, ++i) {
            if (i < p_.Link.Geometry.MaxSlots && NewSlot() == CommandOutcome::Done) {
                ++loaded;
            }
        }
    }
    // Each New keeps its box while the batch runs: the end says how many were loaded.
    if (loaded > 0) {
        p_.Prompts.Inform("Load Lots: " + std::to_string(loaded) +
                          (loaded == 1 ? " program loaded" : " programs loaded"));
    }
}

CommandOutcome SlotUpload::UploadSlot() {
    try {
        return Upload();
    } catch (const std::exception& e) {
        // What the window's own handler would show for anything unforeseen.
        p_.Prompts.ShowError(std::string("Application access Error -") + e.what());
        return CommandOutcome::Failed;
    }
}

void SlotUpload::ShowSelectedSlotAgain() {
    // The build named the slot it was about to write; nothing was written, so the box goes
    // back to the slot the list has selected.
    const std::int32_t index = p_.Window.SlotGrid.Row() - 1;
    const SlotDirectory& entries = p_.State.Entries;
    p_.Window.SelectedDescriptionEdit.SetText(index >= 0 && index < entries.EntryCount()
                                                  ? LabelsForSlot(entries.Get(index), index).Caption
                                                  : "");
}

bool SlotUpload::SelectedSlotIsEmpty() const {
    const std::int32_t index = p_.Window.SlotGrid.Row() - 1;
    const SlotDirectory& entries = p_.State.Entries;
    return index >= 0 && index < entries.EntryCount() &&
           Contains(entries.Get(index).Description(), kEmpty);
}

bool SlotUpload::DuplicatesAccepted(UploadMode mode) {
    const SlotDirectory& entries = p_.State.Entries;
    const std::int32_t replaced = p_.Window.SlotGrid.Row() - 1;
    const auto differs = [&](std::int32_t i) { return mode == UploadMode::New || i != replaced; };
    const auto ask = [&](const std::string& what, const std::string& slot) {
        return p_.Prompts.Ask(MsgKind::Warning, "",
                              what + " already exists\rSlot number " + slot + "\r\r" +
                                  "Do you want to continue?",
                              MsgButtons::YesNo, MsgResult::Yes) == MsgResult::Yes;
    };
    const std::int32_t byName =
        entries.Find(p_.Data.HexFileName, EntryField::Filename, 0, true, false, true);
    if (byName >= 0 && differs(byName) &&
        !ask("This filename", entries.Get(byName).Description().substr(0, 3))) {
        return false;
    }
    const std::int32_t byText = entries.Find(p_.Window.DescriptionEdit.Text(),
                                             EntryField::Description, 0, true, false, true);
    if (byText >= 0 && differs(byText)) {
        const std::string& description = entries.Get(byText).Description();
        const std::string slot =
            Contains(description, kEmpty) ? SlotNumberText(byText + 1) : description.substr(0, 3);
        if (!ask("This Description", slot)) {
            return false;
        }
    }
    return true;
}

bool SlotUpload::OverwriteOfTheOneProgramAccepted() {
    // A one-program programmer's Load writes over the program it holds, as Replace does on the
    // others: the user confirms it first, with No as the default.
    const SlotDirectory& entries = p_.State.Entries;
    if (!p_.State.ConfirmOneProgramOverwrite || p_.Link.Geometry.ProgrammerType >= 2 ||
        p_.State.BatchNew || entries.EntryCount() == 0 ||
        Contains(entries.Get(0).Description(), kEmpty)) {
        return true;
    }
    const std::string text = "The programmer holds " + TrimSpaces(entries.Get(0).Description()) +
                             "\r" + kOverwriteQuestion;
    return p_.Prompts.Ask(MsgKind::Warning, "", text, MsgButtons::YesNo, MsgResult::No) ==
           MsgResult::Yes;
}

bool SlotUpload::NewSlotFits() const {
    const SlotDirectory& entries = p_.State.Entries;
    const ProgrammerGeometry& g = p_.Link.Geometry;
    if (entries.EntryCount() >= g.MaxSlots || g.PageSize <= 0) {
        return false;
    }
    const std::int64_t start =
        entries.EntryCount() == 0 ? 0 : entries.Get(entries.EntryCount() - 1).NextPage();
    return start + g.SlotBlockSize / g.PageSize <= g.DataFlashSize / g.PageSize;
}

void SlotUpload::SyncOptionFlags() {
    ui::MainWindowModel& w = p_.Window;
    Run(w.ProgModeGroup.OnClick);
    Run(w.BulkEraseCheck.OnClick);
    Run(w.MatchDeviceIdCheck.OnClick);
    Run(w.ProgramUserIdCheck.OnClick);
    Run(w.VerifyConfigCheck.OnClick);
    Run(w.PreserveDataCheck.OnClick);
}

std::string SlotUpload::CommandName(UploadMode mode) const {
    if (p_.State.BatchNew && mode == UploadMode::New) {
        return "load-lots";
    }
    return mode == UploadMode::Replace ? "replace" : "new";
}

void SlotUpload::LogRefusal(UploadMode mode, const std::string& text) {
    WriteLogRecord record = log_.Begin(CommandName(mode));
    record.Outcome = WriteOutcome::Refused;
    record.Message = text;
    record.Device = p_.Data.DeviceName;
    record.Description = p_.Window.DescriptionEdit.Text();
    if (!p_.Data.HexFileName.empty()) {
        DescribeFile(record, p_.Data.HexFileName);
    }
    if (mode == UploadMode::Replace) {
        record.Slot = p_.Window.SlotGrid.Row();
    }
    log_.Append(std::move(record));
}

CommandOutcome SlotUpload::Refuse(UploadMode mode, const std::string& text) {
    LogRefusal(mode, text);
    p_.Prompts.Inform(text);
    return CommandOutcome::Failed;
}

SlotBuildResult SlotUpload::BuildFromWindow(UploadMode mode) {
    return BuildWith(mode, p_.Prompts);
}

SlotBuildResult SlotUpload::BuildWith(UploadMode mode, Prompter& prompts) {
    ui::MainWindowModel& w = p_.Window;
    LoaderState& state = p_.State;
    SlotBuildRecord& data = p_.Data;
    ProgrammerGeometry& geometry = p_.Link.Geometry;
    SlotBuildResult refused;
    if (data.DeviceName.empty()) {
        return refused;
    }
    Run(w.DeviceCombo.OnChange);
    if (const auto fault = ReadDeviceForUpload(state.ProgramFolder, data.DeviceName, data)) {
        prompts.ShowError(*fault);
        return refused;
    }

    const SlotRequest request{mode, w.DescriptionEdit.Text(), w.SlotGrid.Row() - 1};
    SlotGeometry slotGeometry = SlotGeometryOf(geometry);
    const SlotBuildContext context{
        data, slotGeometry, state.Entries, prompts,
        [this] { return ReadSlotOptions(p_.Window, p_.State, p_.Link.Geometry.ProgrammerType); },
        [this] { SyncOptionFlags(); },
        [this, mode, &request](const SlotEntry& entry) {
            if (mode == UploadMode::Replace) {
                p_.State.Entries.SetSelectedIndex(request.ReplaceIndex);
            }
            p_.Window.SelectedDescriptionEdit.SetText(entry.Description());
        },
        // The window shows what the check found before every New and Replace; Load Lots only
        // asks about findings.
        !state.BatchNew};
    SlotBuildResult built = BuildSlot(context, request);
    // A programmer that never told its pages is written with the ones the slot was built for.
    geometry.DataFlashSize = slotGeometry.DataFlashSize;
    geometry.SlotBlockSize = slotGeometry.SlotBlockSize;
    geometry.PageSize = slotGeometry.PageSize;
    return built;
}

CommandOutcome SlotUpload::Upload() {
    ui::MainWindowModel& w = p_.Window;
    LoaderState& state = p_.State;
    SlotBuildRecord& data = p_.Data;
    ProgrammerGeometry& geometry = p_.Link.Geometry;
    Prompter& prompts = p_.Prompts;
    const auto mode = state.LastUpload;

    if (state.ListUnknown) {
        prompts.Inform(kUnknownListText);
        return CommandOutcome::Failed;
    }
    if (data.DeviceName.empty()) {
        // No device chosen (the slot details named one the database lacks): nothing to build.
        return Refuse(mode, "No device selected. Please choose the device");
    }
    if (data.HexFileName.empty()) {
        return Refuse(mode, "No filename set");
    }
    // A one-program programmer has no Replace: its New writes the one slot, Empty or not.
    if (mode == UploadMode::New && geometry.ProgrammerType >= 2 &&
        (Contains(w.SelectedDescriptionEdit.Text(), kEmpty) || SelectedSlotIsEmpty())) {
        return Refuse(mode, "To load Empty slot, Please use Replace Program");
    }
    if (state.DemoMode) {
        if (geometry.ProgrammerType >= 2) {
            prompts.Inform("No Programmer Data. Read Programmer First");
            return CommandOutcome::Failed;
        }
        geometry.DataFlashSize = kDemoSingleSlotSize;
        geometry.SlotBlockSize = kDemoSingleSlotSize;
        geometry.PageSize = kDemoSinglePageSize;
    }
    if (mode == UploadMode::New && geometry.ProgrammerType >= 2 && !NewSlotFits()) {
        return Refuse(mode, "Programmer is full");
    }
    constexpr const char* kNeeds9V =
        "Device needs 9V VPP\rOld type programmer only supplies 12.5V\r\rDo you "
        "want to continue?";
    if (geometry.ProgrammerType == 1 && (data.Algorithm == 12 || data.Algorithm == 13) &&
        prompts.Ask(MsgKind::Warning, "", kNeeds9V, MsgButtons::YesNo, MsgResult::Yes) !=
            MsgResult::Yes) {
        LogRefusal(mode, kNeeds9V);
        return CommandOutcome::Declined;
    }
    if (!OverwriteOfTheOneProgramAccepted()) {
        LogRefusal(mode, kOverwriteQuestion);
        return CommandOutcome::Declined;
    }
    if (geometry.ProgrammerType == 3 && !state.BatchNew && !DuplicatesAccepted(mode)) {
        LogRefusal(mode, "This filename or description already exists");
        return CommandOutcome::Declined;
    }

    // The slot layer tells the user itself why it cannot build the slot; the record follows.
    LastMessage shown(prompts);
    SlotBuildResult built = BuildWith(mode, shown);
    if (built.Outcome != CommandOutcome::Done) {
        LogRefusal(mode, shown.Text());
        return built.Outcome;
    }
    slotImage_ = std::move(built.SlotImage);

    geometry.SavedProgrammerType = geometry.ProgrammerType;
    SlotWriterPorts writer{p_.Link, prompts, p_.ProgressWindows, state.VerifyWrites};
    writer.Report = [this, mode, &built](const WriteReport& report) {
        WriteLogRecord record = log_.Begin(CommandName(mode));
        DescribeSlot(record, *built.Entry, p_.State.Entries, p_.Link.Geometry.ProgrammerType);
        DescribeFile(record, p_.Data.HexFileName);
        record.Options = DecodeSlotDetails(*built.Entry);
        TakeReport(record, report);
        log_.Append(std::move(record));
    };
    const SlotWriteOutcome written =
        WriteSlot(writer, slotImage_, *built.Entry, state.Entries, data.FlashSize, data.EepromSize,
                  mode, state.BatchNew);
    if (written != SlotWriteOutcome::Written) {
        if (written == SlotWriteOutcome::FellBack) {
            ListFallenBackSlot(state.Entries, built.Entry->StartPage());
            RefillSlotGrid(p_.Contents, geometry.ProgrammerType, state.Entries);
        } else if (written == SlotWriteOutcome::Unfinished) {
            ForgetSlotList(p_.Contents, state);
        } else {
            ShowSelectedSlotAgain();
        }
        return CommandOutcome::Failed;
    }

    SlotDirectory& entries = state.Entries;
    const std::int32_t startPage = built.Entry->StartPage();
    if (geometry.ProgrammerType < 2) {
        entries.Clear();
    }
    if (mode == UploadMode::Replace && geometry.ProgrammerType >= 2) {
        const std::int32_t index = entries.SelectedIndex();
        entries.Delete(index);
        entries.Insert(index, std::move(built.Entry));
    } else {
        entries.Add(std::move(built.Entry));
    }
    RefillSlotGrid(p_.Contents, geometry.ProgrammerType, entries);
    // The pages just written (and read back) are the image's: so is the fingerprint of the
    // slot, which stays selected.
    const std::uint32_t fingerprint =
        SlotFingerprint(UsedSlotBytes(slotImage_, geometry.ProgrammerType, geometry.PageSize));
    state.Fingerprints[startPage] = fingerprint;
    w.SlotFingerprintLabel.SetCaption(FingerprintCaption(fingerprint));
    return CommandOutcome::Done;
}

}  // namespace velto
