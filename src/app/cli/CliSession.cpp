#include "app/cli/CliSession.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "link/Clock.h"
#include "store/ProgramFiles.h"

namespace velto::cli {

namespace {

// The far end for work without a programmer: nothing is attached.
class NoBridge final : public Bridge {
  public:
    FtStatus GetDeviceCount(std::uint32_t& count) override {
        count = 0;
        return FT_OK;
    }
    FtStatus GetSerialNumber(std::uint32_t, std::string&) override { return FT_DEVICE_NOT_FOUND; }
    FtStatus GetDescription(std::uint32_t, std::string&) override { return FT_DEVICE_NOT_FOUND; }
    FtStatus OpenBySerialNumber(const std::string&) override { return FT_DEVICE_NOT_FOUND; }
    FtStatus Close() override { return FT_OK; }
    FtStatus Read(std::uint8_t*, std::uint32_t, std::uint32_t& got) override {
        got = 0;
        return FT_DEVICE_NOT_OPENED;
    }
    FtStatus Write(const std::uint8_t*, std::uint32_t, std::uint32_t& put) override {
        put = 0;
        return FT_DEVICE_NOT_OPENED;
    }
    FtStatus GetQueueStatus(std::uint32_t& count) override {
        count = 0;
        return FT_DEVICE_NOT_OPENED;
    }
    FtStatus ReadEepromUserArea(std::uint8_t*, std::uint32_t, std::uint32_t& got) override {
        got = 0;
        return FT_DEVICE_NOT_OPENED;
    }
    FtStatus SetLatencyTimer(std::uint8_t) override { return FT_DEVICE_NOT_OPENED; }
    FtStatus SetBitMode(std::uint8_t, std::uint8_t) override { return FT_DEVICE_NOT_OPENED; }
};

Bridge& BridgeOf(shared::LinkSelection* link, std::unique_ptr<Bridge>& offline) {
    if (link != nullptr) {
        return link->GetBridge();
    }
    offline = std::make_unique<NoBridge>();
    return *offline;
}

Clock& ClockOf(shared::LinkSelection* link, std::unique_ptr<Clock>& offline) {
    if (link != nullptr) {
        return link->GetClock();
    }
    offline = std::make_unique<VirtualClock>();
    return *offline;
}

// A folder in which the program folder's files appear as they are, but DEVICES.INI is
// `devicesFile`: the program reads its database from the program folder.
std::filesystem::path MakeDeviceFolder(const std::filesystem::path& programFolder,
                                       const std::filesystem::path& devicesFile) {
    namespace fs = std::filesystem;
    if (!fs::is_regular_file(devicesFile)) {
        throw std::runtime_error("cannot read the device database " + devicesFile.string());
    }
    std::string pattern = (fs::temp_directory_path() / "velto-devices-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder for the device database");
    }
    const fs::path folder = pattern;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(programFolder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (!SameIgnoringCase(name, "DEVICES.INI")) {
            fs::create_symlink(entry.path(), folder / name, ignored);
        }
    }
    fs::create_symlink(fs::absolute(devicesFile), folder / "DEVICES.INI");
    return folder / "";
}

}  // namespace

CliSession::CliSession(CliContext& ctx, shared::LinkSelection* link, bool assumeYes,
                       const std::optional<std::filesystem::path>& devicesFile)
    : terminal_(ctx.in, ctx.err, ctx.interactive, assumeYes),
      prompter_(terminal_, std::nullopt, assumeYes),
      link_(BridgeOf(link, offlineBridge_), ClockOf(link, offlineClock_), prompter_),
      progress_(ctx.err, ClockOf(link, offlineClock_), ctx.errIsTerminal, ctx.quiet),
      typeDialog_(ctx.in, ctx.err, ctx.interactive),
      updater_(BridgeOf(link, offlineBridge_), ClockOf(link, offlineClock_), prompter_),
      folders_(FoldersForExecutable(ctx.executable)) {
    link_.StopRequested = ctx.stopRequested;
    if (link != nullptr) {
        link_.ChosenProgrammer = link->Programmer();
    }
    if (devicesFile) {
        deviceFolder_ = MakeDeviceFolder(folders_().ProgramFolder, *devicesFile);
        folders_ = [rule = folders_, folder = deviceFolder_] {
            LoaderFolders folders = rule();
            folders.ProgramFolder = folder;
            return folders;
        };
    }
    controller_ = std::make_unique<MainWindowController>(MainFormPorts{
        link_, prompter_, progress_, typeDialog_, updater_, clipboard_, folders_, shell_});
    // A programmer that cannot be told apart from a journal's is never guessed at.
    controller_->State.AskAboutIdenticalProgrammers = false;
}

CliSession::~CliSession() {
    // No link stays open when the tool ends.
    if (link_.Connected) {
        link_.DisconnectUsb();
    }
    if (!deviceFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(deviceFolder_, ignored);
    }
}

bool CliSession::Read() {
    return controller_->Read().State == ReadState::Normal;
}

void CliSession::Show() {
    controller_->ShowAfterRead();
}

void CliSession::Offline(std::uint8_t programmerType) {
    const LoaderFolders folders = folders_();
    LoaderState& state = controller_->State;
    state.SettingsFolder = folders.SettingsFolder;
    state.ProgramFolder = folders.ProgramFolder;
    state.HexFolder = folders.ProgramFolder;
    link_.ProgramFolder = folders.ProgramFolder;
    link_.SettingsFolder = folders.SettingsFolder;
    const ProgrammerTypeInfo& row = *ProgrammerTypeRow(programmerType);
    ProgrammerGeometry& geometry = link_.Geometry;
    geometry.ProgrammerType = programmerType;
    geometry.SavedProgrammerType = programmerType;
    geometry.DataFlashSize = row.DataFlashSize;
    geometry.SlotBlockSize = row.SlotBlockSize;
    geometry.PageSize = row.PageSize;
    geometry.MaxSlots = row.DataFlashSize / row.SlotBlockSize;
    controller_->ConfigureForProgrammerType(programmerType);
}

}  // namespace velto::cli
