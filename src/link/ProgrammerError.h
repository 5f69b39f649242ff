#pragma once

#include <stdexcept>

namespace velto {

// The programmer cannot be used now; the message is the user's text.
class ProgrammerError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace velto
