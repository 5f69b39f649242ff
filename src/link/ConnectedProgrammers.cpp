#include "link/ConnectedProgrammers.h"

#include <algorithm>
#include <iterator>

namespace velto {

namespace {

// The scan never looks past this index, however many devices the bridge counts.
constexpr std::uint32_t kLastScannedIndex = 126;

std::string ProgrammerLine(const ListedProgrammer& programmer) {
    return programmer.Serial + " at USB " +
           (programmer.Location.empty() ? std::string("(location unknown)") : programmer.Location);
}

}  // namespace

std::vector<ListedProgrammer> ListProgrammers(UsbTransport& usb) {
    std::vector<ListedProgrammer> listed;
    const std::uint32_t count = std::min(usb.UsbDeviceCount, kLastScannedIndex + 1);
    for (std::uint32_t index = 0; index < count; ++index) {
        if (usb.ReadDescription(index) != FT_OK) {
            throw ProgrammerError("Error Opening USB Port - unplug and reconnect dongle");
        }
        if (usb.UsbDeviceString != kProgrammerChannelDescription) {
            continue;
        }
        ListedProgrammer programmer;
        programmer.Index = index;
        programmer.Description = usb.UsbDeviceString;
        if (usb.ReadSerial(index) != FT_OK || usb.UsbDeviceString.empty()) {
            continue;
        }
        programmer.Serial = usb.UsbDeviceString;
        if (usb.ReadLocation(index) == FT_OK) {
            programmer.Location = usb.UsbDeviceString;
        }
        listed.push_back(std::move(programmer));
    }
    return listed;
}

const ListedProgrammer& FindChosenProgrammer(std::span<const ListedProgrammer> listed,
                                             std::string_view choice) {
    std::vector<ListedProgrammer> sharing;
    std::copy_if(listed.begin(), listed.end(), std::back_inserter(sharing),
                 [&](const ListedProgrammer& p) { return p.Serial == choice; });
    if (sharing.size() > 1) {
        std::string text = "Several programmers carry the serial number ";
        text += ShownChoice(choice);
        text += " - choose one by its USB location:\r";
        text += ProgrammerLines(sharing);
        throw ProgrammerChoiceNeeded(text);
    }
    const auto bySerial = std::find_if(listed.begin(), listed.end(),
                                       [&](const auto& p) { return p.Serial == choice; });
    if (bySerial != listed.end()) {
        return *bySerial;
    }
    const auto byLocation = std::find_if(listed.begin(), listed.end(), [&](const auto& p) {
        return !p.Location.empty() && p.Location == choice;
    });
    if (byLocation != listed.end()) {
        return *byLocation;
    }
    std::string text = "Programmer ";
    text += ShownChoice(choice);
    text += " is not connected";
    text += listed.empty() ? std::string("\rNo programmer is connected")
                           : "\rConnected programmers:\r" + ProgrammerLines(listed);
    throw ProgrammerError(text);
}

std::string ShownChoice(std::string_view choice) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : choice) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kDigits[byte >> 4];
            shown += kDigits[byte & 0xF];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string ChoiceNaming(std::span<const ListedProgrammer> listed,
                         const ListedProgrammer& programmer) {
    const auto carrying = [&](auto field, const std::string& value) {
        return std::count_if(listed.begin(), listed.end(),
                             [&](const ListedProgrammer& p) { return p.*field == value; });
    };
    if (carrying(&ListedProgrammer::Serial, programmer.Serial) == 1) {
        return programmer.Serial;
    }
    if (!programmer.Location.empty() &&
        carrying(&ListedProgrammer::Location, programmer.Location) == 1 &&
        carrying(&ListedProgrammer::Serial, programmer.Location) == 0) {
        return programmer.Location;
    }
    return {};
}

std::string SeveralProgrammersText(std::span<const ListedProgrammer> listed) {
    return "Several programmers are connected - choose one by its serial number or USB "
           "location:\r" +
           ProgrammerLines(listed);
}

std::string ProgrammerLines(std::span<const ListedProgrammer> listed) {
    std::string text;
    for (const ListedProgrammer& programmer : listed) {
        if (!text.empty()) {
            text += '\r';
        }
        text += "  " + ProgrammerLine(programmer);
    }
    return text;
}

}  // namespace velto
