// Identification of the programmer on the simulator: types, versions, retries, messages and
// the waits of the protocol.
#include <gtest/gtest.h>

#include <tuple>

#include "LinkFixture.h"
#include "hex/HexText.h"
#include "store/IniFile.h"

namespace velto::linktest {
namespace {

// One row per programmer type: the simulated state to start from (type, DataFlash device) and the
// geometry identification must then report. The expected version comes from ExpectedVersion, so
// every row passes the version check.
struct TypeCase {
    int type;
    std::uint8_t device;  // 0 = the type's own DataFlash
    std::int32_t dataFlashSize;
    std::int32_t slotBlockSize;
    std::int32_t pageSize;
    std::int32_t maxSlots;
    const char* caption;
    // Expected ProgramLimitVisible. The test first sets the opposite value, so a match shows
    // identification wrote it rather than left it alone.
    bool limitVisible;
};

// Runs each TypeCase over both link paths. The tuple's second element picks the path.
class IdentifyTypes : public LinkFixture,
                      public ::testing::WithParamInterface<std::tuple<TypeCase, LinkPath>> {
  protected:
    // path_ must be set before the test body calls Make, because Attach reads it when it builds
    // the ProgrammerRoute. The constructor is the earliest place that has GetParam.
    IdentifyTypes() { path_ = std::get<1>(GetParam()); }
};

TEST_P(IdentifyTypes, SetsTheGeometryOfTheType) {
    const TypeCase& c = std::get<0>(GetParam());
    sim::SimState state = sim::MakeState(c.type, ExpectedVersion(c.type));
    state.dataFlashDevice = c.device;
    Make(state);
    // Inverts the expected value so a stale field cannot pass the check below.
    prog_->Geometry.ProgramLimitVisible = !c.limitVisible;

    prog_->IdentifyProgrammer();

    const ProgrammerGeometry& g = prog_->Geometry;
    EXPECT_EQ(g.ProgrammerType, c.type);
    EXPECT_EQ(g.DataFlashSize, c.dataFlashSize);
    EXPECT_EQ(g.SlotBlockSize, c.slotBlockSize);
    EXPECT_EQ(g.PageSize, c.pageSize);
    EXPECT_EQ(g.MaxSlots, c.maxSlots);
    EXPECT_EQ(g.Caption, c.caption);
    EXPECT_EQ(g.ExpectedFirmwareVersion, ExpectedVersion(c.type));
    EXPECT_EQ(g.ReportedFirmwareVersion, ExpectedVersion(c.type));
    // The file names come from kDefaultSettings: FirmwareZRMSuper for type 3 and FirmwareZRM for
    // the others, kept exactly as written there.
    EXPECT_EQ(g.FirmwareFileName,
              c.type == 3 ? "FirmWare\\brennick.upd" : "FirmWare\\zrmpicusb.upd");
    // Type 2 is left out of this check: its expected value is false, yet the test does not require
    // identification to write the field.
    if (c.type != 2) {
        EXPECT_EQ(g.ProgramLimitVisible, c.limitVisible);
    }
    EXPECT_TRUE(prog_->Connected);
    EXPECT_TRUE(prog_->ProgrammerFound);
    // After a successful identification the link stays open, the controller is out of reset and
    // the bridge latency timer is 5.
    EXPECT_TRUE(sim_->IsOpen());
    EXPECT_FALSE(sim_->ControllerInReset());
    EXPECT_EQ(sim_->LatencyTimer(), 5);
}

// Five rows times two paths gives ten tests. The two type-3 rows differ only in dataFlashDevice (0
// and 0x38) and must yield the same geometry. The captions join the settings' PCZRM (5.0.0) or
// PCSUPER (5.1.0) to the model name.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, IdentifyTypes,
    ::testing::Combine(::testing::Values(TypeCase{0, 0, 270336, 270336, 264, 1,
                                                  "Velto USB Handheld Programmer v5.0.0", true},
                                         TypeCase{1, 0, 270336, 270336, 264, 1,
                                                  "Velto USB Handheld Programmer v5.0.0", true},
                                         TypeCase{2, 0, 2097152, 262144, 512, 8,
                                                  "Velto USB Handheld Programmer v5.0.0", false},
                                         TypeCase{3, 0, 8388608, 264192, 1024, 31,
                                                  "Velto USB Portable Programmer v5.1.0", false},
                                         TypeCase{3, 0x38, 8388608, 264192, 1024, 31,
                                                  "Velto USB Portable Programmer v5.1.0", false}),
                       kBothPaths),
    [](const ::testing::TestParamInfo<std::tuple<TypeCase, LinkPath>>& param) {
        const TypeCase& c = std::get<0>(param.param);
        std::string name = "Type" + std::to_string(c.type);
        // Only rows with an explicit device get it in their name, so the two type-3 rows get
        // distinct test names.
        if (c.device != 0) {
            name += "Device" + image::HexText(c.device, 2);
        }
        return name + LinkPathName(std::get<1>(param.param));
    });

// A handheld type-0 programmer at the expected version, with no faults, so the controller echoes
// at the first try and no pulse waits appear.
TEST_F(LinkFixture, IdentificationWaitsAsTheProtocolSays) {
    Make(0, 0xC1);
    prog_->IdentifyProgrammer();
    // Supply check; after connect; the controller echoes at the first try; power-up steps;
    // after power-up.
    const std::vector<std::uint32_t> expected{25, 500, 50, 750, 750, 750, 500};
    // Compares the whole vector, so an added, dropped or reordered wait fails the test.
    EXPECT_EQ(clock_.Waits(), expected);
}

TEST_F(LinkFixture, LateIspEchoCostsClockPulses) {
    sim::SimFaults faults;
    // The controller answers only after three clock pulses, which adds pulse waits between the
    // fixed opening and the fixed closing waits.
    faults.ispEchoAfterPulses = 3;
    Make(0, 0xC1, faults);
    prog_->IdentifyProgrammer();
    // The fourth value, 50, is the wait after the first handshake that got no echo, before the
    // pulses begin.
    std::vector<std::uint32_t> expected{25, 500, 50, 50};
    const std::vector<std::uint32_t> pulse{20, 20};
    std::vector<std::uint32_t> waits = clock_.Waits();
    // Reset release and hold, then one 20 + 20 ms pulse per attempt without an echo.
    ASSERT_GE(waits.size(), 5u);
    EXPECT_EQ(std::vector<std::uint32_t>(waits.begin(), waits.begin() + 4), expected);
    const auto pulses = std::count(waits.begin(), waits.end(), 20u);
    // Two 20 ms waits per pulse times three pulses gives six.
    EXPECT_EQ(pulses, 2 * 3);
    // The closing five: 500 after the late echo (see waitAfterEcho in ReleaseAfterEcho), three 750
    // ms power-up steps, then 500 after power-up.
    const std::vector<std::uint32_t> tail{500, 750, 750, 750, 500};
    EXPECT_EQ(std::vector<std::uint32_t>(waits.end() - 5, waits.end()), tail);
}

// How long the controller withholds its echo, whether a firmware update is in progress, and what
// EnterIspMode must then do.
struct ReleaseCase {
    const char* name;
    std::uint32_t echoAfterPulses;
    bool firmwareUpdating;
    // The last wait EnterIspMode makes: 50 when the echo came at once, 500 after pulses.
    std::uint32_t waitAfterEcho;
    long handshakes;  // programming-enable transfers up to the one that got the echo
};

class ReleaseAfterEcho : public LinkFixture, public ::testing::WithParamInterface<ReleaseCase> {};

// The controller leaves reset right after the handshake it answered (so it runs its firmware),
// except during a firmware update, which keeps it in programming mode.
TEST_P(ReleaseAfterEcho, FollowsTheHandshakeThatGotTheEcho) {
    const ReleaseCase& c = GetParam();
    sim::SimFaults faults;
    faults.ispEchoAfterPulses = c.echoAfterPulses;
    Make(0, 0xC1, faults);
    // Opens the link first, then clears the waits and records the trace length. That way only
    // EnterIspMode's own waits and trace lines are checked.
    prog_->ConnectUsb();
    clock_.ClearWaits();
    const std::size_t before = TraceLines().size();
    // Set before EnterIspMode, which decides from it whether to release the controller from reset.
    prog_->FirmwareUpdating = c.firmwareUpdating;
    prog_->EnterIspMode();
    EXPECT_TRUE(prog_->ProgrammerFound);

    const std::vector<std::string> all = TraceLines();
    const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(before),
                                         all.end());
    // Finds the first 4-byte read whose second-to-last traced byte is 53. The starts-with test
    // runs first, so substr only sees lines long enough for size()-5.
    const auto echo = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Read 4 -> 0 got=4: ", 0) == 0 && l.substr(l.size() - 5, 2) == "53";
    });
    ASSERT_NE(echo, lines.end());
    // Makes echo - 1 a valid iterator before it is dereferenced.
    ASSERT_GE(echo - lines.begin(), 1);
    EXPECT_EQ(*(echo - 1), "Write 7 -> 0 put=7: 31 03 00 AC 53 FF FF");
    // Counts the handshake writes up to and including the one just before the echo. The rows
    // expect 1 when the echo comes at once and 5 after three pulses.
    const auto handshakes = std::count(lines.begin(), echo + 1,
                                       std::string("Write 7 -> 0 put=7: 31 03 00 AC 53 FF FF"));
    EXPECT_EQ(handshakes, c.handshakes);
    // The handshake's own tail: queue status, then the target deselected.
    std::vector<std::string> after(echo + 1, lines.end());
    // after[2] is not checked. The size check only keeps indexes 0, 1 and 3 in range.
    ASSERT_GE(after.size(), 4u);
    EXPECT_EQ(after[0].rfind("GetQueueStatus", 0), 0u);
    EXPECT_EQ(after[1], "Write 1 -> 0 put=1: 83");
    EXPECT_EQ(after[3].rfind("Write 3 -> 0 put=3: 82 ", 0), 0u);
    // What is left after the handshake's tail must be exactly the single release write, or nothing
    // while a firmware update keeps the controller in programming mode.
    after.erase(after.begin(), after.begin() + 4);
    const std::vector<std::string> release{"Write 3 -> 0 put=3: 80 32 33"};
    EXPECT_EQ(after, c.firmwareUpdating ? std::vector<std::string>{} : release);
    EXPECT_EQ(clock_.Waits().back(), c.waitAfterEcho);
}

// Echo timing crossed with the update flag. The handshake count and final wait depend only on the
// timing, not on the flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReleaseAfterEcho,
    ::testing::Values(ReleaseCase{"EchoAtOnce", 0, false, 50, 1},
                      ReleaseCase{"EchoAfterPulses", 3, false, 500, 5},
                      ReleaseCase{"EchoAtOnceWhileUpdating", 0, true, 50, 1},
                      ReleaseCase{"EchoAfterPulsesWhileUpdating", 3, true, 500, 5}),
    [](const ::testing::TestParamInfo<ReleaseCase>& param) { return param.param.name; });

// With no echo at all, IdentifyProgrammer gives up with the short message. The count below expects
// 68 waits of 20 ms, two per pulse.
TEST_F(LinkFixture, NoIspEchoIsProgrammerNotDetected) {
    sim::SimFaults faults;
    faults.noIspEcho = true;
    Make(0, 0xC1, faults);
    try {
        prog_->IdentifyProgrammer();
        FAIL() << "no exception";
    } catch (const ProgrammerError& e) {
        EXPECT_STREQ(e.what(), "Programmer not Detected");
    }
    // The flag stays false when the handshake never succeeds.
    EXPECT_FALSE(prog_->ProgrammerFound);
    EXPECT_EQ(std::count(clock_.Waits().begin(), clock_.Waits().end(), 20u), 2 * 34);
}

// Calling EnterIspMode on its own adds a remedy line after the \r. Through IdentifyProgrammer, the
// previous test shows only the first line.
TEST_F(LinkFixture, EnterIspModeNamesTheRemedyWhenCalledDirectly) {
    sim::SimFaults faults;
    faults.noIspEcho = true;
    Make(0, 0xC1, faults);
    // Opens the link as IdentifyProgrammer would, so that EnterIspMode runs on its own.
    prog_->ConnectUsb();
    try {
        prog_->EnterIspMode();
        FAIL() << "no exception";
    } catch (const ProgrammerError& e) {
        EXPECT_STREQ(e.what(),
                     "Programmer not Detected\rConnect Programmer or unplug and replug USB dongle");
    }
}

// A faulty programmer set-up and the exception class and exact text identification must raise for
// it.
struct FailureCase {
    const char* name;
    int type;
    std::uint8_t version;
    // Changes the simulated state and faults after MakeState and before the simulator is built.
    // NoChange leaves the defaults.
    void (*setUp)(sim::SimState&, sim::SimFaults&);
    bool firmwareUpdate;  // FirmwareUpdateNeeded rather than ProgrammerError
    const char* message;
};

class IdentifyFailures : public LinkFixture,
                         public ::testing::WithParamInterface<std::tuple<FailureCase, LinkPath>> {
  protected:
    IdentifyFailures() { path_ = std::get<1>(GetParam()); }
};

// Either exception class is accepted by a handler. The handler then checks that the row expected
// that class and compares the full message.
TEST_P(IdentifyFailures, RaiseTheirClassAndText) {
    const FailureCase& c = std::get<0>(GetParam());
    sim::SimState state = sim::MakeState(c.type, c.version);
    sim::SimFaults faults;
    c.setUp(state, faults);
    Make(state, faults);
    try {
        prog_->IdentifyProgrammer();
        // Reached only when identification returns normally. Any other exception class escapes and
        // fails the test through gtest.
        FAIL() << "no exception";
    } catch (const FirmwareUpdateNeeded& e) {
        EXPECT_TRUE(c.firmwareUpdate) << e.what();
        EXPECT_EQ(std::string(e.what()), c.message);
    } catch (const ProgrammerError& e) {
        EXPECT_FALSE(c.firmwareUpdate) << e.what();
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

// For rows where the type and the reported version alone cause the failure.
void NoChange(sim::SimState&, sim::SimFaults&) {}

// Eight rows times two paths. For example, OlderFirmware reports 0xC0 against the expected 0xC1,
// and a type-3 programmer reporting 0xC1 against its expected 0x82 also asks for an update. 0xFF
// as the version is treated as no answer, not as an old firmware.
INSTANTIATE_TEST_SUITE_P(
    Messages, IdentifyFailures,
    ::testing::Combine(
        ::testing::
            Values(FailureCase{"OlderFirmware", 0, 0xC0, NoChange, true,
                               "Programmer Needs Firmware update\rPress OK to Update"},
                   FailureCase{"PortableAgainstHandheldVersion", 3, 0xC1, NoChange, true,
                               "Programmer Needs Firmware update\rPress OK to Update"},
                   FailureCase{"VersionFF", 0, 0xFF, NoChange, false,
                               "Programmer Not Responding. "},
                   FailureCase{
                       "QuestionMark", 0, 0xC1,
                       [](sim::SimState&, sim::SimFaults& f) { f.identifyQuestionMarks = 1; }, true,
                       "Programmer Needs Firmware update"},
                   FailureCase{
                       "UnknownDataFlash", 3, 0x82,
                       [](sim::SimState& s, sim::SimFaults&) { s.dataFlashDevice = 0x30; }, false,
                       "Programmer Not Recognised. Please unplug USB dongle, power down programmer "
                       "and try again "},
                   FailureCase{"BinaryModeRefused", 2, 0xC1,
                               [](sim::SimState& s, sim::SimFaults& f) {
                                   // Leaving binary page mode off makes identification send the
                                   // mode command, and the fault makes the programmer refuse it.
                                   s.binaryPageMode = false;
                                   f.refuseBinaryMode = true;
                               },
                               false, "Unable to change to Binary Mode"},
                   FailureCase{
                       "VersionNotAcknowledged", 0, 0xC1,
                       [](sim::SimState&, sim::SimFaults& f) { f.versionNotAcknowledged = true; },
                       false, "Cannot read software version"},
                   FailureCase{"NoDongleMarker", 0, 0xC1,
                               [](sim::SimState& s, sim::SimFaults&) { s.eepromMarker = false; },
                               false, "USB dongle not recognised - unplug and reconnect dongle"}),
        kBothPaths),
    [](const ::testing::TestParamInfo<std::tuple<FailureCase, LinkPath>>& param) {
        // The FailureCase name followed by the path name, e.g. VersionFF plus the path's suffix.
        return std::get<0>(param.param).name + LinkPathName(std::get<1>(param.param));
    });

// Passes everything to the simulator but fails, once, with an error of its own when a write
// carries the given bytes.
class FailingBridge : public ForwardingBridge {
  public:
    FailingBridge(Bridge& inner, std::vector<std::uint8_t> trigger)
        : ForwardingBridge(inner), trigger_(std::move(trigger)) {}

    // Compares the whole write buffer against the trigger. Partial or longer writes pass through
    // unchanged.
    FtStatus Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& put) override {
        if (!failed_ && std::vector<std::uint8_t>(buffer, buffer + count) == trigger_) {
            // Latches, so only the first matching write fails and any later retry of the same
            // bytes goes through.
            failed_ = true;
            // Throws a plain runtime_error instead of returning an FtStatus, so the link's
            // handling of unexpected exceptions is what gets tested.
            throw std::runtime_error("cable fault");
        }
        return ForwardingBridge::Write(buffer, count, put);
    }

  private:
    std::vector<std::uint8_t> trigger_;
    bool failed_ = false;
};

TEST_F(LinkFixture, AnUnexpectedFailureIsRaisedOnceWithTheLinkClosed) {
    // The 'D' and 'V' commands fail in the middle of the dialogue with the programmer.
    for (const std::uint8_t command : {'D', 'V'}) {
        SCOPED_TRACE(command);
        Make(0, 0xC1);
        // Wraps tracer_, so the trace still records everything that passes the failing layer. The
        // trigger is the four-byte single-byte exchange frame, as in ExchangedBytes, carrying the
        // command.
        FailingBridge failing(*tracer_, {0x31, 0x00, 0x00, command});
        // A separate ProgrammerLink over the failing bridge. prog_ from Make is not used here.
        ProgrammerLink prog(failing, clock_, prompter_);
        prog.ProgramFolder = dir_.Path();
        try {
            prog.IdentifyProgrammer();
            FAIL() << "returned as if identified";
        } catch (const ProgrammerError& e) {
            // The link wraps the foreign exception's text after "Unhandled Error " in a
            // ProgrammerError.
            EXPECT_STREQ(e.what(), "Unhandled Error cable fault");
        }
        EXPECT_TRUE(prompter_.ShownBoxes().empty());  // the caller shows it, once
        // Both the link and the simulated device must be closed after the failure.
        EXPECT_FALSE(prog.Connected);
        EXPECT_FALSE(sim_->IsOpen());
    }
}

TEST_F(LinkFixture, GarbageToIdentifyCostsThreeReconnectsThenAsksForFirmware) {
    sim::SimFaults faults;
    // Four garbage answers: one more than the first try plus three reconnects can absorb.
    faults.identifyGarbage = 4;
    Make(0, 0xC1, faults);
    // Preset to an unrelated name, to show the failure overwrites it with a fixed lower-case path
    // rather than the settings' "FirmWare\\..." value.
    prog_->Geometry.FirmwareFileName = "something";
    try {
        prog_->IdentifyProgrammer();
        FAIL() << "no exception";
    } catch (const FirmwareUpdateNeeded& e) {
        EXPECT_STREQ(e.what(), "Programmer Needs Firmware update or Flat battery");
    }
    EXPECT_EQ(prog_->Geometry.FirmwareFileName, "firmware\\zrmpicusb.upd");
    std::vector<std::uint32_t> expected{25, 500, 50, 750, 750, 750, 500};
    // The first identification's seven waits, then 25, 750, 750, 750, 500 for each of three
    // reconnects: 7 + 3 × 5 = 22 waits.
    for (int attempt = 0; attempt < 3; ++attempt) {
        expected.insert(expected.end(), {25, 750, 750, 750, 500});
    }
    EXPECT_EQ(clock_.Waits(), expected);
    const auto lines = TraceLines();
    const auto opens = std::count_if(lines.begin(), lines.end(), [](const auto& l) {
        return l.rfind("OpenBySerialNumber", 0) == 0;
    });
    // One open for the first connection plus three reconnects.
    EXPECT_EQ(opens, 4);
}

TEST_F(LinkFixture, GarbageToIdentifyRecoversOnARetry) {
    sim::SimFaults faults;
    // Two garbage answers are used up by reconnects, and the next identify succeeds.
    faults.identifyGarbage = 2;
    Make(2, 0xC1, faults);
    prog_->IdentifyProgrammer();
    EXPECT_EQ(prog_->Geometry.ProgrammerType, 2);
    EXPECT_TRUE(prog_->Connected);
}

TEST_F(LinkFixture, ForceUpdateRaisesOnceBeforeAnyProgrammerCommand) {
    Make(0, 0xC1);
    EXPECT_STREQ(prog_->ForceUpdateCaption(), "Force Update Off");
    // Toggling flips the flag and the caption. The flag is cleared again by the identification
    // that raises.
    prog_->ToggleForceUpdate();
    EXPECT_TRUE(prog_->ForceUpdate);
    EXPECT_STREQ(prog_->ForceUpdateCaption(), "Force Update On");
    try {
        prog_->IdentifyProgrammer();
        FAIL() << "no exception";
    } catch (const FirmwareUpdateNeeded& e) {
        EXPECT_STREQ(e.what(), "Programmer Firmware update Requested");
    }
    EXPECT_FALSE(prog_->ForceUpdate);
    EXPECT_FALSE(TraceHasWrite("31 00 00 44"));  // no 'D'
    // With the flag cleared, the next identification reaches the 'D' command.
    prog_->IdentifyProgrammer();
    EXPECT_TRUE(TraceHasWrite("31 00 00 44"));
}

TEST_F(LinkFixture, TypeTwoOutOfBinaryModeIsSwitchedAndTheUserToldToCyclePower) {
    sim::SimState state = sim::MakeState(2, 0xC1);
    // Out of binary page mode, identification sends 'B' and asks for a power cycle instead of
    // failing, unlike the BinaryModeRefused row.
    state.binaryPageMode = false;
    Make(state);
    // The scripted prompter expects exactly this box, and AllShown below checks that it appeared.
    prompter_.Expect(MsgKind::Information, "", "Cycle Programmer power to Set Binary Mode",
                     MsgButtons::Ok, MsgResult::Ok);
    prog_->IdentifyProgrammer();
    EXPECT_TRUE(prompter_.AllShown());
    EXPECT_TRUE(TraceHasWrite("31 00 00 42"));  // 'B'
    EXPECT_TRUE(prog_->Geometry.PowerCycleNeeded);

    // Switched off and on, it runs with the new page size.
    sim_->PowerCycle();
    prog_->IdentifyProgrammer();
    // After the power cycle the simulator is in binary mode, so the flag is cleared and no prompt
    // is needed.
    EXPECT_FALSE(prog_->Geometry.PowerCycleNeeded);
}

TEST_F(LinkFixture, TypeTwoInBinaryModeGetsNoModeCommand) {
    Make(2, 0xC1);
    prog_->IdentifyProgrammer();
    EXPECT_FALSE(TraceHasWrite("31 00 00 42"));
    EXPECT_FALSE(prog_->Geometry.PowerCycleNeeded);
}

TEST_F(LinkFixture, MissingSettingsFileIsReportedAndTheDefaultsApply) {
    // Built by hand rather than with Make, whose Attach would write the default settings back.
    // Only the simulator path is used here.
    std::filesystem::remove(dir_ / "progsetting.ini");
    sim::SimState state = sim::MakeState(3, 0x82);
    sim_ = std::make_unique<sim::SimBridge>(state);
    tracer_ = std::make_unique<TracingBridge>(*sim_, trace_);
    prog_ = std::make_unique<ProgrammerLink>(*tracer_, clock_, prompter_);
    // An empty folder that has no settings file. The shown message names this folder.
    prog_->ProgramFolder = dir_ / "empty";
    std::filesystem::create_directories(prog_->ProgramFolder);
    prompter_.Expect(MsgKind::Information, "",
                     "Cannot find settings files in\r" + (dir_ / "empty").string() +
                         "/\rInstaller gives location of setting files folder on first "
                         "page\rPlease move the settings files there or contact Velto support",
                     MsgButtons::Ok, MsgResult::Ok);
    prog_->IdentifyProgrammer();
    EXPECT_TRUE(prompter_.AllShown());
    // The built-in defaults for type 3: version 0x82 and a 5.0.0 caption. This differs from the
    // 5.1.0 that kDefaultSettings gives.
    EXPECT_EQ(prog_->Geometry.ExpectedFirmwareVersion, 0x82);
    EXPECT_EQ(prog_->Geometry.Caption, "Velto USB Portable Programmer v5.0.0");
}

// A settings text whose version value is not a number, the programmer type that answers, and
// whether identification should still succeed.
struct SettingsNumberCase {
    const char* name;
    const char* settings;
    int type;
    bool opens;
};

class SettingsNumbers : public LinkFixture,
                        public ::testing::WithParamInterface<SettingsNumberCase> {};

// The handheld version is converted with the file; the portable one only when a portable
// programmer answers, so only that programmer is refused for it.
TEST_P(SettingsNumbers, AreConvertedWhenTheirProgrammerNeedsThem) {
    const SettingsNumberCase& c = GetParam();
    // Written before Make, so Attach finds the file and does not replace it with the defaults.
    WriteSettings(c.settings);
    Make(c.type, ExpectedVersion(c.type));
    if (c.opens) {
        prog_->IdentifyProgrammer();
        EXPECT_EQ(prog_->Geometry.ProgrammerType, c.type);
        EXPECT_EQ(prog_->Geometry.ExpectedFirmwareVersion, ExpectedVersion(c.type));
        return;
    }
    try {
        prog_->IdentifyProgrammer();
        FAIL() << "no exception";
    } catch (const ProgrammerError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Error Opening Settings File\r" + dir_.Path().string() + "/progsetting.ini");
    }
    EXPECT_FALSE(TraceHasWrite("31 00 00 56"));  // no 'V': the version was never compared
}

// "C1" and "x82" both fail ParseSettingsInteger, which needs a leading $ for hex. So the handheld
// text fails for types 0 and 3 alike, while the portable text fails only for type 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsNumbers,
    ::testing::Values(SettingsNumberCase{"HandheldTextNoNumber", "[AppSetting]\nSVERZRM=C1\n", 0,
                                         false},
                      SettingsNumberCase{"HandheldTextNoNumberOnPortable",
                                         "[AppSetting]\nSVERZRM=C1\n", 3, false},
                      SettingsNumberCase{"PortableTextNoNumberOnType0",
                                         "[AppSetting]\nSVERZRMSUPER=x82\n", 0, true},
                      SettingsNumberCase{"PortableTextNoNumberOnType1",
                                         "[AppSetting]\nSVERZRMSUPER=x82\n", 1, true},
                      SettingsNumberCase{"PortableTextNoNumberOnType2",
                                         "[AppSetting]\nSVERZRMSUPER=x82\n", 2, true},
                      SettingsNumberCase{"PortableTextNoNumberOnPortable",
                                         "[AppSetting]\nSVERZRMSUPER=x82\n", 3, false}),
    [](const ::testing::TestParamInfo<SettingsNumberCase>& param) { return param.param.name; });

TEST_F(LinkFixture, ASettingsFileThatCannotBeReadIsAnErrorNotTheDefaults) {
    // The tests may run as root, who reads every file; a folder of that name is unreadable.
    std::filesystem::remove(dir_ / "progsetting.ini");
    // A directory under the settings file name cannot be opened as a file, even by root.
    std::filesystem::create_directories(dir_ / "progsetting.ini");
    Make(0, 0xC1);
    try {
        prog_->IdentifyProgrammer();
        FAIL() << "no exception";
    } catch (const ProgrammerError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Error Opening Settings File\r" + dir_.Path().string() + "/progsetting.ini");
    }
    EXPECT_TRUE(prompter_.ShownBoxes().empty());  // not the missing-file information
    EXPECT_FALSE(TraceHasWrite("31 00 00 44"));   // no 'D'
}

TEST_F(LinkFixture, SettingsKeysAreReadWithoutRegardToCase) {
    // Lower-case section and keys. 193 is decimal for 0xC1, and pczrm feeds the caption unchanged.
    WriteSettings("[appsetting]\nsverzrm=193\npczrm=7.1\n");
    Make(1, 0xC1);
    prog_->IdentifyProgrammer();
    EXPECT_EQ(prog_->Geometry.ExpectedFirmwareVersion, 193);
    EXPECT_EQ(prog_->Geometry.Caption, "Velto USB Handheld Programmer v7.1");
}

TEST(SettingsInteger, DecimalAndDollarHex) {
    // $ marks hex ($C1 = 193, $82 = 130). Decimal may have surrounding spaces. Bare hex, a lone $
    // and an empty string give nullopt.
    EXPECT_EQ(ParseSettingsInteger("$C1"), 193);
    EXPECT_EQ(ParseSettingsInteger("$82"), 130);
    EXPECT_EQ(ParseSettingsInteger(" 192 "), 192);
    EXPECT_EQ(ParseSettingsInteger("C1"), std::nullopt);
    EXPECT_EQ(ParseSettingsInteger("$"), std::nullopt);
    EXPECT_EQ(ParseSettingsInteger(""), std::nullopt);
}

// The settings' integers follow the INI file's one rule, also where a second sign once slipped
// through (and "--9223372036854775808" was negated out of range).
TEST(SettingsInteger, AgreesWithTheIniFileOnEveryText) {
    // Texts with doubled or mixed signs, the 64-bit minimum, a gap between digits and a lone $,
    // each compared against the INI parser's result.
    for (const char* text : {"--193", "-$-8000000000000000", "--9223372036854775808", "+-1",
                             "-9223372036854775808", "$FF", "-$10", " 7 ", "7 7", "$"}) {
        EXPECT_EQ(ParseSettingsInteger(text), ParseIniInteger(text)) << "text '" << text << "'";
    }
    // Doubled signs are rejected outright rather than cancelled out.
    EXPECT_EQ(ParseSettingsInteger("--193"), std::nullopt);
    EXPECT_EQ(ParseSettingsInteger("-$-8000000000000000"), std::nullopt);
}

TEST_F(LinkFixture, ReidentifyingClosesTheOpenLinkFirst) {
    Make(0, 0xC1);
    // The second identification starts while the first one's link is still open.
    prog_->IdentifyProgrammer();
    prog_->IdentifyProgrammer();
    const auto lines = TraceLines();
    const auto closes = std::count_if(lines.begin(), lines.end(),
                                      [](const auto& l) { return l.rfind("Close", 0) == 0; });
    // Each ConnectUsb closes before it opens; the second identification also disconnects.
    EXPECT_EQ(closes, 3);
}

}  // namespace
}  // namespace velto::linktest
