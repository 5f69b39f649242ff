#include "sim/FtdiEepromImage.h"

#include <algorithm>
#include <stdexcept>

namespace velto::sim {

namespace {

constexpr std::uint16_t kVendorFtdi = 0x0403;
// Where the string descriptors start. A 93C46 image marks its pointers with bit 7 (the host
// masks it off with the image size); a 93C56 one keeps its strings in the upper half.
constexpr std::size_t kStringsC46 = 0x18;
constexpr std::size_t kStringsC56 = 0x9A;
constexpr std::size_t kStringDescriptorType = 0x03;

void PutWord(std::vector<std::uint8_t>& image, std::size_t at, std::uint16_t value) {
    image[at] = static_cast<std::uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A USB string descriptor: its length, type 3, the text as UTF-16LE.
std::vector<std::uint8_t> StringDescriptor(const std::string& text) {
    std::vector<std::uint8_t> descriptor{static_cast<std::uint8_t>(2 + 2 * text.size()),
                                         kStringDescriptorType};
    for (const char c : text) {
        descriptor.push_back(static_cast<std::uint8_t>(c));
        descriptor.push_back(0x00);
    }
    return descriptor;
}

// The FTDI EEPROM checksum over every word but the last.
std::uint16_t Checksum(const std::vector<std::uint8_t>& image) {
    std::uint16_t sum = 0xAAAA;
    for (std::size_t at = 0; at + 2 < image.size(); at += 2) {
        sum = static_cast<std::uint16_t>(sum ^ (image[at] | image[at + 1] << 8));
        sum = static_cast<std::uint16_t>(sum << 1 | sum >> 15);
    }
    return sum;
}

std::size_t StringsOffset(const ChipIdentity& identity) {
    return identity.eeprom == EepromKind::C46 ? kStringsC46 : kStringsC56;
}

}  // namespace

std::size_t FtdiUserAreaOffset(const ChipIdentity& identity) {
    return StringsOffset(identity) + 6 +
           2 * (identity.manufacturer.size() + identity.product.size() + identity.serial.size());
}

std::vector<std::uint8_t> FtdiEepromImage(const ChipIdentity& identity,
                                          const std::vector<std::uint8_t>& userArea) {
    const auto size = static_cast<std::size_t>(identity.eeprom);
    std::vector<std::uint8_t> image(size, 0x00);
    image[0x00] = 0x01;
    PutWord(image, 0x02, kVendorFtdi);
    PutWord(image, 0x04, identity.productId);
    PutWord(image, 0x06, 0x0500);
    image[0x08] = 0x80;  // bus powered
    image[0x09] = 0x2D;  // 90 mA
    PutWord(image, 0x0C, 0x0200);

    const bool small = identity.eeprom == EepromKind::C46;
    std::size_t at = StringsOffset(identity);
    const std::string* strings[] = {&identity.manufacturer, &identity.product, &identity.serial};
    std::size_t pointer = 0x0E;
    for (const std::string* text : strings) {
        const std::vector<std::uint8_t> descriptor = StringDescriptor(*text);
        if (at + descriptor.size() > size - 2) {
            throw std::invalid_argument("The chip's strings do not fit its EEPROM");
        }
        image[pointer] = static_cast<std::uint8_t>(small ? (at | 0x80) : at);
        image[pointer + 1] = static_cast<std::uint8_t>(descriptor.size());
        std::copy(descriptor.begin(), descriptor.end(), image.begin() + static_cast<long>(at));
        at += descriptor.size();
        pointer += 2;
    }
    const std::size_t room = size - 2 - at;
    std::copy_n(userArea.begin(), std::min(room, userArea.size()),
                image.begin() + static_cast<long>(at));
    PutWord(image, size - 2, Checksum(image));
    return image;
}

}  // namespace velto::sim
