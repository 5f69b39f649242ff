#include "hex/MemoryImage.h"

#include <algorithm>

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
    auto it = std::find_if(data_.rbegin(), data_.rend(), [](std::uint8_t b) { return b != 0xFF; });
    if (it == data_.rend()) {
        return -1;
    }
    const auto address = static_cast<std::int64_t>(data_.rend() - it - 1);
    return address | 0x0F;
}

}  // namespace velto
