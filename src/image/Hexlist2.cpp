#include "image/Hexlist2.h"

#include <algorithm>

namespace velto {

using ISPDefs::EISPException;
using ISPDefs::HexText;

void THexList::SetSize(std::uint32_t count) {
    status_.assign(count, ISPDefs::ps_normal);
    data_.assign(count, 0xFF);
}

void THexList::Clear() {
    std::fill(status_.begin(), status_.end(), ISPDefs::ps_normal);
    std::fill(data_.begin(), data_.end(), 0xFF);
}

std::uint8_t THexList::GetValue(std::uint32_t address) const {
    if (address >= Size()) {
        throw EISPException("THexList:GetValue:" + HexText(address, 8) + " out of range");
    }
    return data_[address];
}

void THexList::SetValue(std::uint32_t address, std::uint8_t value) {
    if (address >= Size()) {
        throw EISPException("Set Value of Address: " + HexText(address, 8) + " out of range");
    }
    data_[address] = value;
}

ISPDefs::TProgStatus THexList::GetStatus(std::uint32_t address) const {
    if (address >= Size()) {
        throw EISPException("THexList:GetStatus:" + HexText(address, 8) + " out of range");
    }
    return status_[address];
}

void THexList::SetStatus(std::uint32_t address, ISPDefs::TProgStatus status) {
    if (address >= Size()) {
        throw EISPException("Set Status of Address: " + HexText(address, 8) + " out of range");
    }
    status_[address] = status;
}

std::int64_t THexList::LastUsedAddress() const {
    auto it = std::find_if(data_.rbegin(), data_.rend(), [](std::uint8_t b) { return b != 0xFF; });
    if (it == data_.rend()) {
        return -1;
    }
    const auto address = static_cast<std::int64_t>(data_.rend() - it - 1);
    return address | 0x0F;
}

}  // namespace velto
