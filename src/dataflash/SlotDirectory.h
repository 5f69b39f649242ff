#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataflash/SlotEntry.h"

namespace velto {

// The in-memory directory: an ordered list that owns its entries.
class SlotDirectory {
  public:
    SlotDirectory() = default;
    SlotDirectory(const SlotDirectory&) = delete;
    SlotDirectory& operator=(const SlotDirectory&) = delete;

    std::int32_t Add(std::unique_ptr<SlotEntry> entry);
    void Insert(std::int32_t index, std::unique_ptr<SlotEntry> entry);
    void Delete(std::int32_t index);
    void Clear();
    // Throws std::out_of_range for an index outside the list.
    SlotEntry& Get(std::int32_t index);
    const SlotEntry& Get(std::int32_t index) const;

    std::int32_t EntryCount() const { return static_cast<std::int32_t>(entries_.size()); }
    std::int32_t SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(std::int32_t index) { selectedIndex_ = index; }

    // Index of the first entry from `startIndex` on (backwards unless `forward`) that matches,
    // or -1. Field 1 searches the file name (a folder in `text` is ignored), 2 the description,
    // 3 the file name and then the description.
    std::int32_t Find(const std::string& text, EntryField field, std::int32_t startIndex,
                      bool partial, bool caseSensitive, bool forward) const;

  private:
    std::size_t CheckedIndex(std::int32_t index) const;

    std::vector<std::unique_ptr<SlotEntry>> entries_;
    std::int32_t selectedIndex_ = 0;
};

// Results of `ParseSlotHeader`.
inline constexpr int kHeaderAccepted = 1;
inline constexpr int kDirectoryEnd = -2;

// Reads one header of the chain that was found at `pageRead`. `nextPage` becomes the page the
// header names, valid or not. A valid header (mark 0x00, and fewer than `maxSlots` entries in
// the list) is appended to `list` and gives kHeaderAccepted; anything else ends the directory.
int ParseSlotHeader(const std::uint8_t* header, std::int32_t pageRead, std::int32_t maxSlots,
                    SlotDirectory& list, std::int32_t& nextPage);

}  // namespace velto
