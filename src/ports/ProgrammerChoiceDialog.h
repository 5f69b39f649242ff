#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velto {

// One connected programmer as the choice lists it.
struct ProgrammerChoiceRow {
    std::string Serial;
    std::string Description;
    std::string Location;  // "1-4.2"; empty when unknown
};

// Asks which of several connected programmers to use. Modal; the row chosen, or none when the
// user cancelled.
class ProgrammerChoiceDialog {
  public:
    virtual ~ProgrammerChoiceDialog() = default;
    virtual std::optional<std::size_t> ChooseProgrammer(
        const std::vector<ProgrammerChoiceRow>& rows) = 0;
};

}  // namespace velto
