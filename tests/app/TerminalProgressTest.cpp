#include "app/cli/TerminalProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "link/Clock.h"

namespace velto::cli {
namespace {

struct ProgressCase {
    const char* name;
    bool terminal;
    std::int32_t max;
    std::size_t lines;  // line ends written for the steps 0..max-1 and the closing
    std::size_t returns;
};

class TerminalProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(TerminalProgress, DrawsInPlaceOnATerminalAndInLinesElsewhere) {
    const ProgressCase& c = GetParam();
    std::ostringstream err;
    VirtualClock clock;
    TerminalProgressView view(err, clock, c.terminal);
    view.SetCaption("Copying Programmer");
    view.SetMessage("Reading Programmer....");
    for (std::int32_t p = 0; p < c.max; ++p) {
        view.SetProgress(p, c.max);
    }
    view.Close();
    const std::string text = err.str();
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), c.lines)
        << text;
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')), c.returns)
        << text;
    // Either way the last step shows where the work ended.
    EXPECT_NE(text.find(std::to_string(c.max - 1) + "/" + std::to_string(c.max)), std::string::npos)
        << text;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, TerminalProgress,
    ::testing::Values(
        // The step's line, one bar redrawn at every percent (100 frames + the last step), one
        // line end when the bar closes.
        ProgressCase{"TerminalThousandSteps", true, 1000, 2, 101},
        // The step's line, then a line at each tenth passed: 10%..90% and the last step.
        ProgressCase{"LogThousandSteps", false, 1000, 11, 0},
        ProgressCase{"LogThreeSteps", false, 3, 3, 0}, ProgressCase{"LogOneStep", false, 1, 2, 0}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace velto::cli
