#include <gtest/gtest.h>

#include <functional>

#include "window/UnitCommandsFixture.h"

namespace velto {
namespace {

using testing::PutSlots;
using testing::UnitCommandsFixture;
using V = std::vector<std::string>;

constexpr const char* kNoUsb = "No USB devices found!";

// A programmer that can be unplugged and plugged in again.
class HookedFixture : public UnitCommandsFixture {
  public:
    using UnitCommandsFixture::UnitCommandsFixture;
    void Unplug() { saved = bridge.Devices(), bridge.Devices().clear(); }
    void Replug() { bridge.Devices() = saved; }
    std::vector<sim::UsbDevice> saved;
};

// The question names the firmware file as a path of this system.
std::string FirmwareOffer(const UnitCommandsFixture& f, const std::string& reason,
                          const std::string& version, std::string file) {
    std::replace(file.begin(), file.end(), '\\', '/');
    return reason + "\rVersion:" + version + "\rFirmware:" + f.programFolder.string() + file +
           "\rClick Cancel to Exit and check battery or OK to do Update";
}

class ReadOverBothPaths : public ::testing::TestWithParam<testing::LinkPath> {};
INSTANTIATE_TEST_SUITE_P(Paths, ReadOverBothPaths,
                         ::testing::Values(testing::LinkPath::Sim, testing::LinkPath::Ftdi),
                         [](const ::testing::TestParamInfo<testing::LinkPath>& param) {
                             return testing::LinkPathName(param.param);
                         });

TEST_P(ReadOverBothPaths, ReadsTheProgrammerAndAdaptsTheWindow) {
    struct Case {
        int type;
        int slots;
        std::string grid;
    };
    const Case cases[] = {
        {0, 1, "ShowSingleSlot:1"}, {2, 3, "ShowSlotList:3"}, {3, 0, "ShowSlotList:0"}};
    for (const Case& c : cases) {
        UnitCommandsFixture f(c.type, {}, GetParam());
        PutSlots(f.bridge.State(), c.slots);
        f.state.DemoMode = true;
        f.state.QuitRequested = true;
        f.ReadOk();
        EXPECT_EQ(f.state.Entries.EntryCount(), c.slots);
        EXPECT_EQ(f.window.calls, (V{c.grid, "Configure:" + std::to_string(c.type)}));
        EXPECT_FALSE(f.state.DemoMode);
        EXPECT_FALSE(f.state.QuitRequested);
        EXPECT_FALSE(f.state.UnattendedLoad);
        EXPECT_EQ(f.link.Geometry.SavedProgrammerType, c.type);
        EXPECT_EQ(f.state.SettingsFolder, f.settingsFolder);
        EXPECT_EQ(f.state.ProgramFolder, f.programFolder);
        EXPECT_FALSE(f.link.Connected);
        EXPECT_FALSE(f.bridge.IsOpen());
        EXPECT_FALSE(f.window.busy);
    }
}

TEST(Read, LeavesTheTagInATypeThreeProgrammer) {
    UnitCommandsFixture f(3);
    f.ReadOk();
    EXPECT_NE(f.link.ProgrammerTag, 0);
    EXPECT_EQ(f.bridge.ProgrammerTag(), f.link.ProgrammerTag);
}

TEST(Read, RetryRepeatsAbortQuits) {
    HookedFixture f(2);
    PutSlots(f.bridge.State(), 2);
    f.Unplug();
    f.prompter.Expect(MsgKind::Error, "", kNoUsb, MsgButtons::AbortRetryIgnore, MsgResult::Retry)
        .Expect(MsgKind::Error, "", kNoUsb, MsgButtons::AbortRetryIgnore, MsgResult::Abort);
    const ReadOutcome outcome = f.Commands().Read();
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(outcome.State, ReadState::Quit);
    EXPECT_TRUE(f.state.QuitRequested);
    EXPECT_EQ(f.window.calls, V{"Close"});
    EXPECT_EQ(f.prompter.ShownBoxes()[0].defaultButton, MsgResult::Retry);
}

TEST(Read, RetryAfterReplugReadsTheProgrammer) {
    struct ReplugOnAnswer : testing::ScriptedPrompter {
        std::function<void()> onAsk;
        MsgResult Ask(MsgKind kind, const std::string& title, const std::string& text,
                      MsgButtons buttons, MsgResult defaultButton) override {
            const MsgResult r = ScriptedPrompter::Ask(kind, title, text, buttons, defaultButton);
            onAsk();
            return r;
        }
    };
    HookedFixture f(2);
    PutSlots(f.bridge.State(), 2);
    f.Unplug();
    ReplugOnAnswer prompter;
    prompter.onAsk = [&f] { f.Replug(); };
    prompter.Expect(MsgKind::Error, "", kNoUsb, MsgButtons::AbortRetryIgnore, MsgResult::Retry);
    ProgrammerLink link(f.bridge, f.clock, prompter);
    UnitCommands commands(
        ContentsPorts{link, f.state, prompter, f.window, f.progress, f.typeDialog, f.updater, [&f] {
                          return LoaderFolders{f.settingsFolder, f.programFolder};
                      }});
    EXPECT_EQ(commands.Read().State, ReadState::Normal);
    EXPECT_TRUE(prompter.AllShown());
    EXPECT_EQ(f.state.Entries.EntryCount(), 2);
}

TEST(Read, IgnoreStartsDemoModeWithoutTheProgrammer) {
    HookedFixture f(3);
    f.state.Entries.Add(std::make_unique<SlotEntry>(0, 0, 1, "", "", "", SlotHeaderBytes{}));
    f.Unplug();
    f.typeDialog.choice = 2;
    f.prompter.Expect(MsgKind::Error, "", kNoUsb, MsgButtons::AbortRetryIgnore, MsgResult::Ignore);
    const ReadOutcome outcome = f.Commands().Read();
    EXPECT_EQ(outcome.State, ReadState::Demo);
    EXPECT_TRUE(f.state.DemoMode);
    EXPECT_FALSE(f.state.QuitRequested);
    EXPECT_EQ(f.link.Geometry.ProgrammerType, 2);
    EXPECT_EQ(f.state.Entries.EntryCount(), 0);
    EXPECT_EQ(f.window.calls, (V{"DemoMode", "Configure:2", "ClearSlotRows", "OnFamilyChanged"}));

    // Load Unit and Copy Unit in demo mode never reach for the link.
    f.Replug();
    const std::uint64_t written = f.bridge.BytesWritten();
    f.prompter
        .Expect(MsgKind::Information, "", "No Programmer Detected. Read Programmer First",
                MsgButtons::Ok, MsgResult::Ok)
        .Expect(MsgKind::Information, "", "No Programmer Detected. Read Programmer First",
                MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.Commands().LoadUnit(), CommandOutcome::Failed);
    EXPECT_EQ(f.Commands().CopyUnit(), CommandOutcome::Failed);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.bridge.BytesWritten(), written);
    EXPECT_EQ(f.progress.record.opened, 0);
}

TEST(Read, UnattendedOffersNoDemoMode) {
    // Started with a parameter, and the command line's Load Unit of a file.
    for (const bool started : {true, false}) {
        SCOPED_TRACE(started ? "started with a parameter" : "ReadAndLoadUnit");
        HookedFixture f(2);
        f.Unplug();
        f.prompter.Expect(MsgKind::Error, "", kNoUsb, MsgButtons::AbortRetry, MsgResult::Abort);
        if (started) {
            f.state.Parameters = {"x"};
        }
        const ReadOutcome outcome =
            started ? f.Commands().Read() : f.Commands().ReadAndLoadUnit("x");
        EXPECT_EQ(outcome.State, ReadState::Quit);
        EXPECT_TRUE(f.state.UnattendedLoad);
        EXPECT_TRUE(f.prompter.AllShown());
    }
}

TEST(Read, DirectoryReadFailureCloses) {
    sim::SimFaults faults;
    faults.pageReadAckMissingAfter = 1;
    UnitCommandsFixture f(3, faults);
    PutSlots(f.bridge.State(), 3);
    f.prompter.Expect(MsgKind::Error, "", "Error reading program list - Closing", MsgButtons::Ok,
                      MsgResult::Ok);
    EXPECT_EQ(f.Commands().Read().State, ReadState::Quit);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_TRUE(f.state.QuitRequested);
    EXPECT_FALSE(f.bridge.IsOpen());
}

TEST(Read, AFailedStatusExchangeOfTypeTwoCloses) {
    sim::SimFaults faults;
    faults.statusNotAcknowledged = true;
    UnitCommandsFixture f(2, faults);
    PutSlots(f.bridge.State(), 3);
    f.prompter.Expect(MsgKind::Error, "", "Error reading program list - Closing", MsgButtons::Ok,
                      MsgResult::Ok);
    EXPECT_EQ(f.Commands().Read().State, ReadState::Quit);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_TRUE(f.state.QuitRequested);
    EXPECT_EQ(f.state.Entries.EntryCount(), 3);
    EXPECT_EQ(f.window.calls, V{"Close"}) << "no grid, no layout";
    EXPECT_FALSE(f.bridge.IsOpen());
}

// Each failure that ends the program closes the link before its box appears.
TEST(Read, ClosingFailuresCloseTheLinkBeforeTheirBox) {
    struct Case {
        const char* name;
        int type;
        sim::SimFaults faults;
        std::function<void(UnitCommandsFixture&)> setUp;
        std::function<std::string(const UnitCommandsFixture&)> message;
    };
    sim::SimFaults readFails;
    readFails.pageReadAckMissingAfter = 1;
    const Case cases[] = {
        {"directory read", 3, readFails, [](UnitCommandsFixture&) {},
         [](const UnitCommandsFixture&) {
             return std::string("Error reading program list - Closing");
         }},
        {"still old firmware",
         2,
         {},
         [](UnitCommandsFixture& f) {
             sim::SetFirmwareVersion(f.bridge.State(), 0xB0);
             f.updater.newVersion = 0xB0;
             f.prompter.Expect(
                 MsgKind::Information, "",
                 FirmwareOffer(f, "Programmer Needs Firmware update\rPress OK to Update", "$C1",
                               "FirmWare\\zrmpicusb.upd"),
                 MsgButtons::OkCancel, MsgResult::Ok);
         },
         [](const UnitCommandsFixture&) {
             return std::string("Still No Communication - Closing. Check battery");
         }},
        {"device database",
         2,
         {},
         [](UnitCommandsFixture& f) { f.window.deviceDatabaseMissing = true; },
         [](const UnitCommandsFixture& f) {
             return "Error opening Device File - " + f.programFolder.string() +
                    "devices.ini - Closing";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitCommandsFixture f(c.type, c.faults);
        PutSlots(f.bridge.State(), 3);
        c.setUp(f);
        f.prompter.Expect(MsgKind::Error, "", c.message(f), MsgButtons::Ok, MsgResult::Ok);
        std::vector<bool> openAtBox;
        f.prompter.onAsk = [&] { openAtBox.push_back(f.bridge.IsOpen()); };
        EXPECT_EQ(f.Commands().Read().State, ReadState::Quit);
        EXPECT_TRUE(f.prompter.AllShown());
        ASSERT_FALSE(openAtBox.empty());
        EXPECT_FALSE(openAtBox.back()) << "the link is still open when the box appears";
    }
}

TEST(Read, MissingDeviceDatabaseCloses) {
    UnitCommandsFixture f(2);
    f.window.deviceDatabaseMissing = true;
    f.prompter.Expect(
        MsgKind::Error, "",
        "Error opening Device File - " + f.programFolder.string() + "devices.ini - Closing",
        MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.Commands().Read().State, ReadState::Quit);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_FALSE(f.bridge.IsOpen());
}

// Demo mode needs the device database as much as a programmer read does.
TEST(Read, DemoModeWithoutTheDeviceDatabaseCloses) {
    HookedFixture f(3);
    f.Unplug();
    f.typeDialog.choice = 2;
    f.window.deviceDatabaseMissing = true;
    f.prompter.Expect(MsgKind::Error, "", kNoUsb, MsgButtons::AbortRetryIgnore, MsgResult::Ignore)
        .Expect(MsgKind::Error, "",
                "Error opening Device File - " + f.programFolder.string() + "devices.ini - Closing",
                MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.Commands().Read().State, ReadState::Quit);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_TRUE(f.state.QuitRequested);
    EXPECT_EQ(f.typeDialog.asked, 1);
    EXPECT_EQ(f.window.calls, (V{"DemoMode", "Configure:2", "Close"}));
}

// Identification asks for new firmware: the user decides; after a good update the same Read
// identifies again and lists the slots.
TEST(Read, FirmwareUpdateOffer) {
    const std::string reason = "Programmer Needs Firmware update\rPress OK to Update";
    struct Case {
        const char* name;
        MsgResult answer;
        bool updateSucceeds;
        std::uint8_t versionAfter;
        std::string closingMessage;  // empty: no message after the update
        ReadState state;
    };
    const Case cases[] = {
        {"cancel", MsgResult::Cancel, true, 0xC1, "", ReadState::Quit},
        {"update fails", MsgResult::Ok, false, 0xC1, "", ReadState::Quit},
        {"update works", MsgResult::Ok, true, 0xC1, "", ReadState::Normal},
        {"still old", MsgResult::Ok, true, 0xB0, "Still No Communication - Closing. Check battery",
         ReadState::Quit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitCommandsFixture f(2);
        PutSlots(f.bridge.State(), 2);
        sim::SetFirmwareVersion(f.bridge.State(), 0xB0);
        f.updater.succeed = c.updateSucceeds;
        f.updater.newVersion = c.versionAfter;
        f.prompter.Expect(MsgKind::Information, "",
                          FirmwareOffer(f, reason, "$C1", "FirmWare\\zrmpicusb.upd"),
                          MsgButtons::OkCancel, c.answer);
        if (!c.closingMessage.empty()) {
            f.prompter.Expect(MsgKind::Error, "", c.closingMessage, MsgButtons::Ok, MsgResult::Ok);
        }
        if (c.state == ReadState::Normal) {
            // An update that worked ends with a word, once the new firmware answered.
            f.prompter.Expect(MsgKind::Information, "",
                              "Firmware update complete\rFirmware version C1", MsgButtons::Ok,
                              MsgResult::Ok);
        }
        const ReadOutcome outcome = f.Commands().Read();
        EXPECT_TRUE(f.prompter.AllShown());
        EXPECT_EQ(outcome.State, c.state);
        EXPECT_EQ(f.updater.runs, c.answer == MsgResult::Ok ? 1 : 0);
        EXPECT_EQ(f.prompter.firmwareQuestions, 1) << "asked as the firmware question";
        if (f.updater.runs == 1) {
            EXPECT_EQ(f.updater.lastRequest.FirmwareFileName, "FirmWare\\zrmpicusb.upd");
            EXPECT_EQ(f.updater.lastRequest.FirmwareFile,
                      f.programFolder / "FirmWare" / "zrmpicusb.upd");
            EXPECT_EQ(f.progress.record.opened, 1);
            EXPECT_EQ(f.progress.record.closed, 1);
        }
        if (c.state == ReadState::Normal) {
            EXPECT_EQ(f.state.Entries.EntryCount(), 2);
        }
        EXPECT_FALSE(f.bridge.IsOpen());
    }
}

// The updater knows best which file it will program (identification may not have told the
// controller); the question names that file and the update is told to program it.
TEST(Read, TheOfferNamesTheFileTheUpdateWillProgram) {
    UnitCommandsFixture f(0);
    sim::SetFirmwareVersion(f.bridge.State(), 0xB0);
    f.updater.chosenFile = f.programFolder / "FirmWare" / "brennick.upd";
    f.prompter.Expect(MsgKind::Information, "",
                      FirmwareOffer(f, "Programmer Needs Firmware update\rPress OK to Update",
                                    "$C1", "FirmWare\\brennick.upd"),
                      MsgButtons::OkCancel, MsgResult::Ok);
    f.prompter.Expect(MsgKind::Information, "", "Firmware update complete\rFirmware version C1",
                      MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.Commands().Read().State, ReadState::Normal);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.updater.runs, 1);
    EXPECT_EQ(f.updater.lastRequest.FirmwareFile, f.updater.chosenFile);
}

// After an update the programmer runs new firmware that has forgotten the tag of the earlier
// Read: this Read leaves its tag, so the next write is not refused.
TEST(Read, AfterAnUpdateATypeThreeProgrammerHoldsTheTag) {
    UnitCommandsFixture f(3);
    PutSlots(f.bridge.State(), 2);
    f.ReadOk();
    ASSERT_NE(f.link.ProgrammerTag, 0);
    f.bridge.PowerCycle();
    sim::SetFirmwareVersion(f.bridge.State(), 0x80);
    f.updater.newVersion = 0x82;
    f.prompter.Expect(MsgKind::Information, "",
                      FirmwareOffer(f, "Programmer Needs Firmware update\rPress OK to Update",
                                    "$82", "FirmWare\\brennick.upd"),
                      MsgButtons::OkCancel, MsgResult::Ok);
    f.prompter.Expect(MsgKind::Information, "", "Firmware update complete\rFirmware version 82",
                      MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.Commands().Read().State, ReadState::Normal);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.updater.runs, 1);
    EXPECT_EQ(f.bridge.ProgrammerTag(), f.link.ProgrammerTag);

    f.Identify();
    EXPECT_TRUE(f.link.CheckSameProgrammer()) << "a write would be refused";
    f.link.DisconnectUsb();
}

TEST(Read, AfterAnUpdateAFailedIdentificationShowsItsOwnText) {
    UnitCommandsFixture f(2);
    sim::SetFirmwareVersion(f.bridge.State(), 0xB0);
    struct UnplugInUpdate : FirmwareUpdater {
        sim::SimBridge& bridge;
        explicit UnplugInUpdate(sim::SimBridge& b) : bridge(b) {}
        bool UpdateFirmware(const FirmwareUpdateRequest&, ProgressView&) override {
            bridge.Devices().clear();
            return true;
        }
    } updater(f.bridge);
    f.prompter.Expect(MsgKind::Information, "",
                      FirmwareOffer(f, "Programmer Needs Firmware update\rPress OK to Update",
                                    "$C1", "FirmWare\\zrmpicusb.upd"),
                      MsgButtons::OkCancel, MsgResult::Ok);
    f.prompter.Expect(MsgKind::Error, "", std::string(kNoUsb) + " - Closing", MsgButtons::Ok,
                      MsgResult::Ok);
    UnitCommands commands(ContentsPorts{f.link, f.state, f.prompter, f.window, f.progress,
                                        f.typeDialog, updater, [&f] {
                                            return LoaderFolders{f.settingsFolder, f.programFolder};
                                        }});
    EXPECT_EQ(commands.Read().State, ReadState::Quit);
    EXPECT_TRUE(f.prompter.AllShown());
}

}  // namespace
}  // namespace velto
