#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <string>

#include "sim/SimBridge.h"
#include "store/IniFile.h"

namespace velto::sim {

namespace {

constexpr const char* kFaultsName = "faults.ini";
constexpr const char* kSection = "Faults";

// Accessors for the three shapes of fault: a switch, a count and an optional value.
template <bool SimFaults::*Field>
SimFaultKind Switch(std::string_view name, std::string_view help) {
    return {name, "", help, [](SimFaults& f, std::uint64_t) { f.*Field = true; },
            [](const SimFaults& f) -> std::optional<std::uint64_t> {
                return f.*Field ? std::optional<std::uint64_t>(0) : std::nullopt;
            }};
}

template <typename T, T SimFaults::*Field, T Off>
SimFaultKind Count(std::string_view name, std::string_view argument, std::string_view help) {
    return {name, argument, help,
            [](SimFaults& f, std::uint64_t value) {
                f.*Field =
                    static_cast<T>(std::min<std::uint64_t>(value, std::numeric_limits<T>::max()));
            },
            [](const SimFaults& f) -> std::optional<std::uint64_t> {
                return f.*Field != Off ? std::optional<std::uint64_t>(f.*Field) : std::nullopt;
            }};
}

template <std::optional<std::uint32_t> SimFaults::*Field>
SimFaultKind At(std::string_view name, std::string_view argument, std::string_view help) {
    return {name, argument, help,
            [](SimFaults& f, std::uint64_t value) {
                f.*Field = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
            },
            [](const SimFaults& f) -> std::optional<std::uint64_t> {
                return f.*Field ? std::optional<std::uint64_t>(*(f.*Field)) : std::nullopt;
            }};
}

constexpr std::uint64_t kNoUnplug = std::numeric_limits<std::uint64_t>::max();

const std::array kKinds{
    Count<std::uint64_t, &SimFaults::unplugAfterBytes, kNoUnplug>(
        "unplug-after-bytes", "N", "the USB cable is pulled after N bytes are written"),
    Switch<&SimFaults::noSupplyVoltage>(
        "no-supply-voltage", "no supply voltage: the supply check fails, the controller is off"),
    Switch<&SimFaults::noIspEcho>("no-isp-echo", "the controller never answers programming enable"),
    Count<std::uint32_t, &SimFaults::ispEchoAfterPulses, 0>(
        "late-isp-echo", "N", "programming enable is answered only after N clock pulses"),
    Count<std::uint32_t, &SimFaults::signature000102Sessions, 0>(
        "signature-000102", "N", "the first N programming sessions read signature 000102"),
    At<&SimFaults::flashReadErrorAt>("verify-error", "A",
                                     "controller flash byte A reads back wrong (update verify)"),
    Count<std::uint32_t, &SimFaults::identifyQuestionMarks, 0>(
        "identify-question-marks", "N", "the first N identifications answer '?'"),
    Count<std::uint32_t, &SimFaults::identifyGarbage, 0>("identify-garbage", "N",
                                                         "then N identifications answer garbage"),
    At<&SimFaults::readAckMissingPage>("missing-read-ack-page", "N",
                                       "reads of DataFlash page N end without acknowledgement"),
    Count<std::uint32_t, &SimFaults::pageReadAckMissingAfter, kNever>(
        "missing-read-ack-after", "N", "page reads after the first N end without acknowledgement"),
    Count<std::uint32_t, &SimFaults::eraseAckMissingAfter, kNever>(
        "missing-erase-ack-after", "N", "block erases after the first N are not acknowledged"),
    At<&SimFaults::failWritePage>("fail-write-page", "N",
                                  "the write of DataFlash page N fails: the page differs from what "
                                  "was sent and the reply says so"),
    Count<std::uint32_t, &SimFaults::writeFailsAfter, kNever>("fail-writes-after", "N",
                                                              "page writes after the first N fail"),
    At<&SimFaults::storeWrongPage>(
        "store-wrong-page", "N", "DataFlash page N is stored corrupted but acknowledged normally"),
    Switch<&SimFaults::refuseBinaryMode>("refuse-binary-mode",
                                         "the power-of-two page mode command answers '?'"),
    Switch<&SimFaults::versionNotAcknowledged>("version-not-acknowledged",
                                               "the version reply lacks its leading '*'"),
    Switch<&SimFaults::statusNotAcknowledged>("status-not-acknowledged",
                                              "the status reply lacks its leading '*'"),
    Switch<&SimFaults::secondHalfReadAckMissing>(
        "second-half-read-ack-missing", "reads from mid-page (type 2) end without acknowledgement"),
};

// Decimal, or hexadecimal after "0x".
std::optional<std::uint64_t> ParseValue(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::span<const SimFaultKind> SimFaultKinds() {
    return kKinds;
}

const SimFaultKind* FindSimFault(std::string_view name) {
    const auto found = std::find_if(kKinds.begin(), kKinds.end(),
                                    [&](const SimFaultKind& k) { return k.name == name; });
    return found == kKinds.end() ? nullptr : &*found;
}

SimFaults LoadSimFaults(const std::filesystem::path& dir) {
    SimFaults faults;
    const IniFile ini(dir / kFaultsName);
    if (!ini.Exists()) {
        return faults;
    }
    ini.Load();
    for (const std::string& key : ini.Keys(kSection)) {
        const SimFaultKind* kind = FindSimFault(key);
        const std::string text = ini.ReadString(kSection, key, "");
        const std::optional<std::uint64_t> value = ParseValue(text);
        if (kind == nullptr || !value) {
            throw std::runtime_error("Unknown fault \"" + key + "=" + text + "\" in " +
                                     ini.Path().string());
        }
        kind->set(faults, *value);
    }
    return faults;
}

void SetSimFault(const std::filesystem::path& dir, const SimFaultKind& kind, std::uint64_t value) {
    IniFile ini(dir / kFaultsName);
    ini.WriteString(kSection, std::string(kind.name), std::to_string(value));
}

void ClearSimFaults(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::remove(dir / kFaultsName, ec);
    if (ec) {
        throw std::runtime_error("Cannot remove " + (dir / kFaultsName).string() + ": " +
                                 ec.message());
    }
}

}  // namespace velto::sim
