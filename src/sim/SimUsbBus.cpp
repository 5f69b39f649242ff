#include "sim/SimUsbBus.h"

#include <algorithm>

namespace velto::sim {

std::string ChannelSerial(const std::string& channelASerial, char channelLetter) {
    if (!channelASerial.empty() && channelASerial.back() == 'A') {
        return channelASerial.substr(0, channelASerial.size() - 1) + channelLetter;
    }
    return channelASerial + channelLetter;
}

SimUsbBus::SimUsbBus(std::vector<Programmer> programmers) : programmers_(std::move(programmers)) {}

void SimUsbBus::ListEntries() {
    entries_.clear();
    listed_ = true;
    for (std::size_t p = 0; p < programmers_.size(); ++p) {
        std::uint32_t count = 0;
        // Each programmer's own count also picks up the faults set for it meanwhile.
        if (programmers_[p].bridge->GetDeviceCount(count) != FT_OK) {
            continue;
        }
        for (std::uint32_t local = 0; local < count; ++local) {
            entries_.push_back({p, local});
        }
    }
}

const SimUsbBus::Entry* SimUsbBus::EntryAt(std::uint32_t index) {
    if (!listed_) {
        ListEntries();
    }
    return index < entries_.size() ? &entries_[index] : nullptr;
}

std::string SimUsbBus::ListedSerial(const Entry& entry) {
    std::string own;
    programmers_[entry.programmer].bridge->GetSerialNumber(entry.local, own);
    // The programmer's bridge lists itself under the one serial a simulated programmer has;
    // on the bus it carries the serial of its own.
    if (own == kProgrammerSerial) {
        return programmers_[entry.programmer].serial;
    }
    const std::string_view family = kProgrammerSerial.substr(0, kProgrammerSerial.size() - 1);
    if (own.size() == kProgrammerSerial.size() && own.starts_with(family)) {
        return ChannelSerial(programmers_[entry.programmer].serial, own.back());
    }
    return own;
}

FtStatus SimUsbBus::GetDeviceCount(std::uint32_t& count) {
    ListEntries();
    count = static_cast<std::uint32_t>(entries_.size());
    return FT_OK;
}

FtStatus SimUsbBus::GetSerialNumber(std::uint32_t index, std::string& serial) {
    const Entry* entry = EntryAt(index);
    if (entry == nullptr) {
        return FT_DEVICE_NOT_FOUND;
    }
    serial = ListedSerial(*entry);
    return FT_OK;
}

FtStatus SimUsbBus::GetDescription(std::uint32_t index, std::string& description) {
    const Entry* entry = EntryAt(index);
    if (entry == nullptr) {
        return FT_DEVICE_NOT_FOUND;
    }
    return programmers_[entry->programmer].bridge->GetDescription(entry->local, description);
}

FtStatus SimUsbBus::GetLocation(std::uint32_t index, std::string& location) {
    const Entry* entry = EntryAt(index);
    if (entry == nullptr) {
        return FT_DEVICE_NOT_FOUND;
    }
    location = programmers_[entry->programmer].location;
    return FT_OK;
}

FtStatus SimUsbBus::OpenBySerialNumber(const std::string& serial) {
    ListEntries();
    for (std::uint32_t index = 0; index < entries_.size(); ++index) {
        if (ListedSerial(entries_[index]) == serial) {
            return OpenByIndex(index);
        }
    }
    return FT_DEVICE_NOT_FOUND;
}

FtStatus SimUsbBus::OpenByIndex(std::uint32_t index) {
    if (open_ != nullptr) {
        return FT_DEVICE_NOT_OPENED;  // one handle at a time
    }
    const Entry* entry = EntryAt(index);
    if (entry == nullptr) {
        return FT_DEVICE_NOT_FOUND;
    }
    SimBridge& bridge = *programmers_[entry->programmer].bridge;
    std::string own;
    if (bridge.GetSerialNumber(entry->local, own) != FT_OK) {
        return FT_DEVICE_NOT_FOUND;
    }
    const FtStatus status = bridge.OpenBySerialNumber(own);
    if (status == FT_OK) {
        open_ = &bridge;
    }
    return status;
}

FtStatus SimUsbBus::Close() {
    if (open_ == nullptr) {
        return FT_INVALID_HANDLE;
    }
    const FtStatus status = open_->Close();
    open_ = nullptr;
    return status;
}

FtStatus SimUsbBus::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) {
    got = 0;
    return open_ != nullptr ? open_->Read(buffer, count, got) : FT_INVALID_HANDLE;
}

FtStatus SimUsbBus::Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& put) {
    put = 0;
    return open_ != nullptr ? open_->Write(buffer, count, put) : FT_INVALID_HANDLE;
}

FtStatus SimUsbBus::GetQueueStatus(std::uint32_t& count) {
    count = 0;
    return open_ != nullptr ? open_->GetQueueStatus(count) : FT_INVALID_HANDLE;
}

FtStatus SimUsbBus::ReadEepromUserArea(std::uint8_t* buffer, std::uint32_t size,
                                       std::uint32_t& got) {
    got = 0;
    return open_ != nullptr ? open_->ReadEepromUserArea(buffer, size, got) : FT_INVALID_HANDLE;
}

FtStatus SimUsbBus::SetLatencyTimer(std::uint8_t milliseconds) {
    return open_ != nullptr ? open_->SetLatencyTimer(milliseconds) : FT_INVALID_HANDLE;
}

FtStatus SimUsbBus::SetBitMode(std::uint8_t mask, std::uint8_t mode) {
    return open_ != nullptr ? open_->SetBitMode(mask, mode) : FT_INVALID_HANDLE;
}

}  // namespace velto::sim
