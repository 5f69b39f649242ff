#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velto::shared {

// "m:ss" (or "h:mm:ss") for a span of milliseconds.
std::string FormatDuration(std::uint64_t milliseconds);
// The time still to go when `position` of `max` took `elapsedMs`; none before the first step.
std::optional<std::uint64_t> TimeLeftMs(std::int32_t position, std::int32_t max,
                                        std::uint64_t elapsedMs);

}  // namespace velto::shared
