#pragma once

#include <cstdint>

namespace velto {

// What a slot write was for; it picks the success message, and the window remembers the last
// one to choose the row it selects after the list is read again.
enum class UploadMode : std::int32_t { New = 0, Replace = 1, Delete = 2 };

}  // namespace velto
