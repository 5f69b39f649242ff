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

std::string WithoutFolder(const std::string& text) {
    const auto slash = text.find_last_of("\\/");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::int32_t Word(const std::uint8_t* bytes, std::size_t at) {
    return bytes[at] + 256 * bytes[at + 1];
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

std::int32_t SlotDirectory::Add(std::unique_ptr<SlotEntry> entry) {
    entries_.push_back(std::move(entry));
    return EntryCount() - 1;
}

void SlotDirectory::Insert(std::int32_t index, std::unique_ptr<SlotEntry> entry) {
    if (index < 0 || index > EntryCount()) {
        throw std::out_of_range("program entry index " + std::to_string(index));
    }
    entries_.insert(entries_.begin() + index, std::move(entry));
}

void SlotDirectory::Delete(std::int32_t index) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(CheckedIndex(index)));
}

void SlotDirectory::Clear() {
    entries_.clear();
}

SlotEntry& SlotDirectory::Get(std::int32_t index) {
    return *entries_.at(CheckedIndex(index));
}

const SlotEntry& SlotDirectory::Get(std::int32_t index) const {
    return *entries_.at(CheckedIndex(index));
}

std::size_t SlotDirectory::CheckedIndex(std::int32_t index) const {
    if (index < 0 || index >= EntryCount()) {
        throw std::out_of_range("program entry index " + std::to_string(index));
    }
    return static_cast<std::size_t>(index);
}

std::int32_t SlotDirectory::Find(const std::string& text, EntryField field, std::int32_t startIndex,
                                 bool partial, bool caseSensitive, bool forward) const {
    const std::string name = field == EntryField::Filename ? WithoutFolder(text) : text;
    for (std::int32_t i = startIndex; i >= 0 && i < EntryCount(); i += forward ? 1 : -1) {
        const SlotEntry& entry = Get(i);
        bool found = false;
        switch (field) {
            case EntryField::FilenameThenDescription:
                found = entry.Matches(name, EntryField::Filename, partial, caseSensitive) ||
                        entry.Matches(name, EntryField::Description, partial, caseSensitive);
                break;
            case EntryField::Filename:
                found = entry.Matches(name, EntryField::Filename, partial, caseSensitive);
                break;
            case EntryField::Description:
                found = entry.Matches(name, EntryField::Description, partial, caseSensitive);
                break;
            default:
                break;
        }
        if (found) {
            return i;
        }
    }
    return -1;
}

int ParseSlotHeader(const std::uint8_t* header, std::int32_t pageRead, std::int32_t maxSlots,
                    SlotDirectory& list, std::int32_t& nextPage) {
    namespace L = SlotHeaderLayout;
    nextPage = Word(header, L::NextPage);
    const std::int32_t pageCount = Word(header, L::PageCount);
    if (header[L::Mark] != 0x00 || list.EntryCount() >= maxSlots) {
        return kDirectoryEnd;
    }
    std::string description(reinterpret_cast<const char*>(header + L::Description),
                            L::DescriptionLength);
    SlotHeaderBytes copy{};
    std::copy(header, header + kSlotHeaderSize, copy.begin());
    list.Add(std::make_unique<SlotEntry>(pageRead, nextPage, pageCount, std::move(description),
                                         FilterSlotText(header + L::Filename, L::FilenameLength),
                                         FilterSlotText(header + L::Device, L::DeviceLength),
                                         copy));
    return kHeaderAccepted;
}

}  // namespace velto
