#include <algorithm>
#include <array>
#include <optional>

#include "hex/HexDigits.h"
#include "hex/HexFormats.h"

namespace velto::hexformats {

using hexdigits::AllHex;
using hexdigits::ByteAt;
using hexdigits::IsHex;
using hexdigits::Nibble;
using hexdigits::Upper;

namespace {

// What a record type does to a family's code during detection.
enum class Step { AtLeast, EndAtLeast, Fail };
struct TypeRule {
    Step step;
    HexFormat code;
};

constexpr TypeRule kFail{Step::Fail, HexFormat::Unknown};

// Intel HEX record types 00..05; any other type rejects the file.
constexpr std::array<TypeRule, 6> kIntelRules{{
    {Step::AtLeast, HexFormat::IntelPlain},      // 00 data
    {Step::EndAtLeast, HexFormat::IntelPlain},   // 01 end of file
    {Step::AtLeast, HexFormat::IntelSegmented},  // 02 extended segment address
    {Step::AtLeast, HexFormat::IntelLinear},     // 03 start segment address
    {Step::AtLeast, HexFormat::IntelLinear},     // 04 extended linear address
    {Step::AtLeast, HexFormat::IntelLinear},     // 05 start linear address
}};

// S-record types S0..S9.
constexpr std::array<TypeRule, 10> kSRecordRules{{
    {Step::AtLeast, HexFormat::SRec16},     // S0 header
    {Step::AtLeast, HexFormat::SRec16},     // S1 data, 16-bit address
    {Step::AtLeast, HexFormat::SRec24},     // S2 data, 24-bit address
    {Step::AtLeast, HexFormat::SRec32},     // S3 data, 32-bit address
    kFail,                                  // S4
    {Step::AtLeast, HexFormat::SRec16},     // S5 record count, 16-bit
    {Step::AtLeast, HexFormat::SRec16},     // S6 record count, 24-bit
    {Step::AtLeast, HexFormat::SRec32},     // S7 end, 32-bit address
    {Step::AtLeast, HexFormat::SRec24},     // S8 end, 24-bit address
    {Step::EndAtLeast, HexFormat::SRec16},  // S9 end, 16-bit address
}};

// Applies a rule to `code`; a result means the test has ended with that code.
std::optional<HexFormat> Apply(const TypeRule& rule, HexFormat& code) {
    switch (rule.step) {
        case Step::AtLeast:
            code = std::max(code, rule.code);
            return std::nullopt;
        case Step::EndAtLeast:
            return std::max(code, rule.code);
        case Step::Fail:
            break;
    }
    return HexFormat::Unknown;
}

// Record length and the cheap checks come before the scan of every digit, so a huge line
// that is not a record is turned down without reading it all.
bool StartsWithCount(std::string_view digits) {
    return digits.size() >= 2 && IsHex(digits[0]) && IsHex(digits[1]);
}

HexFormat DetectIntel(const LineView& lines) {
    HexFormat code = HexFormat::Unknown;
    for (std::string_view line : lines) {
        if (line.empty()) {
            continue;
        }
        if (line.size() <= 10 || line[0] != ':') {
            return HexFormat::Unknown;
        }
        const std::string_view rest = line.substr(1);
        if (rest.size() % 2 != 0 || !StartsWithCount(rest) ||
            ByteAt(rest, 0) != rest.size() / 2 - 5 || !AllHex(rest)) {
            return HexFormat::Unknown;
        }
        const std::uint8_t type = ByteAt(rest, 6);
        const TypeRule rule = type < kIntelRules.size() ? kIntelRules[type] : kFail;
        if (auto end = Apply(rule, code)) {
            return *end;
        }
    }
    return code;
}

HexFormat DetectSRecords(const LineView& lines) {
    HexFormat code = HexFormat::Unknown;
    for (std::string_view line : lines) {
        if (line.empty()) {
            continue;
        }
        if (line.size() <= 9 || Upper(line[0]) != 'S' || line[1] < '0' || line[1] > '9') {
            return HexFormat::Unknown;
        }
        const std::string_view rest = line.substr(2);
        if (rest.size() % 2 != 0 || !StartsWithCount(rest) ||
            ByteAt(rest, 0) != rest.size() / 2 - 1 || !AllHex(rest)) {
            return HexFormat::Unknown;
        }
        if (auto end = Apply(kSRecordRules[static_cast<std::size_t>(line[1] - '0')], code)) {
            return *end;
        }
    }
    return code;
}

HexFormat DetectExtendedTektronix(const LineView& lines) {
    HexFormat code = HexFormat::Unknown;
    for (std::string_view line : lines) {
        if (line.empty()) {
            continue;
        }
        if (line.size() < 6 || line[0] != '%') {
            return HexFormat::Unknown;
        }
        const char type = line[3];
        if (type == '3') {  // symbol record
            continue;
        }
        if (type != '6' && type != '8') {
            return HexFormat::Unknown;
        }
        const std::string_view rest = line.substr(1);
        if (!StartsWithCount(rest) || ByteAt(rest, 0) != rest.size() || !AllHex(rest)) {
            return HexFormat::Unknown;
        }
        code = HexFormat::ExtTektronix;
        if (type == '8') {
            return code;
        }
    }
    return code;
}

HexFormat DetectTektronix(const LineView& lines) {
    HexFormat code = HexFormat::Unknown;
    for (std::string_view line : lines) {
        if (line.empty()) {
            continue;
        }
        if (line.size() < 9 || line[0] != '/') {
            return HexFormat::Unknown;
        }
        const std::string_view rest = line.substr(1);
        if (rest.size() % 2 != 0 || !AllHex(rest.substr(0, 8))) {
            return HexFormat::Unknown;
        }
        int headerSum = 0;
        for (std::size_t i = 0; i < 6; ++i) {
            headerSum += Nibble(rest[i]);
        }
        if (ByteAt(rest, 6) != (headerSum & 0xFF)) {
            return HexFormat::Unknown;
        }
        const std::size_t count = ByteAt(rest, 4);
        if (rest.size() == 8 && count == 0) {
            return HexFormat::Tektronix;
        }
        if (rest.size() / 2 != count + 5 || !AllHex(rest)) {
            return HexFormat::Unknown;
        }
        code = HexFormat::Tektronix;
    }
    return code;
}

// Both listings: every line has the same length, the colon in its one place and hex digits
// everywhere else.
HexFormat DetectListing(const LineView& lines) {
    std::size_t length = 0;
    for (std::string_view line : lines) {
        if (line.empty()) {
            continue;
        }
        if (length == 0) {
            length = line.size();
        }
        if (line.size() != length || (length != 11 && length != 7)) {
            return HexFormat::Unknown;
        }
        const std::size_t colon = length == 11 ? 6 : 4;
        for (std::size_t i = 0; i < length; ++i) {
            if (i == colon ? line[i] != ':' : !IsHex(line[i])) {
                return HexFormat::Unknown;
            }
        }
    }
    return length == 7 ? HexFormat::ByteListing : HexFormat::WordListing;
}

constexpr std::array kFamilyTests{DetectIntel, DetectSRecords, DetectExtendedTektronix,
                                  DetectTektronix, DetectListing};

}  // namespace

std::optional<HexFormat> DetectFormat(const LineView& lines) {
    if (lines.empty()) {
        return std::nullopt;
    }
    for (auto test : kFamilyTests) {
        if (const HexFormat code = test(lines); code != HexFormat::Unknown) {
            return code;
        }
    }
    return HexFormat::Unknown;
}

void LineView::const_iterator::Load() {
    if (list_ == nullptr || at_ >= list_->Limit()) {
        line_ = {};
        next_ = at_;
        return;
    }
    if (list_->lines_ != nullptr) {
        line_ = (*list_->lines_)[at_];
        next_ = at_ + 1;
        return;
    }
    const std::string_view text = list_->text_;
    std::size_t end = text.find_first_of("\r\n", at_);
    if (end == std::string_view::npos) {
        end = text.size();
    }
    line_ = text.substr(at_, end - at_);
    next_ = end;
    if (end < text.size()) {
        next_ = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

}  // namespace velto::hexformats
