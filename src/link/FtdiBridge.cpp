#include "link/FtdiBridge.h"

#include <libftdi1/ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <array>

namespace velto {

namespace {

// libftdi's answer for "no device matched" when opening.
constexpr int kFtdiDeviceNotFound = -3;
// A single USB transfer never waits longer than this, so the idle bound of Read holds.
constexpr int kUsbReadTimeoutMs = 250;
constexpr int kUsbWriteTimeoutMs = 2000;
// How long a read waits before it asks the chip again when nothing came.
constexpr std::uint32_t kReadPollMs = 1;

// The largest EEPROM image libftdi reads (93C66).
constexpr int kMaxEepromSize = 256;

constexpr std::uint16_t kProductFt2232 = 0x6010;
constexpr std::uint16_t kProductFt4232 = 0x6011;

// Offsets in the EEPROM image of the string descriptor pointers (offset, length in bytes).
constexpr std::array<int, 3> kStringPointerOffsets{0x0E, 0x10, 0x12};

struct FtdiContextDeleter {
    void operator()(ftdi_context* context) const { ftdi_free(context); }
};
using FtdiContextPtr = std::unique_ptr<ftdi_context, FtdiContextDeleter>;

struct DeviceListDeleter {
    void operator()(ftdi_device_list* list) const { ftdi_list_free2(list); }
};
using DeviceListPtr = std::unique_ptr<ftdi_device_list, DeviceListDeleter>;

// The hub ports from the root hub down to `device` (USB 3 allows at most 7 tiers).
std::vector<std::uint8_t> PortPath(libusb_device* device) {
    std::array<std::uint8_t, 7> ports{};
    const int depth = libusb_get_port_numbers(device, ports.data(), static_cast<int>(ports.size()));
    return depth > 0 ? std::vector<std::uint8_t>(ports.begin(), ports.begin() + depth)
                     : std::vector<std::uint8_t>{};
}

}  // namespace

struct FtdiBridge::Context {
    FtdiContextPtr ftdi;
    ~Context() {
        if (ftdi) {
            ftdi_usb_close(ftdi.get());
        }
    }
};

int FtdiChannelCount(std::uint16_t productId) {
    switch (productId) {
        case kProductFt2232:
            return 2;
        case kProductFt4232:
            return 4;
        default:
            return 1;
    }
}

FtdiBridge::ListedChannel FtdiChannelEntry(const std::string& description,
                                           const std::string& serial, int channels, int channel) {
    FtdiBridge::ListedChannel entry;
    entry.description = description;
    entry.serial = serial;
    entry.channel = channel;
    if (channels > 1) {
        const char letter = static_cast<char>('A' + channel);
        entry.description += ' ';
        entry.description += letter;
        entry.serial += letter;
    }
    return entry;
}

std::string UsbLocationText(std::uint8_t bus, const std::vector<std::uint8_t>& ports) {
    std::string text = std::to_string(bus);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        text += i == 0 ? '-' : '.';
        text += std::to_string(ports[i]);
    }
    return text;
}

FtdiBridge::FtdiBridge(Clock& clock) : clock_(clock) {}

FtdiBridge::~FtdiBridge() = default;

FtStatus FtdiBridge::Enumerate() {
    channels_.clear();
    listed_ = true;
    FtdiContextPtr context(ftdi_new());
    if (!context) {
        // No USB subsystem to talk to (libusb could not start): no devices.
        return FT_OK;
    }
    ftdi_device_list* rawList = nullptr;
    const int found = ftdi_usb_find_all(context.get(), &rawList, 0, 0);
    DeviceListPtr list(rawList);
    if (found < 0) {
        return FT_OTHER_ERROR;
    }
    for (ftdi_device_list* item = list.get(); item != nullptr; item = item->next) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(item->dev, &descriptor) != 0) {
            continue;
        }
        std::array<char, 128> description{};
        std::array<char, 128> serial{};
        const int strings =
            ftdi_usb_get_strings(context.get(), item->dev, nullptr, 0, description.data(),
                                 description.size(), serial.data(), serial.size());
        const int channels = FtdiChannelCount(descriptor.idProduct);
        for (int channel = 0; channel < channels; ++channel) {
            // A chip whose strings cannot be read (no permission) stays listed, with empty
            // description and serial number, so that the indexes after it stay in place.
            ListedChannel entry;
            if (strings >= 0) {
                entry = FtdiChannelEntry(description.data(), serial.data(), channels, channel);
            } else {
                entry.channel = channel;
                entry.readable = false;
            }
            entry.bus = libusb_get_bus_number(item->dev);
            entry.address = libusb_get_device_address(item->dev);
            entry.location = UsbLocationText(entry.bus, PortPath(item->dev));
            channels_.push_back(std::move(entry));
        }
    }
    return FT_OK;
}

FtStatus FtdiBridge::GetDeviceCount(std::uint32_t& count) {
    const FtStatus status = Enumerate();
    count = static_cast<std::uint32_t>(channels_.size());
    return status;
}

FtStatus ListedChannelString(const std::vector<FtdiBridge::ListedChannel>& channels,
                             std::uint32_t index, std::string FtdiBridge::ListedChannel::*field,
                             std::string& value) {
    if (index >= channels.size()) {
        return FT_DEVICE_NOT_FOUND;
    }
    // An unreadable chip (another FTDI device we may not open) answers empty texts: a failure
    // here would end the scan before it reaches the programmer listed after it.
    value = channels[index].readable ? channels[index].*field : std::string();
    return FT_OK;
}

FtStatus FtdiBridge::ListedString(std::uint32_t index, std::string ListedChannel::*field,
                                  std::string& value) {
    if (!listed_) {
        Enumerate();
    }
    return ListedChannelString(channels_, index, field, value);
}

FtStatus FtdiBridge::GetSerialNumber(std::uint32_t index, std::string& serial) {
    return ListedString(index, &ListedChannel::serial, serial);
}

FtStatus FtdiBridge::GetDescription(std::uint32_t index, std::string& description) {
    return ListedString(index, &ListedChannel::description, description);
}

FtStatus FtdiBridge::OpenBySerialNumber(const std::string& serial) {
    Close();
    Enumerate();
    const auto match =
        std::find_if(channels_.begin(), channels_.end(),
                     [&](const ListedChannel& c) { return c.readable && c.serial == serial; });
    if (match == channels_.end()) {
        return FT_DEVICE_NOT_FOUND;
    }
    return OpenChannel(*match);
}

FtStatus FtdiBridge::GetLocation(std::uint32_t index, std::string& location) {
    return ListedString(index, &ListedChannel::location, location);
}

FtStatus FtdiBridge::OpenByIndex(std::uint32_t index) {
    // The list as the caller read it: a fresh one could have shifted the entries.
    Close();
    if (!listed_) {
        Enumerate();
    }
    if (index >= channels_.size() || !channels_[index].readable) {
        return FT_DEVICE_NOT_FOUND;
    }
    return OpenChannel(channels_[index]);
}

FtStatus FtdiBridge::OpenChannel(const ListedChannel& channel) {
    FtdiContextPtr context(ftdi_new());
    if (!context) {
        return FT_DEVICE_NOT_FOUND;
    }
    if (ftdi_set_interface(context.get(),
                           static_cast<ftdi_interface>(INTERFACE_A + channel.channel)) < 0) {
        return FT_INVALID_PARAMETER;
    }
    const int opened = ftdi_usb_open_bus_addr(context.get(), channel.bus, channel.address);
    if (opened == kFtdiDeviceNotFound) {
        return FT_DEVICE_NOT_FOUND;
    }
    if (opened < 0) {
        return FT_DEVICE_NOT_OPENED;
    }
    context->usb_read_timeout = kUsbReadTimeoutMs;
    context->usb_write_timeout = kUsbWriteTimeoutMs;
    open_ = std::make_unique<Context>();
    open_->ftdi = std::move(context);
    return FT_OK;
}

FtStatus FtdiBridge::Close() {
    if (!open_) {
        return FT_INVALID_HANDLE;
    }
    open_.reset();
    return FT_OK;
}

FtStatus FtdiBridge::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) {
    got = 0;
    if (!open_) {
        return FT_INVALID_HANDLE;
    }
    std::uint64_t lastByte = clock_.NowMs();
    while (got < count) {
        const int n =
            ftdi_read_data(open_->ftdi.get(), buffer + got, static_cast<int>(count - got));
        if (n < 0) {
            return FT_IO_ERROR;
        }
        if (n > 0) {
            got += static_cast<std::uint32_t>(n);
            lastByte = clock_.NowMs();
            continue;
        }
        if (clock_.NowMs() - lastByte >= kReadIdleTimeoutMs) {
            return FT_OK;
        }
        clock_.Sleep(kReadPollMs);
    }
    return FT_OK;
}

FtStatus FtdiBridge::Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& put) {
    put = 0;
    if (!open_) {
        return FT_INVALID_HANDLE;
    }
    const int n = ftdi_write_data(open_->ftdi.get(), buffer, static_cast<int>(count));
    if (n < 0) {
        return FT_IO_ERROR;
    }
    put = static_cast<std::uint32_t>(n);
    return put == count ? FT_OK : FT_FAILED_TO_WRITE_DEVICE;
}

FtStatus FtdiBridge::GetQueueStatus(std::uint32_t& count) {
    count = 0;
    if (!open_) {
        return FT_INVALID_HANDLE;
    }
    count = open_->ftdi->readbuffer_remaining;
    return FT_OK;
}

FtStatus FtdiBridge::ReadEepromUserArea(std::uint8_t* buffer, std::uint32_t size,
                                        std::uint32_t& got) {
    got = 0;
    if (!open_) {
        return FT_INVALID_HANDLE;
    }
    ftdi_context* ftdi = open_->ftdi.get();
    if (ftdi_read_eeprom(ftdi) < 0) {
        return FT_EEPROM_READ_FAILED;
    }
    int eepromSize = 0;
    if (ftdi_get_eeprom_value(ftdi, CHIP_SIZE, &eepromSize) < 0 || eepromSize <= 0) {
        return FT_EEPROM_NOT_PROGRAMMED;
    }
    std::array<std::uint8_t, static_cast<std::size_t>(kMaxEepromSize)> raw{};
    if (ftdi_get_eeprom_buf(ftdi, raw.data(), kMaxEepromSize) < 0) {
        return FT_EEPROM_READ_FAILED;
    }
    eepromSize = std::min(eepromSize, static_cast<int>(raw.size()));
    // The user area starts after the last string descriptor and ends before the checksum word.
    int start = 0;
    for (const int pointer : kStringPointerOffsets) {
        const int offset = raw[static_cast<std::size_t>(pointer)] & (eepromSize - 1);
        const int length = raw[static_cast<std::size_t>(pointer) + 1];
        if (offset != 0) {
            start = std::max(start, offset + length);
        }
    }
    const int end = eepromSize - 2;
    if (start <= 0 || start >= end) {
        return FT_OK;
    }
    const auto available = static_cast<std::uint32_t>(end - start);
    got = std::min(size, available);
    std::copy_n(raw.begin() + start, got, buffer);
    return FT_OK;
}

FtStatus FtdiBridge::SetLatencyTimer(std::uint8_t milliseconds) {
    if (!open_) {
        return FT_INVALID_HANDLE;
    }
    return ftdi_set_latency_timer(open_->ftdi.get(), milliseconds) < 0 ? FT_IO_ERROR : FT_OK;
}

FtStatus FtdiBridge::SetBitMode(std::uint8_t mask, std::uint8_t mode) {
    if (!open_) {
        return FT_INVALID_HANDLE;
    }
    return ftdi_set_bitmode(open_->ftdi.get(), mask, mode) < 0 ? FT_IO_ERROR : FT_OK;
}

}  // namespace velto
