#pragma once

#include <string>
#include <string_view>

namespace velto {

// The blanks of INI text: spaces and tabs.
inline constexpr std::string_view kBlanks = " \t";

// The part of `text` without the blanks around it.
inline std::string_view StripBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The text without the blanks around it. An INI value keeps no outer blanks when read back,
// so values are trimmed before they are stored rather than refused.
inline std::string TrimBlanks(std::string_view text) {
    return std::string(StripBlanks(text));
}

}  // namespace velto
