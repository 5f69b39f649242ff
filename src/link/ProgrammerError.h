#pragma once

#include <stdexcept>

namespace velto {

// The programmer cannot be used now; the message is the user's text.
class ProgrammerError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The user asked the command to stop (SIGINT, SIGTERM) while it only read: told as it is, not
// as a failure of the programmer.
class OperationStopped : public ProgrammerError {
  public:
    using ProgrammerError::ProgrammerError;
};

}  // namespace velto
