#include <gtest/gtest.h>

#include <sstream>

#include "app/cli/TerminalPrompter.h"

namespace velto::cli {
namespace {

struct AskCase {
    const char* name;
    bool interactive;
    bool assumeYes;
    const char* input;
    MsgButtons buttons;
    MsgResult defaultButton;
    MsgResult answer;
};

class TerminalQuestions : public ::testing::TestWithParam<AskCase> {};

TEST_P(TerminalQuestions, AreAnsweredByTheTerminalByYesOrRefused) {
    const AskCase& c = GetParam();
    std::istringstream in(c.input);
    std::ostringstream err;
    TerminalPrompter prompter(in, err, c.interactive, c.assumeYes);
    EXPECT_EQ(
        prompter.Ask(MsgKind::Warning, "Title", "Line one\rLine two", c.buttons, c.defaultButton),
        c.answer);
    EXPECT_EQ(err.str().rfind("Title: Warning: Line one\nLine two\n", 0), 0u) << err.str();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalQuestions,
    ::testing::Values(
        AskCase{"YesTyped", true, false, "y\n", MsgButtons::YesNo, MsgResult::No, MsgResult::Yes},
        AskCase{"NoTyped", true, false, "No\n", MsgButtons::YesNo, MsgResult::Yes, MsgResult::No},
        AskCase{"EnterTakesDefault", true, false, "\n", MsgButtons::OkCancel, MsgResult::Ok,
                MsgResult::Ok},
        AskCase{"UnknownThenRetry", true, false, "x\nr\n", MsgButtons::AbortRetryIgnore,
                MsgResult::Abort, MsgResult::Retry},
        AskCase{"EndOfInputRefuses", true, false, "", MsgButtons::YesNo, MsgResult::Yes,
                MsgResult::No},
        AskCase{"NoTerminalNo", false, false, "y\n", MsgButtons::YesNo, MsgResult::Yes,
                MsgResult::No},
        AskCase{"NoTerminalCancel", false, false, "", MsgButtons::OkCancel, MsgResult::Ok,
                MsgResult::Cancel},
        AskCase{"NoTerminalAbort", false, false, "", MsgButtons::AbortRetryIgnore, MsgResult::Retry,
                MsgResult::Abort},
        AskCase{"YesFlagYes", false, true, "", MsgButtons::YesNo, MsgResult::No, MsgResult::Yes},
        AskCase{"YesFlagOk", false, true, "", MsgButtons::OkCancel, MsgResult::Cancel,
                MsgResult::Ok},
        AskCase{"YesFlagKeepsAbortRetryDefault", false, true, "", MsgButtons::AbortRetry,
                MsgResult::Abort, MsgResult::Abort}),
    [](const ::testing::TestParamInfo<AskCase>& param) { return param.param.name; });

// The offer of a firmware update is taken only with --update-firmware: neither --yes nor an
// answer typed on the terminal reprograms the controller.
struct FirmwareCase {
    const char* name;
    bool interactive;
    bool assumeYes;
    bool allowed;
    MsgResult answer;
};

class FirmwareQuestion : public ::testing::TestWithParam<FirmwareCase> {};

TEST_P(FirmwareQuestion, IsTakenOnlyWhenAllowed) {
    const FirmwareCase& c = GetParam();
    std::istringstream in("o\n");
    std::ostringstream err;
    TerminalPrompter prompter(in, err, c.interactive, c.assumeYes);
    prompter.SetFirmwareUpdateAllowed(c.allowed);
    EXPECT_EQ(prompter.AskFirmwareUpdate("Needs update\rFirmware:/p/FirmWare/x.upd"), c.answer);
    EXPECT_EQ(err.str().rfind("Needs update\nFirmware:/p/FirmWare/x.upd\n", 0), 0u) << err.str();
    EXPECT_EQ(err.str().find("--update-firmware") != std::string::npos, !c.allowed) << err.str();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareQuestion,
    ::testing::Values(FirmwareCase{"YesFlag", false, true, false, MsgResult::Cancel},
                      FirmwareCase{"OkTyped", true, false, false, MsgResult::Cancel},
                      FirmwareCase{"NoTerminal", false, false, false, MsgResult::Cancel},
                      FirmwareCase{"UpdateFlag", false, false, true, MsgResult::Ok},
                      FirmwareCase{"UpdateFlagWithYes", true, true, true, MsgResult::Ok}),
    [](const ::testing::TestParamInfo<FirmwareCase>& param) { return param.param.name; });

TEST(TerminalPrompter, MessagesGoToStandardErrorWithLineBreaks) {
    std::istringstream in;
    std::ostringstream err;
    TerminalPrompter prompter(in, err, false, false);
    prompter.Inform("Cannot find settings files in\r/x/\rMore");
    EXPECT_EQ(err.str(), "Cannot find settings files in\n/x/\nMore\n");
    EXPECT_EQ(prompter.OpenFile("Open", "PRG|*.prg", "/tmp"), std::nullopt);
}

// A failure reads as every other failure of the tool; a warning keeps its box's title.
TEST(TerminalPrompter, FailuresTakeTheToolsFormAndKindsAreNotRepeated) {
    std::istringstream in;
    std::ostringstream err;
    TerminalPrompter prompter(in, err, false, false);
    prompter.Ask(MsgKind::Error, "Error", "Error in a.hex: Not a recognised hex format",
                 MsgButtons::Ok, MsgResult::Ok);
    prompter.Ask(MsgKind::Warning, "File Size Warning", "Too big", MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(err.str(),
              "velto: Error in a.hex: Not a recognised hex format\n"
              "File Size Warning: Warning: Too big\n");
}

TEST(TerminalPrompter, FileNamesAreAskedForOnATerminal) {
    std::istringstream in("/tmp/unit.prg\n");
    std::ostringstream err;
    TerminalPrompter prompter(in, err, true, false);
    EXPECT_EQ(prompter.SaveFile("Save unit", "PRG|*.prg", "prg", ""), "/tmp/unit.prg");
}

}  // namespace
}  // namespace velto::cli
