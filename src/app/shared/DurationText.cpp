#include "app/shared/DurationText.h"

#include <algorithm>

namespace velto::shared {

std::string FormatDuration(std::uint64_t milliseconds) {
    const std::uint64_t seconds = milliseconds / 1000;
    const std::uint64_t h = seconds / 3600;
    const std::uint64_t m = seconds / 60 % 60;
    const std::uint64_t s = seconds % 60;
    // Appends rather than operator+ on literals, which GCC 12 at -O3 flags (-Wrestrict).
    auto appendTwo = [](std::string& text, std::uint64_t v) {
        if (v < 10) {
            text.push_back('0');
        }
        text.append(std::to_string(v));
    };
    std::string text;
    if (h > 0) {
        text.append(std::to_string(h)).push_back(':');
        appendTwo(text, m);
    } else {
        text.append(std::to_string(m));
    }
    text.push_back(':');
    appendTwo(text, s);
    return text;
}

std::optional<std::uint64_t> TimeLeftMs(std::int32_t position, std::int32_t max,
                                        std::uint64_t elapsedMs) {
    const std::int64_t done = max > 0 ? std::min<std::int64_t>(std::max(position, 0), max) : 0;
    if (done <= 0) {
        return std::nullopt;
    }
    return elapsedMs * static_cast<std::uint64_t>(max - done) / static_cast<std::uint64_t>(done);
}

}  // namespace velto::shared
