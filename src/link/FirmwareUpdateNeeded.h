#pragma once

#include <stdexcept>

namespace velto {

// The programmer needs new firmware (or the user asked for it); the message is the user's
// text. Only identification raises it: the callers answer it by offering the update.
class FirmwareUpdateNeeded : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace velto
