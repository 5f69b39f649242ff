#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace velto::cli {

// A command's examples, as its --help ends with them.
struct CommandExamples {
    std::string_view command;  // as typed: "velto hex info"
    std::span<const std::string_view> lines;
};

// Every command's examples (each command that takes options or arguments has one entry).
std::span<const CommandExamples> AllCommandExamples();

// "Examples:" and the command's lines; nothing for a command without an entry.
void PrintExamples(std::ostream& out, std::string_view command);

}  // namespace velto::cli
