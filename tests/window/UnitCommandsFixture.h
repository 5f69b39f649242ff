#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "dataflash/SlotDirectory.h"
#include "dataflash/SlotEntry.h"
#include "link/Clock.h"
#include "link/ProgrammerLink.h"
#include "sim/SimBridge.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "usb/ProgrammerRoute.h"
#include "window/UnitCommands.h"

namespace velto::testing {

inline std::uint32_t PagesPerSlot(int type) {
    constexpr std::uint32_t kPagesPerSlot[] = {1024, 1024, 512, 258};
    return kPagesPerSlot[type];
}

// A slot header with the directory's fields; every other byte is 0x00.
inline SlotHeaderBytes MakeHeader(std::uint16_t nextPage, std::uint16_t pageCount,
                                  const std::string& description, const std::string& filename,
                                  const std::string& device) {
    SlotHeaderBytes h{};
    h[0] = static_cast<std::uint8_t>(nextPage & 0xFF);
    h[1] = static_cast<std::uint8_t>(nextPage >> 8);
    h[2] = 0x00;
    h[3] = static_cast<std::uint8_t>(pageCount & 0xFF);
    h[4] = static_cast<std::uint8_t>(pageCount >> 8);
    auto put = [&h](std::size_t at, const std::string& text, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) {
            h[at + i] = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
        }
    };
    put(6, description, 32);
    put(95, filename, 20);
    h[115] = 0xFF;
    put(116, device, 12);
    return h;
}

// Writes bytes into the simulated DataFlash at page `page`, byte `offset`.
inline void PutBytes(sim::SimState& state, std::uint32_t page, std::uint32_t offset,
                     const std::uint8_t* bytes, std::size_t count) {
    const std::uint32_t pageSize = sim::DataFlashOf(state.type).pageSize;
    std::copy(bytes, bytes + count, state.dataFlash.begin() + page * pageSize + offset);
}

inline std::string SlotDescription(int k) {
    std::string number = std::to_string(k + 1);
    return std::string(3 - number.size(), '0') + number + " Program " + std::to_string(k + 1);
}

// A chain of `count` valid slots at the type's slot positions. Slot k uses `pagesUsed` pages:
// its header, then pages filled with the byte k + 1.
inline void PutSlots(sim::SimState& state, int count, std::uint32_t pagesUsed = 2) {
    const std::uint32_t pps = PagesPerSlot(state.type);
    const std::uint32_t pageSize = sim::DataFlashOf(state.type).pageSize;
    for (int k = 0; k < count; ++k) {
        const std::uint32_t start = static_cast<std::uint32_t>(k) * pps;
        const auto next = static_cast<std::uint16_t>(state.type >= 2 ? start + pps : 0xFFFF);
        const SlotHeaderBytes h =
            MakeHeader(next, static_cast<std::uint16_t>(pagesUsed), SlotDescription(k),
                       "prog" + std::to_string(k + 1) + ".hex", "PIC18F452");
        PutBytes(state, start, 0, h.data(), h.size());
        const std::vector<std::uint8_t> body(pageSize, static_cast<std::uint8_t>(k + 1));
        for (std::uint32_t p = 1; p < pagesUsed; ++p) {
            PutBytes(state, start + p, 0, body.data(), body.size());
        }
    }
}

// Everything the progress window was told, in order.
struct ProgressRecord {
    std::vector<std::string> events;  // "caption:...", "message:...", "show", "close", ...
    std::vector<std::pair<std::int32_t, std::int32_t>> progress;
    int opened = 0;
    int closed = 0;
    bool finished = true;
};

class RecordingProgressView : public ProgressView {
  public:
    explicit RecordingProgressView(ProgressRecord& record) : r_(record) {}
    void SetCaption(const std::string& caption) override {
        r_.events.push_back("caption:" + caption);
    }
    void SetMessage(const std::string& message) override {
        r_.events.push_back("message:" + message);
    }
    void SetProgress(std::int32_t position, std::int32_t max) override {
        r_.progress.emplace_back(position, max);
    }
    void Show() override { r_.events.push_back("show"); }
    void Close() override {
        r_.events.push_back("close");
        ++r_.closed;
    }
    void SetOperationFinished(bool finished) override { r_.finished = finished; }

  private:
    ProgressRecord& r_;
};

class RecordingProgressFactory : public ProgressViewFactory {
  public:
    std::unique_ptr<ProgressView> OpenProgressView() override {
        ++record.opened;
        return std::make_unique<RecordingProgressView>(record);
    }
    ProgressRecord record;
};

// The main window's side of Read and the whole-unit commands, recorded.
class RecordingWindow : public SlotListView {
  public:
    void SetBusyCursor(bool on) override { busy = on; }
    void ShowSlotList(const SlotDirectory& entries) override {
        calls.push_back("ShowSlotList:" + std::to_string(entries.EntryCount()));
    }
    void ShowSingleSlot(const SlotDirectory& entries) override {
        calls.push_back("ShowSingleSlot:" + std::to_string(entries.EntryCount()));
    }
    void ConfigureForProgrammerType(std::uint8_t type) override {
        calls.push_back("Configure:" + std::to_string(type));
        if (deviceDatabaseMissing) {
            throw ProgrammerError("Error Opening Device File - DEVICES.INI");
        }
    }
    void ShowDemoMode() override { calls.push_back("DemoMode"); }
    void ClearSlotRows() override { calls.push_back("ClearSlotRows"); }
    void ShowTitleRowOnly() override { calls.push_back("TitleRowOnly"); }
    void OnFamilyChanged() override { calls.push_back("OnFamilyChanged"); }
    void CloseMainWindow() override { calls.push_back("Close"); }

    std::vector<std::string> calls;
    bool busy = false;
    bool deviceDatabaseMissing = false;
};

class FixedTypeDialog : public ProgrammerTypeDialog {
  public:
    std::uint8_t ChooseProgrammerType() override {
        ++asked;
        return choice;
    }
    std::uint8_t choice = 0;
    int asked = 0;
};

// A firmware update that either fails or gives the simulated programmer `newVersion`.
class FakeUpdater : public FirmwareUpdater {
  public:
    explicit FakeUpdater(sim::SimBridge& bridge) : bridge_(bridge) {}
    std::filesystem::path FirmwareFileFor(const FirmwareUpdateRequest& request) override {
        return chosenFile.empty() ? FirmwareUpdater::FirmwareFileFor(request) : chosenFile;
    }
    bool UpdateFirmware(const FirmwareUpdateRequest& request, ProgressView&) override {
        ++runs;
        lastRequest = request;
        if (succeed) {
            sim::SetFirmwareVersion(bridge_.State(), newVersion);
        }
        return succeed;
    }
    bool succeed = true;
    std::uint8_t newVersion = 0xC1;
    // When set, the file the updater says it would program.
    std::filesystem::path chosenFile;
    int runs = 0;
    FirmwareUpdateRequest lastRequest;

  private:
    sim::SimBridge& bridge_;
};

// A scripted prompter that also lets a test look at the world as each box appears.
class ObservedPrompter : public ScriptedPrompter {
  public:
    MsgResult Ask(MsgKind kind, const std::string& title, const std::string& text,
                  MsgButtons buttons, MsgResult defaultButton) override {
        if (onAsk) {
            onAsk();
        }
        return ScriptedPrompter::Ask(kind, title, text, buttons, defaultButton);
    }
    MsgResult AskFirmwareUpdate(const std::string& text) override {
        ++firmwareQuestions;
        return ScriptedPrompter::AskFirmwareUpdate(text);
    }
    MsgResult ReviewProgramCheck(MsgKind kind, const std::string& title,
                                 const std::string& text) override {
        if (reviews != nullptr) {
            return reviews->ReviewProgramCheck(kind, title, text);
        }
        return ScriptedPrompter::ReviewProgramCheck(kind, title, text);
    }
    std::function<void()> onAsk;
    int firmwareQuestions = 0;
    // Where the check of a HEX file is shown instead of the script: a real message box in a
    // window test.
    Prompter* reviews = nullptr;
};

// A simulated programmer of one type behind a link with a virtual clock, with the settings
// file in a program folder of its own and every user-facing port recorded or scripted.
class UnitCommandsFixture {
  public:
    // `path`: how the link reaches the simulated programmer (SimBridge, or FtdiBridge over the
    // stand-in for libftdi1).
    explicit UnitCommandsFixture(int type, sim::SimFaults faults = {},
                                 LinkPath path = LinkPath::Sim)
        : settingsFolder(dir / "settings/"),
          programFolder(dir / "program/"),
          bridge(sim::MakeState(type, VersionFor(type)), faults),
          route(bridge, path),
          link(route.GetBridge(), clock, prompter),
          updater(bridge) {
        std::filesystem::create_directories(programFolder);
        std::filesystem::create_directories(settingsFolder);
        WriteTextFile(programFolder / "progsetting.ini",
                      "[AppSetting]\r\nFirmwareZRM=FirmWare\\zrmpicusb.upd\r\nSVERZRM=$C1\r\n"
                      "FirmwareZRMSuper=FirmWare\\brennick.upd\r\nSVERZRMSUPER=$82\r\n"
                      "HVERZRM=02\r\nPCSUPER=5.0.0\r\nPCZRM=5.0.0\r\n");
    }

    UnitCommands Commands() {
        return UnitCommands(
            ContentsPorts{link, state, prompter, window, progress, typeDialog, updater, [this] {
                              return LoaderFolders{settingsFolder, programFolder};
                          }});
    }

    // Identifies the programmer as an operation would, leaving the link open.
    void Identify() {
        link.ProgramFolder = programFolder;
        link.SettingsFolder = settingsFolder;
        link.IdentifyProgrammer();
    }
    // How many page reads the link asked for since the waits were last cleared: each one
    // waits 50 ms after its command.
    std::size_t PageReads() const {
        return static_cast<std::size_t>(
            std::count(clock.Waits().begin(), clock.Waits().end(), 50u));
    }

    // Runs a Read that is expected to succeed without any message box.
    void ReadOk() {
        const ReadOutcome outcome = Commands().Read();
        ASSERT_EQ(outcome.State, ReadState::Normal);
        ASSERT_TRUE(prompter.AllShown());
    }
    // The expected version of the type under the fixture's settings file.
    static std::uint8_t VersionFor(int type) { return type == 3 ? 0x82 : 0xC1; }

    TempDir dir;
    std::filesystem::path settingsFolder;
    std::filesystem::path programFolder;
    sim::SimBridge bridge;
    ProgrammerRoute route;
    VirtualClock clock;
    ObservedPrompter prompter;
    ProgrammerLink link;
    LoaderState state;
    RecordingWindow window;
    RecordingProgressFactory progress;
    FixedTypeDialog typeDialog;
    FakeUpdater updater;
};

}  // namespace velto::testing
