#include "window/UnitCommands.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "dataflash/DataFlashOperations.h"
#include "dataflash/ReadSlotDirectory.h"
#include "dataflash/UnfinishedWriteRepair.h"
#include "dataflash/UnitFile.h"
#include "hex/HexFile.h"
#include "hex/HexText.h"
#include "window/WriteLog.h"

namespace velto {

namespace {

constexpr const char* kNoProgrammer = "No Programmer Detected. Read Programmer First";

// One command's progress window: opened at the start, released when the command ends,
// whichever way it ends.
class ProgressWindow {
  public:
    ProgressWindow(ProgressViewFactory& factory, ProgrammerLink& link)
        : view_(factory.OpenProgressView()), controller_(link, *view_) {}
    ~ProgressWindow() { Release(); }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    DataFlashOperations& Controller() { return controller_; }
    ProgressView& View() { return *view_; }
    void Release() {
        if (!released_) {
            released_ = true;
            view_->Close();
        }
    }

  private:
    std::unique_ptr<ProgressView> view_;
    DataFlashOperations controller_;
    bool released_ = false;
};

std::filesystem::path FolderOf(const std::string& fileName) {
    return std::filesystem::path(fileName).parent_path() / "";
}

// Why a whole-unit file cannot stand for a whole unit, when it cannot: the first slot whose
// chain the programmer could not follow, else a missing end record.
std::optional<std::string> UnusableUnitFile(const std::string& fileName, const MemoryImage& image,
                                            const ProgrammerGeometry& geometry, HexEnding ending) {
    const std::string incomplete = "Programmer file " + fileName + " is incomplete: ";
    const std::string damaged = "Programmer file " + fileName + " is damaged: ";
    if (const std::optional<UnitChainProblem> p = FirstChainProblem(image, geometry)) {
        std::string slot = "slot ";
        slot += SlotNumberText(p->Slot);
        switch (p->Fault) {
            case UnitChainFault::EndsBeyondData:
                return incomplete + slot + " ends beyond the file's data";
            case UnitChainFault::LeavesTheDataFlash:
                return damaged + slot + " names page " + std::to_string(p->NextPage) +
                       " as the next slot, beyond the programmer's " +
                       std::to_string(geometry.DataFlashSize / geometry.PageSize) + " pages";
            case UnitChainFault::LoopsBack:
                return damaged + slot + " names slot " + SlotNumberText(p->EarlierSlot) +
                       " as the next slot, so the programmer's list would never end";
        }
    }
    if (ending == HexEnding::Missing) {
        return incomplete + "it ends without its end record";
    }
    return std::nullopt;
}

// The whole-unit file a start with parameters names: the second parameter. Without one the
// file is asked for.
std::optional<std::string> UnitFileParameter(const std::vector<std::string>& parameters) {
    if (parameters.size() < 2) {
        return std::nullopt;
    }
    return parameters[1];
}

}  // namespace

ReadOutcome UnitCommands::Read() {
    // Any parameter makes the run an unattended Load Unit.
    return IdentifyAndList(!p_.State.Parameters.empty(), UnitFileParameter(p_.State.Parameters));
}

ReadOutcome UnitCommands::ReadAndLoadUnit(const std::string& fileName) {
    return IdentifyAndList(true, fileName);
}

ReadOutcome UnitCommands::IdentifyAndList(bool unattended,
                                          const std::optional<std::string>& unitFile) {
    LoaderState& state = p_.State;
    ProgrammerLink& link = p_.Link;
    SlotListView& window = p_.Window;

    const LoaderFolders folders = p_.Folders();
    state.SettingsFolder = folders.SettingsFolder;
    state.ProgramFolder = folders.ProgramFolder;
    link.SettingsFolder = folders.SettingsFolder;
    link.ProgramFolder = folders.ProgramFolder;
    std::error_code ignored;  // a missing folder shows up when a file is written there
    std::filesystem::create_directories(state.SettingsFolder, ignored);

    MsgResult answer = MsgResult::Retry;
    state.LastUpload = UploadMode::New;
    state.QuitRequested = false;
    state.DemoMode = false;
    state.UnattendedLoad = unattended;
    bool updated = false;
    ReadOutcome outcome{ReadState::Normal, CommandOutcome::Done};

    while (answer == MsgResult::Retry) {
        bool failed = false;
        if (p_.BeforeConnect) {
            p_.BeforeConnect();
        }
        window.SetBusyCursor(true);
        try {
            link.IdentifyProgrammer();
            if (link.Geometry.ProgrammerType == 3) {
                // The tag it holds tells whose write it took last (see the journal); then it
                // gets this PC's tag, which later writes check.
                if (link.ProgrammerTag == 0) {
                    link.ReadHeldTag();
                }
                link.CheckSameProgrammer();
            }
        } catch (const ProgrammerError& e) {
            window.SetBusyCursor(false);
            failed = true;
            link.DisconnectUsb();
            answer = p_.Prompts.Ask(
                MsgKind::Error, "", e.what(),
                state.UnattendedLoad ? MsgButtons::AbortRetry : MsgButtons::AbortRetryIgnore,
                MsgResult::Retry);
            const bool offered = answer == MsgResult::Retry ||
                                 (answer == MsgResult::Ignore && !state.UnattendedLoad);
            if (!offered) {
                answer = MsgResult::Abort;
            }
        } catch (const FirmwareUpdateNeeded& e) {
            failed = true;
            link.DisconnectUsb();
            const ProgrammerGeometry& g = link.Geometry;
            // Decided once: the file the question names is the one the update programs, also
            // where identification could not tell which programmer it was.
            FirmwareUpdateRequest request{
                state.ProgramFolder, state.SettingsFolder, g.FirmwareFileName, {}, {}};
            request.Programmer = link.ChosenProgrammer;
            request.FirmwareFile = p_.Updater.FirmwareFileFor(request);
            const std::string text = std::string(e.what()) + "\r" +
                                     "Version:" + g.SoftwareVersionText + "\r" +
                                     "Firmware:" + request.FirmwareFile.string() + "\r" +
                                     "Click Cancel to Exit and check battery or OK to do Update";
            if (p_.Prompts.AskFirmwareUpdate(text) != MsgResult::Ok) {
                window.SetBusyCursor(false);
                answer = MsgResult::Abort;
                break;
            }
            updated = true;
            ProgressWindow progress(p_.ProgressWindows, link);
            const bool ok = p_.Updater.UpdateFirmware(request, progress.View());
            progress.Release();
            answer = ok ? MsgResult::Ok : MsgResult::Abort;
            // After a good update the programmer runs its new firmware: read it at once.
            failed = !ok;
        }

        if (!failed) {
            state.Entries.Clear();
            try {
                if (updated) {
                    link.IdentifyProgrammer();
                    if (link.Geometry.ProgrammerType == 3) {
                        // The new firmware starts without this PC's tag; later writes check it.
                        link.CheckSameProgrammer();
                    }
                }
                link.Geometry.SavedProgrammerType = link.Geometry.ProgrammerType;
                ReadSlotDirectory(link, state.Entries);
            } catch (const OperationStopped& e) {
                link.DisconnectUsb();
                p_.Prompts.ShowError(e.what());
                answer = MsgResult::Abort;
                break;
            } catch (const ProgrammerError& e) {
                // Every way out closes the link before the user is told.
                link.DisconnectUsb();
                p_.Prompts.ShowError(
                    std::string(updated ? e.what() : "Error reading program list") + " - Closing");
                answer = MsgResult::Abort;
                break;
            } catch (const FirmwareUpdateNeeded&) {
                link.DisconnectUsb();
                p_.Prompts.ShowError("Still No Communication - Closing. Check battery");
                answer = MsgResult::Abort;
                break;
            }
            WriteLog log(link, p_.Prompts);
            try {
                RepairUnfinishedWrite(
                    link, state.Entries, p_.Prompts,
                    [&log](const WriteReport& report) { log.Append("repair", report); },
                    RepairChoices{state.AskAboutIdenticalProgrammers, state.ConfirmedJournal});
            } catch (const std::exception& e) {
                // The list as read stands; the journal stays for the next Read.
                log.Append("repair", WriteReport{WriteOutcome::Failed, VerifyResult::NotRun,
                                                 std::nullopt, 0, e.what(), std::nullopt});
                p_.Prompts.ShowError(e.what());
            }
            answer = MsgResult::Ok;  // ends the loop
            window.SetBusyCursor(false);
            RefillSlotGrid(window, link.Geometry.ProgrammerType, state.Entries);
            link.DisconnectUsb();
            if (updated) {
                // The update's progress window closed without a word: the end is said here,
                // once the programmer answered with its new firmware.
                std::string done = "Firmware update complete";
                if (const auto version = link.Geometry.ReportedFirmwareVersion) {
                    done.append("\rFirmware version ").append(image::HexText(*version, 2));
                }
                p_.Prompts.Inform(done);
            }
            if (state.UnattendedLoad) {
                outcome = {ReadState::Unattended, LoadUnitFile(unitFile)};
                state.QuitRequested = true;
                window.CloseMainWindow();
            } else {
                try {
                    window.ConfigureForProgrammerType(link.Geometry.ProgrammerType);
                } catch (const ProgrammerError&) {
                    if (link.Connected) {
                        link.DisconnectUsb();
                    }
                    p_.Prompts.ShowError("Error opening Device File - " +
                                         state.ProgramFolder.string() + "devices.ini" +
                                         " - Closing");
                    answer = MsgResult::Abort;
                    break;
                }
            }
        } else if (answer == MsgResult::Ignore) {
            state.DemoMode = true;
            state.Entries.Clear();
            window.ShowDemoMode();
            link.Geometry.ProgrammerType = p_.TypeDialog.ChooseProgrammerType();
            try {
                window.ConfigureForProgrammerType(link.Geometry.ProgrammerType);
            } catch (const ProgrammerError&) {
                // Without the device database the program cannot go on, as after a good read.
                p_.Prompts.ShowError("Error opening Device File - " + state.ProgramFolder.string() +
                                     "devices.ini" + " - Closing");
                answer = MsgResult::Abort;
                break;
            }
            window.ClearSlotRows();
            window.OnFamilyChanged();
            outcome.State = ReadState::Demo;
        }
    }

    if (answer == MsgResult::Abort) {
        state.QuitRequested = true;
        window.CloseMainWindow();
        outcome = {ReadState::Quit, CommandOutcome::Failed};
    }
    window.SetBusyCursor(false);
    return outcome;
}

CommandOutcome UnitCommands::LoadUnit() {
    return LoadUnitFile(UnitFileParameter(p_.State.Parameters));
}

CommandOutcome UnitCommands::LoadUnitFile(const std::optional<std::string>& given) {
    LoaderState& state = p_.State;
    ProgrammerLink& link = p_.Link;
    if (state.DemoMode) {
        p_.Prompts.Inform(kNoProgrammer);
        return CommandOutcome::Failed;
    }
    WriteLog log(link, p_.Prompts);
    WriteLogRecord record = log.Begin("load-unit");
    const std::string question =
        "This Operation will replace ALL existing programs\r\rDo you want to continue?";
    // Enter must not replace every program: No is the default, as for Delete and Erase Unit.
    if (p_.Prompts.Ask(MsgKind::Warning, "", question, MsgButtons::YesNo, MsgResult::No) !=
        MsgResult::Yes) {
        log.Finish(record, WriteOutcome::Refused, question);
        return CommandOutcome::Declined;
    }
    std::string fileName;
    if (!given) {
        const auto chosen = p_.Prompts.OpenFile("", kUnitFileFilter, state.HexFolder.string());
        if (!chosen) {
            return CommandOutcome::Declined;
        }
        fileName = *chosen;
    } else {
        fileName = *given;
    }
    state.HexFolder = FolderOf(fileName);
    DescribeFile(record, fileName);

    p_.Window.SetBusyCursor(true);
    const ProgrammerGeometry& geometry = link.Geometry;
    MemoryImage slotImage(static_cast<std::uint32_t>(geometry.DataFlashSize));
    HexEnding ending = HexEnding::Undefined;
    try {
        // A file that holds no data (only line ends, only an end record) stands for no unit
        // at all, like an empty file: writing it would erase every program.
        if (HexFile::LoadFromFile(fileName, slotImage, HexFormat::Unknown, &ending) == -1 ||
            slotImage.LastUsedAddress() < 0) {
            log.Finish(record, WriteOutcome::Refused, "Error in Programmer file\rQuitting");
            p_.Prompts.Ask(MsgKind::Warning, "File Format Warning",
                           "Error in Programmer file\rQuitting", MsgButtons::Ok, MsgResult::Ok);
            p_.Window.SetBusyCursor(false);
            return CommandOutcome::Failed;
        }
    } catch (const std::exception& e) {
        log.Finish(record, WriteOutcome::Refused, std::string(e.what()) + "\r\r" + "Closing... ");
        p_.Prompts.ShowError(std::string(e.what()) + "\r\r" + "Closing... ");
        p_.Window.SetBusyCursor(false);
        return CommandOutcome::Failed;
    }
    // A file cut short (a copy interrupted while saving, a transfer that stopped) still reads
    // line by line; loaded, it would leave the target with slots whose code or headers are the
    // ones the programmer held before, which it would then burn into chips.
    if (const std::optional<std::string> why =
            UnusableUnitFile(fileName, slotImage, geometry, ending)) {
        const std::string& text = *why;
        log.Finish(record, WriteOutcome::Refused, text);
        p_.Prompts.Ask(MsgKind::Warning, "File Format Warning", text, MsgButtons::Ok,
                       MsgResult::Ok);
        p_.Window.SetBusyCursor(false);
        return CommandOutcome::Failed;
    }

    // Every page of the image is written, blank or not: the file stands for the whole unit, and
    // a skipped page would keep whatever the target programmer held there.
    const SlotWrite slot{slotImage, 0, LoadPageCount(slotImage, geometry.PageSize),
                         geometry.DataFlashSize, 0};
    record.FirstPage = 0;
    record.PageCount = slot.PageCount;
    const auto written = [&](bool done, const std::string& message) {
        record.Verify = VerifyResultOf(done, state.VerifyWrites, message);
        log.Finish(record, done ? WriteOutcome::Done : WriteOutcome::Failed, message);
    };
    bool ok = false;
    {
        ProgressWindow progress(p_.ProgressWindows, link);
        progress.View().SetCaption("Loading Programmer");
        progress.View().SetMessage("Checking Programmer");
        try {
            ok = progress.Controller().WriteImageWithProgress(
                PlanUnitLoad(slot, geometry, state.Entries, state.VerifyWrites));
            if (!state.UnattendedLoad) {
                // Show what was written; the link stays open for the next identification.
                link.IdentifyProgrammer();
                ReadSlotDirectory(link, state.Entries);
            }
        } catch (const ProgrammerError& e) {
            progress.Release();
            const auto* failed = dynamic_cast<const WriteFailed*>(&e);
            // Pages written and read back make the load done even when the list cannot be
            // read afterwards; the user is still told why.
            written(ok, e.what());
            if (failed != nullptr && failed->Aftermath() == WriteAftermath::FellBack &&
                !state.UnattendedLoad) {
                ListWhatIsLeft();
            } else if (ok ||
                       (failed != nullptr && failed->Aftermath() == WriteAftermath::Unfinished)) {
                // Page 0 no longer lists what the window shows, and nothing says what it
                // lists instead until the next Read.
                ForgetSlotList(p_.Window, p_.State);
            }
            p_.Window.SetBusyCursor(false);
            p_.Prompts.ShowError(e.what());
            return CommandOutcome::Failed;
        }
    }
    if (!ok) {
        written(false, "Programmer Load Error");
        p_.Window.SetBusyCursor(false);
        p_.Prompts.ShowError("Programmer Load Error");
        return CommandOutcome::Failed;
    }
    written(true, state.BatchNew ? "" : "Programmer Loaded successfully\r" + fileName);
    RefillSlotGrid(p_.Window, geometry.ProgrammerType, state.Entries);
    p_.Window.SetBusyCursor(false);
    if (!state.BatchNew) {
        p_.Prompts.Inform("Programmer Loaded successfully\r" + fileName);
    }
    return CommandOutcome::Done;
}

void UnitCommands::ListWhatIsLeft() {
    ProgrammerLink& link = p_.Link;
    try {
        link.IdentifyProgrammer();
        ReadSlotDirectory(link, p_.State.Entries);
    } catch (const std::exception&) {
        // The list cannot be read now; the user has been told what the programmer holds.
        link.DisconnectUsb();
        ForgetSlotList(p_.Window, p_.State);
        return;
    }
    link.DisconnectUsb();
    RefillSlotGrid(p_.Window, link.Geometry.ProgrammerType, p_.State.Entries);
}

CommandOutcome UnitCommands::CopyUnit() {
    LoaderState& state = p_.State;
    ProgrammerLink& link = p_.Link;
    if (state.DemoMode) {
        p_.Prompts.Inform(kNoProgrammer);
        return CommandOutcome::Failed;
    }
    // The copy reads as many slots as the list holds.
    if (state.ListUnknown) {
        p_.Prompts.Inform(kUnknownListText);
        return CommandOutcome::Failed;
    }
    const std::string duration = CopyDuration(link.Geometry.ProgrammerType);
    if (state.Entries.EntryCount() == 0) {
        p_.Prompts.Inform("Cannot copy as the Programmer is empty");
        return CommandOutcome::Failed;
    }
    if (p_.Prompts.Ask(
            MsgKind::Warning, "",
            "This Operation can take up to " + duration + "\r\r" + "Do you want to continue?",
            MsgButtons::YesNo, MsgResult::Yes) != MsgResult::Yes) {
        return CommandOutcome::Declined;
    }
    const auto chosen = p_.Prompts.SaveFile("", kUnitFileFilter, "prg", state.HexFolder.string());
    if (!chosen) {
        return CommandOutcome::Declined;
    }
    state.HexFolder = FolderOf(*chosen);

    p_.Window.SetBusyCursor(true);
    bool ok = false;
    {
        ProgressWindow progress(p_.ProgressWindows, link);
        progress.View().SetCaption("Copying Programmer");
        progress.View().SetMessage("Checking Programmer");
        progress.View().Show();
        try {
            // The slot count is the one the last Read found.
            ok = progress.Controller().CopyUnitToFile(*chosen, state.Entries.EntryCount());
        } catch (const ProgrammerError& e) {
            progress.Release();
            p_.Window.SetBusyCursor(false);
            p_.Prompts.ShowError(e.what());
            return CommandOutcome::Failed;
        }
    }
    p_.Window.SetBusyCursor(false);
    if (!ok) {
        p_.Prompts.ShowError("Programmer Read Error");
        return CommandOutcome::Failed;
    }
    p_.Prompts.Inform("Programmer Copied successfully\r" + *chosen);
    return CommandOutcome::Done;
}

CommandOutcome UnitCommands::VerifyUnit(const std::string& fileName,
                                        std::optional<std::int32_t>* differingPage) {
    ProgrammerLink& link = p_.Link;
    if (p_.State.DemoMode) {
        p_.Prompts.Inform(kNoProgrammer);
        return CommandOutcome::Failed;
    }
    const ProgrammerGeometry& geometry = link.Geometry;
    MemoryImage unitImage(static_cast<std::uint32_t>(geometry.DataFlashSize));
    try {
        if (HexFile::LoadFromFile(fileName, unitImage, HexFormat::Unknown) == -1 ||
            unitImage.LastUsedAddress() < 0) {
            p_.Prompts.Ask(MsgKind::Warning, "File Format Warning",
                           "Error in Programmer file\rQuitting", MsgButtons::Ok, MsgResult::Ok);
            return CommandOutcome::Failed;
        }
    } catch (const std::exception& e) {
        p_.Prompts.ShowError(std::string(e.what()) + "\r\r" + "Closing... ");
        return CommandOutcome::Failed;
    }
    // The pages a Load Unit of this file writes.
    const SlotWrite unit{unitImage, 0, LoadPageCount(unitImage, geometry.PageSize),
                         geometry.DataFlashSize, 0};
    std::optional<std::int32_t> differs;
    {
        ProgressWindow progress(p_.ProgressWindows, link);
        progress.View().SetCaption("Verifying Programmer");
        try {
            // A copy marks the slot positions behind its slots so that a load ends the
            // directory there; a programmer that ends it with blank or erased bytes holds the
            // same programs.
            differs = progress.Controller().VerifyImageWithProgress(
                unit, EmptySlotMarks(unitImage, geometry));
        } catch (const ProgrammerError& e) {
            progress.Release();
            p_.Prompts.ShowError(e.what());
            return CommandOutcome::Failed;
        }
    }
    if (differingPage) {
        *differingPage = differs;
    }
    if (differs) {
        const std::int32_t pagesPerSlot =
            geometry.ProgrammerType >= 2 ? std::max(geometry.SlotBlockSize / geometry.PageSize, 1)
                                         : std::numeric_limits<std::int32_t>::max();
        const std::int32_t slot = *differs / pagesPerSlot + 1;
        p_.Prompts.ShowError("Verify failed at page " + std::to_string(*differs) + " (slot " +
                             SlotNumberText(slot) + ")\r" + fileName);
        return CommandOutcome::Failed;
    }
    p_.Prompts.Inform("Programmer matches\r" + fileName);
    return CommandOutcome::Done;
}

CommandOutcome UnitCommands::EraseUnit() {
    LoaderState& state = p_.State;
    ProgrammerLink& link = p_.Link;
    WriteLog log(link, p_.Prompts);
    WriteLogRecord record = log.Begin("erase-unit");
    const std::string question = "Are you sure you want to erase ALL programs?";
    if (p_.Prompts.Ask(MsgKind::Warning, "", question, MsgButtons::YesNo, MsgResult::No) !=
        MsgResult::Yes) {
        log.Finish(record, WriteOutcome::Refused, question);
        return CommandOutcome::Declined;
    }
    if (link.Geometry.PageSize > 0) {
        record.FirstPage = 0;
        record.PageCount = link.Geometry.DataFlashSize / link.Geometry.PageSize;
    }
    p_.Window.SetBusyCursor(true);
    ProgressWindow progress(p_.ProgressWindows, link);
    progress.View().SetMessage("Checking Programmer");
    try {
        progress.Controller().EraseUnitWithProgress();
    } catch (const ProgrammerError& e) {
        progress.Release();
        p_.Window.SetBusyCursor(false);
        log.Finish(record, WriteOutcome::Failed, e.what());
        p_.Prompts.ShowError(e.what());
        return CommandOutcome::Failed;
    }
    // An erase is not read back page by page.
    log.Finish(record, WriteOutcome::Done, "Programmer Erased");
    state.Entries.Clear();
    RefillSlotGrid(p_.Window, link.Geometry.ProgrammerType, state.Entries);
    progress.Release();
    p_.Window.SetBusyCursor(false);
    p_.Prompts.Inform("Programmer Erased");
    p_.Window.ShowTitleRowOnly();
    return CommandOutcome::Done;
}

}  // namespace velto
