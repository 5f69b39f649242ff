// Several programmers on one PC: which one the link opens, and when it refuses to guess.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/ConnectedProgrammers.h"
#include "link/FtdiBridge.h"
#include "link/ProgrammerLink.h"
#include "sim/SimUsbBus.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

namespace velto::linktest {
namespace {

struct Plugged {
    const char* serial;
    const char* location;
    int type;
};

// A bench of simulated programmers on one bus, and a link to it.
class Bench {
  public:
    explicit Bench(const std::vector<Plugged>& programmers) {
        std::vector<sim::SimUsbBus::Programmer> members;
        for (const Plugged& p : programmers) {
            members.push_back({p.serial, p.location,
                               std::make_unique<sim::SimBridge>(
                                   sim::MakeState(p.type, p.type == 3 ? 0x82 : 0xC1))});
        }
        bus_ = std::make_unique<sim::SimUsbBus>(std::move(members));
        prog_ = std::make_unique<ProgrammerLink>(*bus_, clock_, prompter_);
        prog_->ProgramFolder = dir_.Path();
        prog_->SettingsFolder = dir_.Path();
        testing::WriteTextFile(dir_ / "progsetting.ini",
                               "[AppSetting]\nSVERZRM=$C1\nSVERZRMSUPER=$82\n");
    }

    ProgrammerLink& Link() { return *prog_; }
    sim::SimUsbBus& Bus() { return *bus_; }
    // The programmer whose bridge is open now; -1 for none.
    int OpenProgrammer() {
        for (std::size_t i = 0; i < bus_->ProgrammerCount(); ++i) {
            if (bus_->ProgrammerBridge(i).IsOpen()) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    std::string ConnectError() {
        try {
            prog_->ConnectUsb();
        } catch (const ProgrammerError& e) {
            return e.what();
        }
        return "(connected)";
    }

  private:
    testing::TempDir dir_;
    VirtualClock clock_;
    testing::ScriptedPrompter prompter_;
    std::unique_ptr<sim::SimUsbBus> bus_;
    std::unique_ptr<ProgrammerLink> prog_;
};

const std::vector<Plugged> kTwoSerials{{"ZRMA", "1-1", 3}, {"P2A", "1-2", 2}};
const std::vector<Plugged> kNone{};
const std::vector<Plugged> kSharedSerial{{"ZRMA", "1-3", 0}, {"ZRMA", "1-4.2", 2}};

struct ChoiceCase {
    const char* name;
    const std::vector<Plugged>* bench;
    const char* choice;
    int opened;  // index of the programmer opened
    const char* serial;
    const char* location;
};

class ChoosingAProgrammer : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoosingAProgrammer, OpensTheOneNamedAndIdentifiesIt) {
    const ChoiceCase& c = GetParam();
    Bench bench(*c.bench);
    bench.Link().ChosenProgrammer = c.choice;
    ASSERT_EQ(bench.ConnectError(), "(connected)");
    EXPECT_EQ(bench.OpenProgrammer(), c.opened);
    EXPECT_EQ(bench.Link().OpenedSerial, c.serial);
    EXPECT_EQ(bench.Link().OpenedLocation, c.location);
    bench.Link().IdentifyProgrammer();
    EXPECT_EQ(bench.Link().Geometry.ProgrammerType,
              (*c.bench)[static_cast<std::size_t>(c.opened)].type);
    bench.Link().DisconnectUsb();
    EXPECT_EQ(bench.OpenProgrammer(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ChoosingAProgrammer,
    ::testing::Values(
        ChoiceCase{"FirstBySerial", &kTwoSerials, "ZRMA", 0, "ZRMA", "1-1"},
        ChoiceCase{"SecondBySerial", &kTwoSerials, "P2A", 1, "P2A", "1-2"},
        ChoiceCase{"SecondByLocation", &kTwoSerials, "1-2", 1, "P2A", "1-2"},
        ChoiceCase{"SharedSerialByLocation", &kSharedSerial, "1-4.2", 1, "ZRMA", "1-4.2"},
        ChoiceCase{"SharedSerialOtherLocation", &kSharedSerial, "1-3", 0, "ZRMA", "1-3"}),
    [](const ::testing::TestParamInfo<ChoiceCase>& param) { return param.param.name; });

struct RefusalCase {
    const char* name;
    const std::vector<Plugged>* bench;
    const char* choice;
    const char* message;
    bool choiceNeeded;  // ProgrammerChoiceNeeded rather than a plain failure
};

class RefusingToGuess : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusingToGuess, NamesTheProgrammersAndOpensNone) {
    const RefusalCase& c = GetParam();
    Bench bench(*c.bench);
    bench.Link().ChosenProgrammer = c.choice;
    try {
        bench.Link().ConnectUsb();
        FAIL() << "connected";
    } catch (const ProgrammerChoiceNeeded& e) {
        EXPECT_TRUE(c.choiceNeeded);
        EXPECT_EQ(std::string(e.what()), c.message);
    } catch (const ProgrammerError& e) {
        EXPECT_FALSE(c.choiceNeeded);
        EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_FALSE(bench.Link().Connected);
    EXPECT_EQ(bench.OpenProgrammer(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusingToGuess,
    ::testing::Values(
        RefusalCase{"SeveralNoneChosen", &kTwoSerials, "",
                    "Several programmers are connected - choose one by its serial number or USB "
                    "location:\r  ZRMA at USB 1-1\r  P2A at USB 1-2",
                    true},
        RefusalCase{"SharedSerialNoneChosen", &kSharedSerial, "",
                    "Several programmers are connected - choose one by its serial number or USB "
                    "location:\r  ZRMA at USB 1-3\r  ZRMA at USB 1-4.2",
                    true},
        RefusalCase{"SharedSerialChosen", &kSharedSerial, "ZRMA",
                    "Several programmers carry the serial number ZRMA - choose one by its USB "
                    "location:\r  ZRMA at USB 1-3\r  ZRMA at USB 1-4.2",
                    true},
        RefusalCase{"ChosenNotConnected", &kTwoSerials, "P9A",
                    "Programmer P9A is not connected\rConnected programmers:\r  ZRMA at USB "
                    "1-1\r  P2A at USB 1-2",
                    false},
        RefusalCase{"ChosenWithNoneConnected", &kNone, "P9A", "No USB devices found!", false}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

// With one programmer, or none, and no choice, the connection keeps its old rules and words.
struct OneCase {
    const char* name;
    std::vector<Plugged> bench;
    const char* message;
};

class OneProgrammerNoneChosen : public ::testing::TestWithParam<OneCase> {};

TEST_P(OneProgrammerNoneChosen, ConnectsOrFailsAsAlways) {
    const OneCase& c = GetParam();
    Bench bench(c.bench);
    EXPECT_EQ(bench.ConnectError(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Old, OneProgrammerNoneChosen,
    ::testing::Values(OneCase{"None", {}, "No USB devices found!"},
                      OneCase{"TheProgrammer", {{"ZRMA", "1-1", 3}}, "(connected)"},
                      // The old scan only ever opens "ZRMA".
                      OneCase{"AnotherSerial",
                              {{"P2A", "1-1", 3}},
                              "Error Opening USB Port - unplug and reconnect dongle"}),
    [](const ::testing::TestParamInfo<OneCase>& param) { return param.param.name; });

TEST(ConnectedProgrammers, NamingUsesTheSerialUnlessShared) {
    const std::vector<ListedProgrammer> listed{{0, "ZRMA", "Dual RS232 A", "1-3"},
                                               {2, "ZRMA", "Dual RS232 A", "1-4.2"},
                                               {4, "P2A", "Dual RS232 A", "1-5"},
                                               {6, "P2A", "Dual RS232 A", ""}};
    EXPECT_EQ(ChoiceNaming(listed, listed[0]), "1-3");
    EXPECT_EQ(ChoiceNaming(listed, listed[1]), "1-4.2");
    EXPECT_EQ(ChoiceNaming(listed, listed[2]), "1-5");
    EXPECT_EQ(ChoiceNaming(listed, listed[3]), "");  // nothing tells it apart
    const std::vector<ListedProgrammer> one{listed[2]};
    EXPECT_EQ(ChoiceNaming(one, one[0]), "P2A");
}

TEST(UsbLocation, NamedAsLinuxNamesPorts) {
    EXPECT_EQ(UsbLocationText(1, {4, 2}), "1-4.2");
    EXPECT_EQ(UsbLocationText(3, {1}), "3-1");
    EXPECT_EQ(UsbLocationText(2, {}), "2");
}

}  // namespace
}  // namespace velto::linktest
