#include "hex/MemoryImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace velto {

using image::HexText;

void MemoryImage::SetSize(std::uint32_t count) {
    status_.assign(count, image::ps_normal);
    data_.assign(count, 0xFF);
}

void MemoryImage::Clear() {
    std::fill(status_.begin(), status_.end(), image::ps_normal);
    std::fill(data_.begin(), data_.end(), 0xFF);
}

// The range messages keep the exact wording users and scripts have always seen, prefix
// included, whatever the class is called in the code.
std::uint8_t MemoryImage::GetValue(std::uint32_t address) const {
    if (address >= Size()) {
        throw image::ImageError("THexList:GetValue:" + HexText(address, 8) + " out of range");
    }
    return data_[address];
}

void MemoryImage::SetValue(std::uint32_t address, std::uint8_t value) {
    if (address >= Size()) {
        throw image::ImageError("Set Value of Address: " + HexText(address, 8) + " out of range");
    }
    data_[address] = value;
}

image::ByteStatus MemoryImage::GetStatus(std::uint32_t address) const {
    if (address >= Size()) {
        throw image::ImageError("THexList:GetStatus:" + HexText(address, 8) + " out of range");
    }
    return status_[address];
}

void MemoryImage::SetStatus(std::uint32_t address, image::ByteStatus status) {
    if (address >= Size()) {
        throw image::ImageError("Set Status of Address: " + HexText(address, 8) + " out of range");
    }
    status_[address] = status;
}

std::int64_t MemoryImage::LastUsedAddress() const {
    // A whole-unit image is mostly blank: skip its blank tail eight bytes at a time.
    std::size_t end = data_.size();
    while (end >= 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, data_.data() + end - 8, sizeof eight);
        if (eight != ~std::uint64_t{0}) {
            break;
        }
        end -= 8;
    }
    while (end > 0 && data_[end - 1] == 0xFF) {
        --end;
    }
    if (end == 0) {
        return -1;
    }
    return static_cast<std::int64_t>(end - 1) | 0x0F;
}

}  // namespace velto
