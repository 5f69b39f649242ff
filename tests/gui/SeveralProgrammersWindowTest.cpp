// The window on a PC with two programmers: it asks which to use, and Read keeps to that one.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "app/gui/LoaderSession.h"
#include "app/gui/ProgrammerChoiceWindow.h"
#include "sim/SimUsbBus.h"
#include "window/UnitCommandsFixture.h"

namespace velto {
namespace {

// Answers the programmer choice from a script and keeps what it was shown.
class ScriptedChooser final : public ProgrammerChoiceDialog {
  public:
    std::optional<std::size_t> ChooseProgrammer(
        const std::vector<ProgrammerChoiceRow>& rows) override {
        shown.push_back(rows);
        if (answers.empty()) {
            ADD_FAILURE() << "the programmer choice was not expected";
            return std::nullopt;
        }
        const std::optional<std::size_t> answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<std::optional<std::size_t>> answers;
    std::vector<std::vector<ProgrammerChoiceRow>> shown;
};

std::vector<std::string> Serials(const std::vector<ProgrammerChoiceRow>& rows) {
    std::vector<std::string> serials;
    for (const ProgrammerChoiceRow& row : rows) {
        serials.push_back(row.Serial + "@" + row.Location);
    }
    return serials;
}

// A portable programmer "ZRMA" holding two slots and an 8-way one "P2A" holding three, on one
// bus, under the desktop program with scripted boxes and choice.
class TwoProgrammers : public ::testing::Test {
  protected:
    TwoProgrammers() {
        std::filesystem::create_directories(settings_);
        std::filesystem::create_directories(program_);
        testing::WriteTextFile(program_ / "progsetting.ini",
                               "[AppSetting]\r\nFirmwareZRM=FirmWare\\zrmpicusb.upd\r\n"
                               "SVERZRM=$C1\r\nFirmwareZRMSuper=FirmWare\\brennick.upd\r\n"
                               "SVERZRMSUPER=$82\r\nHVERZRM=02\r\nPCSUPER=5.0.0\r\n"
                               "PCZRM=5.0.0\r\n");
        std::filesystem::copy_file(VELTO_PROGRAM_DIR_FOR_TESTS "/DEVICES.INI",
                                   program_ / "DEVICES.INI");
        sim::SimState portable = sim::MakeState(3, 0x82);
        testing::PutSlots(portable, 2);
        sim::SimState eightWay = sim::MakeState(2, 0xC1);
        testing::PutSlots(eightWay, 3);
        std::vector<sim::SimUsbBus::Programmer> programmers;
        programmers.push_back({"ZRMA", "1-1", std::make_unique<sim::SimBridge>(portable)});
        programmers.push_back({"P2A", "1-2", std::make_unique<sim::SimBridge>(eightWay)});
        bus_ = std::make_unique<sim::SimUsbBus>(std::move(programmers));
        updater_ = std::make_unique<testing::FakeUpdater>(bus_->ProgrammerBridge(0));
        session_ = std::make_unique<gui::LoaderSession>(
            gui::SessionPorts{*bus_,
                              clock_,
                              prompter_,
                              [this] {
                                  return LoaderFolders{settings_ / "", program_ / ""};
                              },
                              {},
                              &typeDialog_,
                              updater_.get(),
                              &chooser_});
    }
    ~TwoProgrammers() override { session_->Window().hide(); }

    int SlotRows() { return Grid()->rowCount(); }
    QTableWidget* Grid() {
        return session_->Window().findChild<QTableWidget*>(QStringLiteral("SlotGrid"));
    }
    void ClickRead() {
        auto* read = session_->Window().findChild<QPushButton*>(QStringLiteral("ReadButton"));
        ASSERT_NE(read, nullptr);
        QTest::mouseClick(read, Qt::LeftButton);
    }

    testing::TempDir dir_;
    std::filesystem::path settings_ = dir_ / "settings";
    std::filesystem::path program_ = dir_ / "program";
    VirtualClock clock_;
    testing::ObservedPrompter prompter_;
    testing::FixedTypeDialog typeDialog_;
    ScriptedChooser chooser_;
    std::unique_ptr<sim::SimUsbBus> bus_;
    std::unique_ptr<testing::FakeUpdater> updater_;
    std::unique_ptr<gui::LoaderSession> session_;
};

TEST_F(TwoProgrammers, AsksOnceAndReadReReadsTheChosenOne) {
    chooser_.answers = {1};
    ASSERT_TRUE(session_->Start());
    ASSERT_EQ(chooser_.shown.size(), 1u);
    EXPECT_EQ(Serials(chooser_.shown[0]), (std::vector<std::string>{"ZRMA@1-1", "P2A@1-2"}));
    EXPECT_EQ(session_->Link().Geometry.ProgrammerType, 2);
    EXPECT_EQ(SlotRows(), 3);
    testing::SaveScreenshot(session_->Window(), "main-window-two-programmers-chose-P2A");

    // The chosen programmer changes; Read asks nothing and shows it, not the other one.
    sim::SimState& eightWay = bus_->ProgrammerBridge(1).State();
    std::fill(eightWay.dataFlash.begin(), eightWay.dataFlash.end(), std::uint8_t{0xFF});
    testing::PutSlots(eightWay, 5);
    ClickRead();
    EXPECT_EQ(chooser_.shown.size(), 1u);
    EXPECT_EQ(SlotRows(), 5);
    EXPECT_EQ(session_->Link().OpenedSerial, "P2A");
    EXPECT_TRUE(prompter_.AllShown());
}

TEST_F(TwoProgrammers, ReadAsksAgainWhenTheChosenOneIsGone) {
    chooser_.answers = {1, 0};
    ASSERT_TRUE(session_->Start());
    ASSERT_EQ(SlotRows(), 3);
    bus_->ProgrammerBridge(1).Devices().clear();  // P2A unplugged
    ClickRead();
    ASSERT_EQ(chooser_.shown.size(), 2u);
    EXPECT_EQ(Serials(chooser_.shown[1]), (std::vector<std::string>{"ZRMA@1-1"}));
    EXPECT_EQ(session_->Link().Geometry.ProgrammerType, 3);
    EXPECT_EQ(SlotRows(), 2);
    EXPECT_TRUE(prompter_.AllShown());
}

TEST_F(TwoProgrammers, ARetryAfterTheChosenOneWentAsksAgainAndTheWindowNamesTheOneInUse) {
    chooser_.answers = {1, 0};
    ASSERT_TRUE(session_->Start());
    auto* inUse = session_->Window().findChild<QLabel*>(QStringLiteral("ProgrammerInUseLabel"));
    ASSERT_NE(inUse, nullptr);
    EXPECT_EQ(inUse->text().toStdString(), "Programmer P2A at USB 1-2");
    // P2A goes while the Read talks to it: the Retry asks again, with the one left.
    sim::SimBridge& eightWay = bus_->ProgrammerBridge(1);
    eightWay.Faults().unplugAfterBytes = eightWay.BytesWritten() + 20;
    prompter_.ExpectStartingWith(MsgKind::Error, "", "", MsgButtons::AbortRetryIgnore,
                                 MsgResult::Retry);
    ClickRead();
    EXPECT_TRUE(prompter_.AllShown());
    ASSERT_EQ(chooser_.shown.size(), 2u);
    EXPECT_EQ(Serials(chooser_.shown[1]), (std::vector<std::string>{"ZRMA@1-1"}));
    EXPECT_EQ(session_->Link().Geometry.ProgrammerType, 3);
    EXPECT_EQ(SlotRows(), 2);
    EXPECT_EQ(inUse->text().toStdString(), "Programmer ZRMA at USB 1-1");
    testing::SaveScreenshot(session_->Window(), "main-window-programmer-in-use");
}

TEST(ProgrammerChoiceWindow, OneRowIsWordedForOne) {
    gui::ProgrammerChoiceWindow one({{"ZRMA", "Dual RS232 A", "1-1"}});
    auto* prompt = one.findChild<QLabel*>(QStringLiteral("ChoicePrompt"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text().toStdString(),
              "One programmer is connected. Should the loader use it?");
    gui::ProgrammerChoiceWindow two({{"ZRMA", "A", "1-1"}, {"P2A", "A", "1-2"}});
    EXPECT_EQ(two.findChild<QLabel*>(QStringLiteral("ChoicePrompt"))->text().toStdString(),
              "Several programmers are connected. Which one should the loader use?");
}

TEST_F(TwoProgrammers, CancellingTheChoiceReadsNoneAndSaysWhy) {
    chooser_.answers = {std::nullopt};
    prompter_.Expect(MsgKind::Error, "",
                     "Several programmers are connected - choose one by its serial number or USB "
                     "location:\r  ZRMA at USB 1-1\r  P2A at USB 1-2",
                     MsgButtons::AbortRetryIgnore, MsgResult::Abort);
    EXPECT_FALSE(session_->Start());
    EXPECT_TRUE(prompter_.AllShown());
    EXPECT_EQ(session_->Link().ChosenProgrammer, "");
    for (std::size_t i = 0; i < bus_->ProgrammerCount(); ++i) {
        EXPECT_FALSE(bus_->ProgrammerBridge(i).IsOpen());
    }
}

TEST(ProgrammerChoiceWindow, ListsTheProgrammersAndTakesTheHighlightedRow) {
    gui::ProgrammerChoiceWindow window(
        {{"ZRMA", "Dual RS232 A", "1-1"}, {"ZRMA", "Dual RS232 A", "1-4.2"}, {"P3A", "X", ""}});
    ASSERT_EQ(window.Rows()->count(), 3);
    EXPECT_EQ(window.Rows()->item(1)->text().toStdString(), "ZRMA   Dual RS232 A   USB 1-4.2");
    EXPECT_EQ(window.Rows()->item(2)->text().toStdString(), "P3A   X   location unknown");
    EXPECT_EQ(window.Selection(), std::optional<std::size_t>(0));
    window.Rows()->setCurrentRow(1);
    EXPECT_EQ(window.Selection(), std::optional<std::size_t>(1));
    window.show();
    testing::SaveScreenshot(window, "programmer-choice-dialog");
    QTest::mouseClick(window.OkButton(), Qt::LeftButton);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace velto
