#pragma once

#include <string>

namespace velto {

// "SERIAL-at-LOCATION", the part of a file name that names one programmer (its journal, its
// lock). Letters, digits, '-' and '_' stay as they are; any other byte becomes '%' and its hex
// value, so that two programmers never share a name and no name leaves its folder.
std::string ProgrammerFileName(const std::string& serial, const std::string& location);

}  // namespace velto
