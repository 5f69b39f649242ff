#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/ProgrammerError.h"
#include "link/UsbTransport.h"

namespace velto {

// How the bridge lists the channel of an FT2232 that the programmer hangs on.
inline constexpr std::string_view kProgrammerChannelDescription = "Dual RS232 A";

// One programmer's bridge in the device list: a channel A of an FT2232 with a serial number,
// the devices the connection scan counts as dongles.
struct ListedProgrammer {
    std::uint32_t Index = 0;  // its entry in the device list
    std::string Serial;
    std::string Description;
    // Where it is plugged in ("1-4.2"); empty when the bridge cannot tell.
    std::string Location;

    bool operator==(const ListedProgrammer&) const = default;
};

// Which programmer to use cannot be told: several are connected and none was chosen, or the
// serial number chosen is carried by several. The message lists the candidates.
class ProgrammerChoiceNeeded : public ProgrammerError {
  public:
    using ProgrammerError::ProgrammerError;
};

// Every programmer's bridge in the device list, in list order, from the count `usb` took last
// (UsbDeviceCount). An entry whose description cannot be read raises ProgrammerError "Error
// Opening USB Port - unplug and reconnect dongle", as the connection scan does.
std::vector<ListedProgrammer> ListProgrammers(UsbTransport& usb);

// The listed programmer that `choice` names: the one carrying that serial number, else the one
// at that location. Raises ProgrammerChoiceNeeded when several carry that serial number, and
// ProgrammerError naming the choice and the programmers that are connected when none matches.
const ListedProgrammer& FindChosenProgrammer(std::span<const ListedProgrammer> listed,
                                             std::string_view choice);

// What names `programmer` alone among `listed`: its serial number when no other carries it,
// else its location; empty when neither tells it apart.
std::string ChoiceNaming(std::span<const ListedProgrammer> listed,
                         const ListedProgrammer& programmer);

// The refusal when several are connected and none was chosen, listing them.
std::string SeveralProgrammersText(std::span<const ListedProgrammer> listed);

// One line per programmer for the messages: "ZRMA at USB 1-4.2", separated by '\r'.
std::string ProgrammerLines(std::span<const ListedProgrammer> listed);

// A programmer choice (or serial number) as messages show it: control characters as \xNN, so
// a stray escape sequence in VELTO_PROGRAMMER cannot rewrite the user's terminal.
std::string ShownChoice(std::string_view choice);

}  // namespace velto
