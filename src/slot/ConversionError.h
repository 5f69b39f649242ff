#pragma once

#include <stdexcept>

namespace velto {

// The user's HEX file cannot be converted: it cannot be read, it is empty, it is in no hex
// format, or a record the slot header is taken from is damaged. The message names the file.
class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace velto
