#include "usb/UsbBusDouble.h"

namespace velto::testing {

namespace {

// The bus the library stand-in answers from; see UsbBusDouble.
UsbBusDouble* installed = nullptr;

}  // namespace

UsbBusDouble::UsbBusDouble() : previous_(installed) {
    installed = this;
}

UsbBusDouble::~UsbBusDouble() {
    installed = previous_;
}

UsbBusDouble* UsbBusDouble::Installed() {
    return installed;
}

UsbChip& UsbBusDouble::Plug(UsbChip chip) {
    // Address 1 is the root hub; the chips sit on its ports 1, 2... in the order plugged.
    chip.address = static_cast<std::uint8_t>(chips_.size() + 2);
    if (chip.ports.empty()) {
        chip.ports = {static_cast<std::uint8_t>(chips_.size() + 1)};
    }
    chips_.push_back(std::move(chip));
    return chips_.back();
}

UsbChip& UsbBusDouble::PlugProgrammer(sim::Ft2232Chip& far) {
    UsbChip chip;
    chip.identity = far.Identity();
    chip.far = &far;
    return Plug(std::move(chip));
}

UsbChip& UsbBusDouble::PlugForeign(std::uint16_t productId, const std::string& product,
                                   const std::string& serial) {
    UsbChip chip;
    chip.identity.productId = productId;
    chip.identity.product = product;
    chip.identity.serial = serial;
    return Plug(std::move(chip));
}

}  // namespace velto::testing
