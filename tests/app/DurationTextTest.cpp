#include "app/shared/DurationText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace velto::shared {
namespace {

TEST(DurationText, MinutesAndSecondsThenHours) {
    struct Case {
        std::uint64_t ms;
        const char* text;
    };
    const Case cases[] = {{0, "0:00"},          {999, "0:00"},         {59999, "0:59"},
                          {60000, "1:00"},      {605000, "10:05"},     {3599999, "59:59"},
                          {3600000, "1:00:00"}, {36061000, "10:01:01"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDuration(c.ms), c.text) << c.ms;
    }
}

TEST(DurationText, TimeLeftScalesTheElapsedTimeByTheWorkStillToDo) {
    struct Case {
        std::int32_t position;
        std::int32_t max;
        std::uint64_t elapsedMs;
        std::optional<std::uint64_t> left;
    };
    const Case cases[] = {
        {0, 10, 500, std::nullopt},   // nothing done yet
        {-3, 10, 500, std::nullopt},  // before the start
        {3, 0, 500, std::nullopt},    // no total
        {5, 10, 1000, 1000},         {1, 4, 300, 900},
        {10, 10, 1000, 0},           {25, 10, 1000, 0},  // past the end counts as done
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeLeftMs(c.position, c.max, c.elapsedMs), c.left)
            << c.position << "/" << c.max << " after " << c.elapsedMs;
    }
}

}  // namespace
}  // namespace velto::shared
