#pragma once

#include <string>

namespace velto {

// The system clipboard's text, as the grid's copy commands use it.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual void SetText(const std::string& text) = 0;
};

}  // namespace velto
