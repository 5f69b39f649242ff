#pragma once

#include <string>
#include <string_view>

namespace velto {

// The text without the blanks (spaces and tabs) around it. An INI value keeps no outer
// blanks when read back, so values are trimmed before they are stored rather than refused.
inline std::string TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace velto
