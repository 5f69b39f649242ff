#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace velto {

// The "Programmer Type" dialog's items, in programmer-type order.
inline constexpr std::array<std::string_view, 4> kProgrammerTypeItems{
    "New Programmer: RM-7 (Black Box)",
    "Old  Programmer: RM-5U (yellow box)",
    "8-way Programmer: RM-8W ",
    "Portable Programmer - RM-L4 (With LCD)",
};

// Asks which programmer to work with when none answers (demo mode). Modal; the answer is a
// programmer type 0..3 (item 0 unless the user picks another; closing keeps the selection).
class ProgrammerTypeDialog {
  public:
    virtual ~ProgrammerTypeDialog() = default;
    virtual std::uint8_t ChooseProgrammerType() = 0;
};

}  // namespace velto
