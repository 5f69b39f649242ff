#include "dataflash/SlotEntry.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace velto {

namespace {

// Inclusive byte ranges that the file name and device fields keep as they are.
struct ByteRange {
    std::uint8_t first;
    std::uint8_t last;
};
constexpr std::array<ByteRange, 5> kKeptBytes{{
    {0x2D, 0x2E},  // '-' '.'
    {0x30, 0x39},  // digits
    {0x40, 0x5D},  // '@', upper-case letters, '[' '\' ']'
    {0x5F, 0x5F},  // '_'
    {0x61, 0x7D},  // lower-case letters, '{' '|' '}'
}};

std::string ToUpper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

char FilterSlotChar(std::uint8_t byte) {
    const bool kept = std::any_of(kKeptBytes.begin(), kKeptBytes.end(), [byte](ByteRange r) {
        return byte >= r.first && byte <= r.last;
    });
    return kept ? static_cast<char>(byte) : ' ';
}

std::string TrimPadding(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string SlotNumberText(std::int32_t number) {
    std::string text = std::to_string(number);
    return text.size() < 3 ? std::string(3 - text.size(), '0') + text : text;
}

std::string FilterSlotText(const std::uint8_t* bytes, std::size_t count) {
    std::string text(count, ' ');
    std::transform(bytes, bytes + count, text.begin(), FilterSlotChar);
    return text;
}

SlotEntry::SlotEntry(std::int32_t startPage, std::int32_t nextPage, std::int32_t pageCount,
                     std::string description, std::string filename, std::string device,
                     const SlotHeaderBytes& header)
    : startPage_(startPage),
      nextPage_(nextPage),
      pageCount_(pageCount),
      description_(std::move(description)),
      filename_(std::move(filename)),
      device_(std::move(device)),
      header_(header) {}

bool SlotEntry::Matches(const std::string& text, EntryField field, bool partial,
                        bool caseSensitive) const {
    std::string candidate = field == EntryField::Filename ? filename_ : description_;
    std::string wanted = text;
    if (!caseSensitive) {
        candidate = ToUpper(std::move(candidate));
        wanted = ToUpper(std::move(wanted));
    }
    return partial ? candidate.find(wanted) != std::string::npos : candidate == wanted;
}

}  // namespace velto
