#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "slot/ProgramCheck.h"

namespace velto {

// The summary of a check, a line each: the file and the device, program memory and data
// EEPROM used of the device's sizes, the configuration and ID locations the file gives
// ("--" for one it leaves blank), and the checksum.
std::vector<std::string> SummaryLines(const ProgramCheck& check);

// A line per finding ("Refused: ...", "Warning: ..."), or one line saying nothing was found.
std::vector<std::string> FindingLines(const ProgramCheck& check);

// "0x1A2B".
std::string ChecksumText(std::uint16_t checksum);

// What the window shows before a slot is built, its lines joined by "\r": the findings that
// refuse the slot and then the summary; or the summary, the findings and the question.
std::string CheckReviewText(const ProgramCheck& check);

// The title of the check's boxes.
inline constexpr const char* kProgramCheckTitle = "Program Check";

}  // namespace velto
