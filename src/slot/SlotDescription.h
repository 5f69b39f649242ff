#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dataflash/SlotEntry.h"
#include "slot/PicFamily.h"

namespace velto {

// A text for a fixed-width header field: at most `bytes` bytes, cut before a character that
// would not fit whole, so a UTF-8 letter is never split into a stray lead byte.
std::string FitSlotText(std::string_view text, std::size_t bytes);

// The text a description box shows until the user types one; it is never a slot's description.
inline constexpr const char* kDescriptionPrompt = "*Enter Program Description *";

// The family a stored slot was built for, as its option bytes tell it.
PicFamily FamilyOfSlot(const SlotHeaderBytes& header);

// A slot header field by field, as (field, value) pairs in header order, for people to read:
// pages, description, lengths, device ID, every option bit by name, configuration bytes,
// user ID, count limit, EEPROM start, file and device names. `programmerType` decides whether
// the EEPROM start is in bytes (types 0, 1) or pages (types 2, 3).
std::vector<std::pair<std::string, std::string>> DescribeSlotHeader(const SlotHeaderBytes& header,
                                                                    int programmerType);

}  // namespace velto
