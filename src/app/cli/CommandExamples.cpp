#include "app/cli/CommandExamples.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace velto::cli {

namespace {

using namespace std::string_view_literals;

constexpr std::array kHexInfo{"velto hex info blink.hex"sv,
                              "velto hex info unit.prg --size 4194304"sv};
constexpr std::array kHexConvert{"velto hex convert blink.hex blink.s19 --to srec"sv,
                                 "velto hex convert blink.hex - | less"sv};
constexpr std::array kHexCheck{"velto hex check blink.hex --device PIC16F877A"sv,
                               "velto hex check blink.hex --device PIC18F4550 --json"sv};
constexpr std::array kDevices{"velto devices --family 16f"sv, "velto devices --json"sv};
constexpr std::array kIdentify{"velto identify"sv, "velto identify --programmer ZRMA --json"sv};
constexpr std::array kList{"velto list"sv, "velto list --fingerprints --json"sv};
constexpr std::array kCopyUnit{"velto copy-unit unit.prg"sv};
constexpr std::array kLoadUnit{"velto load-unit unit.prg --yes"sv};
constexpr std::array kEraseUnit{"velto erase-unit --yes"sv};
constexpr std::array kVerifyUnit{"velto verify-unit unit.prg"sv};
constexpr std::array kSlotBuild{
    "velto slot build blink.hex --device PIC16F877A --description Blink -o blink.slot"sv};
constexpr std::array kSlotShow{"velto slot show blink.slot"sv, "velto slot show --slot 2 --json"sv};
constexpr std::array kNew{
    "velto new blink.hex --device PIC16F877A --description Blink --yes"sv,
    "velto new blink.hex --device PIC16F877A --description Blink --profile blink.prj"sv};
constexpr std::array kReplace{
    "velto replace 2 blink.hex --device PIC16F877A --description Blink --yes"sv};
constexpr std::array kDelete{"velto delete 3 --yes"sv};
constexpr std::array kFind{"velto find Capper"sv, "velto find blink.hex --whole-word --json"sv};
constexpr std::array kDetails{"velto details 2"sv, "velto details 2 --save-profile slot2.prj"sv};
constexpr std::array kCheck{"velto check 2 blink.hex"sv, "velto check 2 blink.hex --json"sv};
constexpr std::array kProfileShow{"velto profile show blink.prj"sv};
constexpr std::array kFirmwarePack{"velto firmware pack firmware.hex C0.upd --version C0"sv};
constexpr std::array kFirmwareCheck{"velto firmware check C0.upd"sv};
constexpr std::array kFirmwareUpdate{"velto firmware update"sv,
                                     "velto firmware update C0.upd --yes"sv};
constexpr std::array kProgrammers{"velto programmers"sv, "velto programmers --json"sv};
constexpr std::array kLog{"velto log --since 2026-01-01"sv, "velto log --programmer ZRMA --json"sv};
constexpr std::array kSimInit{"velto sim init --type 3"sv,
                              "velto sim init --type 2 --serial P2A --dir sim/P2A"sv};
constexpr std::array kSimShow{"velto sim show"sv};
constexpr std::array kSimFault{"velto sim fault fail-write-page 258"sv,
                               "velto sim fault --clear"sv};
constexpr std::array kDoctor{"velto doctor"sv, "velto doctor --json"sv};

constexpr std::array kExamples{
    CommandExamples{"velto hex info", kHexInfo},
    CommandExamples{"velto hex convert", kHexConvert},
    CommandExamples{"velto hex check", kHexCheck},
    CommandExamples{"velto devices", kDevices},
    CommandExamples{"velto identify", kIdentify},
    CommandExamples{"velto list", kList},
    CommandExamples{"velto copy-unit", kCopyUnit},
    CommandExamples{"velto load-unit", kLoadUnit},
    CommandExamples{"velto erase-unit", kEraseUnit},
    CommandExamples{"velto verify-unit", kVerifyUnit},
    CommandExamples{"velto slot build", kSlotBuild},
    CommandExamples{"velto slot show", kSlotShow},
    CommandExamples{"velto new", kNew},
    CommandExamples{"velto replace", kReplace},
    CommandExamples{"velto delete", kDelete},
    CommandExamples{"velto find", kFind},
    CommandExamples{"velto details", kDetails},
    CommandExamples{"velto check", kCheck},
    CommandExamples{"velto profile show", kProfileShow},
    CommandExamples{"velto firmware pack", kFirmwarePack},
    CommandExamples{"velto firmware check", kFirmwareCheck},
    CommandExamples{"velto firmware update", kFirmwareUpdate},
    CommandExamples{"velto programmers", kProgrammers},
    CommandExamples{"velto log", kLog},
    CommandExamples{"velto sim init", kSimInit},
    CommandExamples{"velto sim show", kSimShow},
    CommandExamples{"velto sim fault", kSimFault},
    CommandExamples{"velto doctor", kDoctor},
};

}  // namespace

std::span<const CommandExamples> AllCommandExamples() {
    return kExamples;
}

void PrintExamples(std::ostream& out, std::string_view command) {
    const auto found = std::find_if(kExamples.begin(), kExamples.end(),
                                    [&](const CommandExamples& e) { return e.command == command; });
    if (found == kExamples.end()) {
        return;
    }
    out << "\nExamples:\n";
    for (const std::string_view line : found->lines) {
        out << "  " << line << "\n";
    }
}

}  // namespace velto::cli
