#include "window/SlotOptionsJson.h"

#include <array>

namespace velto {

namespace {

constexpr std::array<const char*, 3> kProgramChoiceKeys{"all", "data", "code"};

}  // namespace

std::string ProgramChoiceKey(std::int32_t choice) {
    return kProgramChoiceKeys.at(static_cast<std::size_t>(choice));
}

}  // namespace velto
