#include "dataflash/SlotDirectory.h"

#include <algorithm>
#include <stdexcept>

namespace velto {

namespace {

std::string WithoutFolder(const std::string& text) {
    const auto slash = text.find_last_of("\\/");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::int32_t Word(const std::uint8_t* bytes, std::size_t at) {
    return bytes[at] + 256 * bytes[at + 1];
}

}  // namespace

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
