#pragma once

#include "link/ProgrammerLink.h"
#include "ports/ProgrammerChoiceDialog.h"

namespace velto {

// The window's choice among several programmers on one PC. Before each Read: when more than
// one is connected and none is chosen, or the one chosen is no longer there, it asks which to
// use and keeps the answer in the link (ChosenProgrammer) for the rest of the session, so every
// later command reaches the same programmer. With one or none connected and nothing chosen
// it asks nothing: the link connects as it always has.
class ProgrammerPicker {
  public:
    ProgrammerPicker(ProgrammerLink& link, ProgrammerChoiceDialog& dialog)
        : link_(link), dialog_(dialog) {}

    void PickBeforeRead();

  private:
    ProgrammerLink& link_;
    ProgrammerChoiceDialog& dialog_;
};

}  // namespace velto
