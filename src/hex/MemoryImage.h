#pragma once

#include <cstdint>
#include <vector>

#include "hex/HexText.h"

namespace velto {

// Dense memory image: addresses 0..Size()-1, each with a data byte (blank = 0xFF) and a status.
class MemoryImage {
  public:
    MemoryImage() = default;
    explicit MemoryImage(std::uint32_t size) { SetSize(size); }

    std::uint32_t Size() const { return static_cast<std::uint32_t>(data_.size()); }
    // Resizes and clears: previous contents are lost.
    void SetSize(std::uint32_t count);
    void Clear();

    std::uint8_t GetValue(std::uint32_t address) const;
    void SetValue(std::uint32_t address, std::uint8_t value);
    image::ByteStatus GetStatus(std::uint32_t address) const;
    void SetStatus(std::uint32_t address, image::ByteStatus status);

    // End of the 16-byte line holding the highest non-blank byte, or -1 for a blank image.
    std::int64_t LastUsedAddress() const;

    // Direct access for page transfers; the caller stays within Size().
    std::uint8_t* DataPointer(std::uint32_t offset) { return data_.data() + offset; }
    const std::uint8_t* DataPointer(std::uint32_t offset) const { return data_.data() + offset; }

  private:
    std::vector<image::ByteStatus> status_;
    std::vector<std::uint8_t> data_;
};

}  // namespace velto
