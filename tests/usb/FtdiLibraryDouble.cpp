// The functions of libftdi1 (and the few of libusb) that FtdiBridge calls, answered from the
// simulated USB bus (UsbBusDouble) instead of real hardware. Linked into the test programs in
// place of the library; return values follow the library's documentation.
#include <libftdi1/ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "usb/UsbBusDouble.h"

using velto::testing::UsbBusDouble;
using velto::testing::UsbChip;

// The library's types that its header leaves open are the stand-in's own.
struct libusb_device {
    UsbChip* chip;
};

struct libusb_device_handle {
    UsbChip* chip;
    int channel;
    std::size_t opening;           // index in the bus's openings
    std::uint32_t emptyPolls = 0;  // reads that found nothing since bytes last came
    // Only channel A of a programmer's chip reaches the simulated far end.
    velto::sim::Ft2232Chip* Far() const { return channel == 0 ? chip->far : nullptr; }
};

struct ftdi_eeprom {
    std::vector<std::uint8_t> image;                     // as last read
    std::vector<std::unique_ptr<libusb_device>> listed;  // the devices of the last scan
};

namespace {

// libftdi's error codes as its functions document them.
constexpr int kNoDevice = -666;
constexpr int kUsbError = -1;
constexpr int kDeviceNotFound = -3;
constexpr int kCannotOpen = -4;
constexpr int kCannotClaim = -5;
constexpr int kMaxEepromSize = 256;

UsbBusDouble* Bus() {
    return UsbBusDouble::Installed();
}

int ChannelCount(std::uint16_t productId) {
    switch (productId) {
        case 0x6010:
            return 2;
        case 0x6011:
            return 4;
        default:
            return 1;
    }
}

bool Present(const UsbChip& chip) {
    return chip.far == nullptr || !chip.far->Unplugged();
}

void CopyText(const std::string& text, char* out, int length) {
    if (out == nullptr || length <= 0) {
        return;
    }
    const auto n = std::min(text.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

UsbBusDouble::Opening* OpeningOf(ftdi_context* ftdi) {
    return &Bus()->openings[ftdi->usb_dev->opening];
}

}  // namespace

ftdi_context* ftdi_new(void) {
    if (UsbBusDouble* bus = Bus()) {
        std::uint32_t& left = bus->Faults().contextsLeft;
        if (left == 0) {
            return nullptr;
        }
        if (left != velto::testing::kAlways) {
            --left;
        }
    }
    auto* ftdi = new ftdi_context{};
    ftdi->usb_read_timeout = 5000;
    ftdi->usb_write_timeout = 5000;
    ftdi->readbuffer_chunksize = 4096;
    ftdi->writebuffer_chunksize = 4096;
    ftdi->max_packet_size = 64;
    ftdi->interface = 0;
    ftdi->index = INTERFACE_A;
    ftdi->eeprom = new ftdi_eeprom();
    return ftdi;
}

void ftdi_free(ftdi_context* ftdi) {
    if (ftdi == nullptr) {
        return;
    }
    ftdi_usb_close(ftdi);
    delete ftdi->eeprom;
    delete ftdi;
}

int ftdi_usb_find_all(ftdi_context* ftdi, ftdi_device_list** devlist, int, int) {
    *devlist = nullptr;
    UsbBusDouble* bus = Bus();
    if (bus == nullptr) {
        return 0;
    }
    if (bus->Faults().findAllFails) {
        return -5;  // libusb_get_device_list() failed
    }
    ftdi_device_list** tail = devlist;
    int count = 0;
    for (UsbChip& chip : bus->Chips()) {
        if (chip.far != nullptr) {
            chip.far->Enumerated();
        }
        if (!Present(chip)) {
            continue;
        }
        ftdi->eeprom->listed.push_back(std::make_unique<libusb_device>(libusb_device{&chip}));
        *tail = new ftdi_device_list{nullptr, ftdi->eeprom->listed.back().get()};
        tail = &(*tail)->next;
        ++count;
    }
    return count;
}

void ftdi_list_free2(ftdi_device_list* devlist) {
    while (devlist != nullptr) {
        ftdi_device_list* next = devlist->next;
        delete devlist;
        devlist = next;
    }
}

int LIBUSB_CALL libusb_get_device_descriptor(libusb_device* dev,
                                             libusb_device_descriptor* descriptor) {
    if (Bus()->Faults().descriptorFails) {
        return LIBUSB_ERROR_IO;
    }
    *descriptor = {};
    descriptor->idVendor = 0x0403;
    descriptor->idProduct = dev->chip->identity.productId;
    return 0;
}

uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device* dev) {
    return dev->chip->bus;
}

uint8_t LIBUSB_CALL libusb_get_device_address(libusb_device* dev) {
    return dev->chip->address;
}

int LIBUSB_CALL libusb_get_port_numbers(libusb_device* dev, uint8_t* port_numbers,
                                        int port_numbers_len) {
    const std::vector<std::uint8_t>& ports = dev->chip->ports;
    if (static_cast<int>(ports.size()) > port_numbers_len) {
        return LIBUSB_ERROR_OVERFLOW;
    }
    std::copy(ports.begin(), ports.end(), port_numbers);
    return static_cast<int>(ports.size());
}

int ftdi_usb_get_strings(ftdi_context*, libusb_device* dev, char* manufacturer, int mnf_len,
                         char* description, int desc_len, char* serial, int serial_len) {
    if (!dev->chip->readable) {
        return -4;  // libusb_open() failed
    }
    CopyText(dev->chip->identity.manufacturer, manufacturer, mnf_len);
    CopyText(dev->chip->identity.product, description, desc_len);
    CopyText(dev->chip->identity.serial, serial, serial_len);
    return 0;
}

int ftdi_set_interface(ftdi_context* ftdi, ftdi_interface interface) {
    if (Bus() != nullptr && Bus()->Faults().setInterfaceFails) {
        return -3;  // unknown interface
    }
    if (ftdi->usb_dev != nullptr) {
        return -3;  // not on an open device
    }
    const int channel = interface == INTERFACE_ANY ? 0 : static_cast<int>(interface) - 1;
    if (channel < 0 || channel > 3) {
        return -3;
    }
    ftdi->interface = channel;
    ftdi->index = channel + 1;
    return 0;
}

int ftdi_usb_open_bus_addr(ftdi_context* ftdi, uint8_t bus_number, uint8_t address) {
    UsbBusDouble* bus = Bus();
    if (bus == nullptr) {
        return kDeviceNotFound;
    }
    for (UsbChip& chip : bus->Chips()) {
        if (chip.bus != bus_number || chip.address != address || !Present(chip) ||
            chip.vanishesBeforeOpen) {
            continue;
        }
        if (!chip.readable) {
            return kCannotOpen;
        }
        if (ftdi->interface >= ChannelCount(chip.identity.productId)) {
            return kCannotClaim;
        }
        auto* handle = new libusb_device_handle{&chip, ftdi->interface, bus->openings.size()};
        if (velto::sim::Ft2232Chip* far = handle->Far()) {
            if (far->IsOpen()) {
                delete handle;
                return kCannotClaim;  // another program holds the channel
            }
            far->Open(0);
        }
        bus->openings.push_back({address, ftdi->interface, 0, 0});
        ++bus->openHandles;
        ftdi->usb_dev = handle;
        return 0;
    }
    return kDeviceNotFound;
}

int ftdi_usb_close(ftdi_context* ftdi) {
    if (ftdi->usb_dev == nullptr) {
        return 0;
    }
    if (velto::sim::Ft2232Chip* far = ftdi->usb_dev->Far()) {
        far->Close();
    }
    if (UsbBusDouble* bus = Bus()) {
        --bus->openHandles;
    }
    delete ftdi->usb_dev;
    ftdi->usb_dev = nullptr;
    return 0;
}

int ftdi_read_data(ftdi_context* ftdi, unsigned char* buf, int size) {
    if (ftdi->usb_dev == nullptr) {
        return kNoDevice;
    }
    UsbBusDouble& bus = *Bus();
    OpeningOf(ftdi)->readTimeoutMs = ftdi->usb_read_timeout;
    velto::sim::Ft2232Chip* far = ftdi->usb_dev->Far();
    if (far != nullptr && far->Unplugged()) {
        return kUsbError;
    }
    if (bus.readsDone >= bus.Faults().readsBeforeError) {
        return kUsbError;
    }
    ++bus.readsDone;
    if (far == nullptr || bus.Faults().bytesLost) {
        return 0;
    }
    // Every read first meets the empty polls the fault asks for, then the bytes in pieces.
    libusb_device_handle& handle = *ftdi->usb_dev;
    if (handle.emptyPolls < bus.Faults().emptyReadsFirst) {
        ++handle.emptyPolls;
        return 0;
    }
    handle.emptyPolls = 0;
    const auto wanted = std::min(static_cast<std::uint32_t>(size), bus.Faults().readPiece);
    const std::uint32_t got = far->Read(buf, wanted);
    ftdi->readbuffer_remaining = far->QueuedBytes();
    return static_cast<int>(got);
}

int ftdi_write_data(ftdi_context* ftdi, const unsigned char* buf, int size) {
    if (ftdi->usb_dev == nullptr) {
        return kNoDevice;
    }
    UsbBusDouble& bus = *Bus();
    OpeningOf(ftdi)->writeTimeoutMs = ftdi->usb_write_timeout;
    velto::sim::Ft2232Chip* far = ftdi->usb_dev->Far();
    const int toSend = size - static_cast<int>(std::min<std::uint32_t>(
                                  bus.Faults().writeShortBy, static_cast<std::uint32_t>(size)));
    // The library sends in chunks of its write chunk size; a pulled cable fails the transfer.
    int offset = 0;
    while (offset < toSend) {
        const int chunk = std::min(toSend - offset, static_cast<int>(ftdi->writebuffer_chunksize));
        bus.writeTransfers.push_back(static_cast<std::uint32_t>(chunk));
        if (far != nullptr) {
            const std::uint32_t taken = far->Write(buf + offset, static_cast<std::uint32_t>(chunk));
            if (taken < static_cast<std::uint32_t>(chunk)) {
                return kUsbError;
            }
        }
        offset += chunk;
    }
    return offset;
}

int ftdi_read_eeprom(ftdi_context* ftdi) {
    if (ftdi->usb_dev == nullptr) {
        return -2;
    }
    velto::sim::Ft2232Chip* far = ftdi->usb_dev->Far();
    if (Bus()->Faults().eepromReadFails || (far != nullptr && far->Unplugged())) {
        return -1;  // reading the EEPROM failed
    }
    const UsbChip& chip = *ftdi->usb_dev->chip;
    ftdi->eeprom->image = chip.far != nullptr ? chip.far->EepromImage()
                                              : velto::sim::FtdiEepromImage(chip.identity, {});
    return 0;
}

int ftdi_get_eeprom_value(ftdi_context* ftdi, ftdi_eeprom_value value_name, int* value) {
    if (value_name != CHIP_SIZE) {
        return -1;  // a value the stand-in does not know
    }
    *value = Bus()->Faults().eepromBlank ? -1 : static_cast<int>(ftdi->eeprom->image.size());
    return 0;
}

int ftdi_get_eeprom_buf(ftdi_context* ftdi, unsigned char* buf, int size) {
    const std::vector<std::uint8_t>& image = ftdi->eeprom->image;
    if (image.empty() || Bus()->Faults().eepromImageMissing) {
        return -1;
    }
    // A small EEPROM answers every address: past its end the addresses wrap round.
    for (int i = 0; i < std::min(size, kMaxEepromSize); ++i) {
        buf[i] = image[static_cast<std::size_t>(i) % image.size()];
    }
    return 0;
}

int ftdi_set_latency_timer(ftdi_context* ftdi, unsigned char latency) {
    if (latency < 1) {
        return -1;  // latency out of range
    }
    if (ftdi->usb_dev == nullptr) {
        return -3;
    }
    velto::sim::Ft2232Chip* far = ftdi->usb_dev->Far();
    if (Bus()->Faults().latencyFails || (far != nullptr && far->Unplugged())) {
        return -2;  // unable to set the latency timer
    }
    if (far != nullptr) {
        far->SetLatencyTimer(latency);
    }
    return 0;
}

int ftdi_set_bitmode(ftdi_context* ftdi, unsigned char bitmask, unsigned char mode) {
    if (ftdi->usb_dev == nullptr) {
        return -2;
    }
    velto::sim::Ft2232Chip* far = ftdi->usb_dev->Far();
    if (Bus()->Faults().bitModeFails || (far != nullptr && far->Unplugged())) {
        return -1;  // cannot enable the bit mode
    }
    if (far != nullptr) {
        far->SetBitMode(bitmask, mode);
    }
    ftdi->bitbang_mode = mode;
    ftdi->bitbang_enabled = 1;
    return 0;
}
