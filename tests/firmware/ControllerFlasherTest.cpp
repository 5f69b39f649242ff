// The firmware update over the controller's serial programming interface, run through the
// progress run's Run against the simulated programmer on the virtual clock.
#include "firmware/ControllerFlasher.h"
#include "hex/HexText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareUpdateRun.h"
#include "hex/HexFile.h"
#include "link/Clock.h"
#include "sim/SimBridge.h"
#include "support/ForwardingBridge.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"
#include "usb/ProgrammerRoute.h"

namespace velto {
namespace {

using testing::ReadTextFile;
using testing::TempDir;
using testing::WriteTextFile;

constexpr const char* kSettings =
    "[AppSetting]\r\n"
    "FirmwareZRM=FirmWare\\zrmpicusb.upd\r\n"
    "SVERZRM=$C1\r\n"
    "FirmwareZRMSuper=FirmWare\\brennick.upd\r\n"
    "SVERZRMSUPER=$82\r\n";

constexpr const char* kVerifyFailed = "Firmware Update failed - try again or contact Velto Support";

// Which controller the simulated programmer carries: its type, the firmware file that
// progsetting.ini names for it, and the version that file must carry.
struct Controller {
    int type;
    const char* file;
    std::uint8_t version;
    std::uint32_t flashSize;
    std::uint32_t pageSize;
};
constexpr Controller kAtmega8515{0, "FirmWare/zrmpicusb.upd", 0xC1, 8192, 64};
constexpr Controller kAtmega128{3, "FirmWare/brennick.upd", 0x82, 0x20000, 256};

// A firmware image: a few pages of code, blank pages between, and the marker that tells the
// simulated controller its version.
MemoryImage FirmwareImage(std::uint32_t flashSize, std::uint8_t version) {
    MemoryImage image(flashSize);
    for (std::uint32_t a = 0; a < 300; ++a) {
        image.SetValue(a, static_cast<std::uint8_t>(a * 7 + 1));
    }
    image.SetValue(0x1000, 0x42);
    for (std::size_t i = 0; i < sim::kFirmwareMarker.size(); ++i) {
        image.SetValue(sim::kFirmwareMarkerAddress + static_cast<std::uint32_t>(i),
                       static_cast<std::uint8_t>(sim::kFirmwareMarker[i]));
    }
    image.SetValue(sim::kFirmwareMarkerAddress + 7, version);
    return image;
}

std::string FirmwareFile(std::uint32_t flashSize, std::uint8_t version) {
    return firmware::PackFirmware(
        FormatHexText(FirmwareImage(flashSize, version), HexFormat::IntelLinear), version);
}

// Remembers the size of every write, so whole transfers can be counted.
class CountingBridge final : public testing::ForwardingBridge {
  public:
    using ForwardingBridge::ForwardingBridge;
    FtStatus Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& put) override {
        writes.push_back(count);
        written.emplace_back(buffer, buffer + count);
        return ForwardingBridge::Write(buffer, count, put);
    }

    // Writes that carried one SPI transfer of `transferBytes` (plus the 3-byte command).
    long Transfers(std::uint32_t transferBytes) const {
        return std::count(writes.begin(), writes.end(), transferBytes + 3);
    }

    std::vector<std::uint32_t> writes;
    std::vector<std::vector<std::uint8_t>> written;
};

class RecordingView final : public ProgressView {
  public:
    void SetCaption(const std::string& caption) override { captions.push_back(caption); }
    void SetMessage(const std::string& message) override { messages.push_back(message); }
    void SetProgress(std::int32_t position, std::int32_t max) override {
        if (throwOnProgress) {
            throw std::runtime_error("progress window gone");
        }
        progress.emplace_back(position, max);
    }
    void Show() override { ++shown; }
    void Close() override {}
    void SetOperationFinished(bool finished) override { finishedStates.push_back(finished); }

    // The bar's positions while its maximum was `max`.
    std::vector<std::int32_t> Positions(std::int32_t max) const {
        std::vector<std::int32_t> positions;
        for (const auto& [position, m] : progress) {
            if (m == max) {
                positions.push_back(position);
            }
        }
        return positions;
    }

    std::vector<std::string> captions;
    std::vector<std::string> messages;
    std::vector<std::pair<std::int32_t, std::int32_t>> progress;
    std::vector<bool> finishedStates;
    int shown = 0;
    bool throwOnProgress = false;
};

class FirmwareUpdate : public ::testing::Test {
  protected:
    void Make(const Controller& controller, sim::SimFaults faults = {}, std::uint8_t lowFuse = 0xEF,
              std::uint8_t highFuse = 0xD9) {
        controller_ = controller;
        sim::SimState state = sim::MakeState(controller.type, 0xA0);
        state.controller.lowFuse = lowFuse;
        state.controller.highFuse = highFuse;
        oldFlash_ = state.controller.flash;
        bridge_.reset();
        route_.reset();
        sim_ = std::make_unique<sim::SimBridge>(std::move(state), faults);
        route_ = std::make_unique<testing::ProgrammerRoute>(*sim_, path_);
        bridge_ = std::make_unique<CountingBridge>(route_->GetBridge());
        WriteTextFile(dir_ / "progsetting.ini", kSettings);
        std::filesystem::create_directories(dir_ / "FirmWare");
        WriteTextFile(FilePath(), FirmwareFile(controller.flashSize, controller.version));
    }

    std::filesystem::path FilePath() const { return dir_ / controller_.file; }

    int Execute() {
        FirmwareUpdateRun window(*bridge_, clock_, prompter_, view_);
        window.ProgramFolder = dir_.Path();
        window.SettingsFolder = dir_.Path();
        window.FirmwareFileName = "FirmWare\\zrmpicusb.upd";
        return window.Run();
    }

    const std::vector<std::uint8_t>& Flash() const { return sim_->State().controller.flash; }
    bool FlashErased() const {
        return std::all_of(Flash().begin(), Flash().end(),
                           [](std::uint8_t b) { return b == 0xFF; });
    }
    // The waits from the one before the erase to the end.
    std::vector<std::uint32_t> WaitsFromErase() const {
        const auto& waits = clock_.Waits();
        const auto from = std::find(waits.begin(), waits.end(), 1000u);
        return {from, waits.end()};
    }

    testing::LinkPath path_ = testing::LinkPath::Sim;
    TempDir dir_;
    Controller controller_ = kAtmega8515;
    std::vector<std::uint8_t> oldFlash_;
    std::unique_ptr<sim::SimBridge> sim_;
    std::unique_ptr<testing::ProgrammerRoute> route_;
    std::unique_ptr<CountingBridge> bridge_;
    VirtualClock clock_;
    testing::ScriptedPrompter prompter_;
    RecordingView view_;
};

std::vector<std::uint32_t> Repeat(std::uint32_t wait, std::size_t times) {
    return std::vector<std::uint32_t>(times, wait);
}

std::vector<std::uint32_t> Concat(std::initializer_list<std::vector<std::uint32_t>> parts) {
    std::vector<std::uint32_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The updates of both controllers run over the real bridge's code too.
class FirmwareUpdateOverBothPaths : public FirmwareUpdate,
                                    public ::testing::WithParamInterface<testing::LinkPath> {
  protected:
    FirmwareUpdateOverBothPaths() { path_ = GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Paths, FirmwareUpdateOverBothPaths,
                         ::testing::Values(testing::LinkPath::Sim, testing::LinkPath::Ftdi),
                         [](const ::testing::TestParamInfo<testing::LinkPath>& param) {
                             return testing::LinkPathName(param.param);
                         });

TEST_P(FirmwareUpdateOverBothPaths,
       Atmega8515WithRightFusesIsProgrammedVerifiedAndRunsTheNewVersion) {
    Make(kAtmega8515);
    ASSERT_EQ(Execute(), 0);

    EXPECT_EQ(view_.messages,
              (std::vector<std::string>{
                  "Programming... New Configuration File",
                  "Updating programmer... Opening Hardware\rNew Firmware version is 0xC1",
                  "Updating programmer... Erasing Firmware File",
                  "Updating programmer... Programming Fuses",
                  "Updating programmer... Programming Firmware File",
                  "Updating programmer... Verifying Firmware File",
                  "Updating programmer... Closing Hardware", "Programming... Completed!",
                  "Now reading Programmer"}));
    EXPECT_EQ(view_.captions, (std::vector<std::string>{"Update Programmer"}));
    EXPECT_EQ(view_.finishedStates, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(view_.shown, 1);
    // Fuses already right: two reads, no writes, no reset pulse; every page is written, the
    // blank ones too.
    EXPECT_EQ(WaitsFromErase(), Concat({{1000, 45, 45, 45, 45}, Repeat(50, 128), {500, 500}}));
    // Each fuse read is the seven bytes alone, without selecting the controller around them.
    for (const std::vector<std::uint8_t>& read :
         {std::vector<std::uint8_t>{0x31, 0x03, 0x00, 0x50, 0x00, 0xFF, 0xFF},
          std::vector<std::uint8_t>{0x31, 0x03, 0x00, 0x58, 0x08, 0xFF, 0xFF}}) {
        EXPECT_EQ(std::count(bridge_->written.begin(), bridge_->written.end(), read), 1);
    }
    EXPECT_EQ(bridge_->Transfers(4 * 64 + 4), 128);
    EXPECT_EQ(bridge_->Transfers(4 * 128), 64);
    EXPECT_EQ(sim_->State().controller.lowFuse, 0xEF);
    EXPECT_EQ(sim_->State().controller.highFuse, 0xD9);

    const MemoryImage expected = FirmwareImage(8192, 0xC1);
    EXPECT_TRUE(std::equal(Flash().begin(), Flash().end(), expected.DataPointer(0)));
    EXPECT_FALSE(sim_->IsOpen());
    EXPECT_EQ(sim_->State().firmwareVersion, std::optional<std::uint8_t>(0xC1));
    EXPECT_TRUE(prompter_.AllShown());
}

TEST_P(FirmwareUpdateOverBothPaths, Atmega128HasNoFuseStepAndWritesWholePagesAndReadsBackInBlocks) {
    Make(kAtmega128);
    ASSERT_EQ(Execute(), 0);

    EXPECT_EQ(std::count(view_.messages.begin(), view_.messages.end(),
                         "Updating programmer... Programming Fuses"),
              0);
    EXPECT_EQ(view_.messages[1],
              "Updating programmer... Opening Hardware\rNew Firmware version is 0x82");
    EXPECT_EQ(WaitsFromErase(), Concat({{1000, 45, 45}, Repeat(50, 512), {500, 500}}));
    EXPECT_EQ(bridge_->Transfers(1028), 512);
    EXPECT_EQ(bridge_->Transfers(4 * 2048), 64);

    // Pages: 0 of 512, then each page as it is written; read-back: 0 of 64, then each block.
    std::vector<std::int32_t> pages{0};
    for (std::int32_t p = 0; p < 512; ++p) {
        pages.push_back(p);
    }
    EXPECT_EQ(view_.Positions(512), pages);
    std::vector<std::int32_t> blocks{0};
    for (std::int32_t k = 0; k < 64; ++k) {
        blocks.push_back(k);
    }
    EXPECT_EQ(view_.Positions(64), blocks);

    const MemoryImage expected = FirmwareImage(0x20000, 0x82);
    EXPECT_TRUE(std::equal(Flash().begin(), Flash().end(), expected.DataPointer(0)));
    EXPECT_EQ(sim_->State().firmwareVersion, std::optional<std::uint8_t>(0x82));
}

struct FuseCase {
    std::uint8_t low;
    std::uint8_t high;
    bool written;
};

class FirmwareUpdateFuses : public FirmwareUpdate,
                            public ::testing::WithParamInterface<FuseCase> {};

TEST_P(FirmwareUpdateFuses, WrongFusesAreWrittenThenTheControllerIsResetIntoProgrammingMode) {
    const FuseCase c = GetParam();
    Make(kAtmega8515, {}, c.low, c.high);
    ASSERT_EQ(Execute(), 0);

    EXPECT_EQ(sim_->State().controller.lowFuse, 0xEF);
    EXPECT_EQ(sim_->State().controller.highFuse, 0xD9);
    // A low fuse that is wrong is not followed by a read of the high fuse.
    const std::vector<std::uint32_t> fuseReads =
        c.low == 0xEF ? std::vector<std::uint32_t>{45, 45} : std::vector<std::uint32_t>{45};
    // The reset pulse, then ISP entry of a running controller: no echo, reset, echo.
    const std::vector<std::uint32_t> afterFuses =
        c.written ? std::vector<std::uint32_t>{45, 45, 500, 500, 50, 50, 500}
                  : std::vector<std::uint32_t>{};
    EXPECT_EQ(WaitsFromErase(),
              Concat({{1000, 45, 45}, fuseReads, afterFuses, Repeat(50, 128), {500, 500}}));
    EXPECT_EQ(sim_->State().firmwareVersion, std::optional<std::uint8_t>(0xC1));
}

INSTANTIATE_TEST_SUITE_P(Fuses, FirmwareUpdateFuses,
                         ::testing::Values(FuseCase{0xEF, 0xD9, false}, FuseCase{0xE1, 0xD9, true},
                                           FuseCase{0xEF, 0xD0, true}),
                         [](const ::testing::TestParamInfo<FuseCase>& param) {
                             return "Low" + image::HexText(param.param.low, 2) + "High" +
                                    image::HexText(param.param.high, 2);
                         });

TEST_F(FirmwareUpdate, SignatureReadWhileTheControllerRanIsReadAgainAfterAFreshIspEntry) {
    sim::SimFaults faults;
    faults.signature000102Sessions = 1;
    Make(kAtmega128, faults);
    ASSERT_EQ(Execute(), 0);
    EXPECT_EQ(sim_->State().firmwareVersion, std::optional<std::uint8_t>(0x82));
}

// The link's texts for the failures that happen before the controller is touched.
struct EarlyFailure {
    const char* name;
    std::function<void(sim::SimFaults&)> fault;
    std::function<void(const std::filesystem::path& file)> damage;
    std::function<std::string(const std::filesystem::path& file)> message;
};

class FirmwareUpdateEarlyFailure : public FirmwareUpdate,
                                   public ::testing::WithParamInterface<EarlyFailure> {};

TEST_P(FirmwareUpdateEarlyFailure, FailsWithItsMessageBeforeAnythingIsErased) {
    const EarlyFailure& c = GetParam();
    sim::SimFaults faults;
    if (c.fault) {
        c.fault(faults);
    }
    Make(kAtmega8515, faults);
    if (c.damage) {
        c.damage(FilePath());
    }
    const std::string message = c.message(FilePath());
    prompter_.Expect(MsgKind::Error, "", message, MsgButtons::Ok, MsgResult::Ok);

    EXPECT_EQ(Execute(), 1);
    EXPECT_TRUE(prompter_.AllShown());
    EXPECT_EQ(view_.messages.back(), message);
    EXPECT_EQ(Flash(), oldFlash_);
    EXPECT_EQ(std::count(clock_.Waits().begin(), clock_.Waits().end(), 1000u), 0);
    EXPECT_EQ(view_.finishedStates.back(), true);
    EXPECT_FALSE(sim_->IsOpen());
}

std::string Corrupted(const std::filesystem::path& file) {
    return "Firmware file Corrupted\r" + file.string() + "\rClosing...";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FirmwareUpdateEarlyFailure,
    ::testing::Values(
        EarlyFailure{"DigestLineChangedByOneCharacter", nullptr,
                     [](const std::filesystem::path& file) {
                         std::string text = ReadTextFile(file);
                         text[5] = text[5] == 'A' ? 'B' : 'A';
                         WriteTextFile(file, text);
                     },
                     Corrupted},
        EarlyFailure{"RecordLineNotHex", nullptr,
                     [](const std::filesystem::path& file) {
                         std::string text = ReadTextFile(file);
                         const auto line3 = text.find('\n', text.find('\n') + 1) + 1;
                         text[line3 + 2] = 'x';
                         WriteTextFile(file, text);
                     },
                     Corrupted},
        EarlyFailure{"WrongVersion", nullptr,
                     [](const std::filesystem::path& file) {
                         WriteTextFile(file, FirmwareFile(8192, 0xC0));
                     },
                     [](const std::filesystem::path&) {
                         return std::string("Firmware File version is incorrect\rClosing...");
                     }},
        EarlyFailure{"RecordsBeyondTheFlash", nullptr,
                     [](const std::filesystem::path& file) {
                         WriteTextFile(
                             file, firmware::PackFirmware(":020000000102FB\r\n:023000000102CB\r\n"
                                                          ":00000001FF\r\n",
                                                          0xC1));
                     },
                     [](const std::filesystem::path& file) {
                         return firmware::FirmwareTooLargeMessage(file, 8192);
                     }},
        EarlyFailure{"DecryptedTextIsNoHex", nullptr,
                     [](const std::filesystem::path& file) {
                         WriteTextFile(file, firmware::PackFirmware("Hello, world\r\n", 0xC1));
                     },
                     [](const std::filesystem::path& file) {
                         return firmware::FirmwareNoRecordsMessage(file);
                     }},
        EarlyFailure{"MissingFile", nullptr,
                     [](const std::filesystem::path& file) { std::filesystem::remove(file); },
                     [](const std::filesystem::path& file) {
                         return "Firmware file not found\r" + file.string() + "\rClosing...";
                     }},
        EarlyFailure{
            "NoIspEcho", [](sim::SimFaults& f) { f.noIspEcho = true; }, nullptr,
            [](const std::filesystem::path&) { return std::string("Unable to enter ISP Mode"); }},
        EarlyFailure{"SignatureStaysUnreadable",
                     [](sim::SimFaults& f) { f.signature000102Sessions = 2; }, nullptr,
                     [](const std::filesystem::path&) {
                         return std::string("Unable to read correct device signature\rClosing...");
                     }}),
    [](const ::testing::TestParamInfo<EarlyFailure>& param) { return param.param.name; });

TEST_F(FirmwareUpdate, FileWithLfLineEndsPasses) {
    Make(kAtmega8515);
    std::string text = ReadTextFile(FilePath());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    WriteTextFile(FilePath(), text);
    EXPECT_EQ(Execute(), 0);
    EXPECT_EQ(sim_->State().firmwareVersion, std::optional<std::uint8_t>(0xC1));
}

TEST_F(FirmwareUpdate, ByteThatReadsBackWrongLeavesTheControllerErased) {
    sim::SimFaults faults;
    faults.flashReadErrorAt = 0x105;
    Make(kAtmega8515, faults);
    prompter_.Expect(MsgKind::Error, "", kVerifyFailed, MsgButtons::Ok, MsgResult::Ok);

    EXPECT_EQ(Execute(), 1);
    EXPECT_TRUE(prompter_.AllShown());
    EXPECT_EQ(view_.messages.back(), kVerifyFailed);
    EXPECT_TRUE(FlashErased());
    EXPECT_FALSE(sim_->IsOpen());
    // Erased, the controller runs no firmware at all.
    EXPECT_EQ(sim_->State().firmwareVersion, std::nullopt);
}

TEST_F(FirmwareUpdate, VerifyCountsEveryDifferingByte) {
    Make(kAtmega8515);
    ControllerFlasher prog(*bridge_, clock_, prompter_);
    prog.IspPageSize = 64;
    prog.IspFlashSize = 8192;
    prog.FirmwareUpdating = true;
    prog.ConnectUsb();
    prog.EnterIspMode();
    // The controller holds the old firmware's marker (8 bytes); two more bytes differ.
    MemoryImage image(8192);
    image.SetValue(3, 0x00);
    image.SetValue(8191, 0x12);
    try {
        prog.VerifyFlash(image);
        ADD_FAILURE() << "verify passed";
    } catch (const ProgrammerError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Flash Failed Verify - 10 errors found : Check Setup button for options");
    }
    prog.DisconnectUsb();
}

// An update that ends early for a reason of its own has not given the programmer its
// firmware: it is reported as a failure, not as done.
TEST_F(FirmwareUpdate, FailureOfAnotherKindIsShownAndReportedAsFailure) {
    Make(kAtmega8515);
    view_.throwOnProgress = true;
    prompter_.Expect(MsgKind::Error, "", "progress window gone", MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(Execute(), 1);
    EXPECT_TRUE(prompter_.AllShown());
    EXPECT_FALSE(sim_->IsOpen());
}

}  // namespace
}  // namespace velto
