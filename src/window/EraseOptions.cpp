#include "window/EraseOptions.h"

#include <array>

namespace velto {

namespace {

constexpr std::size_t kChoices = 9;

// Which of RadioButton1..RadioButton9 an algorithm offers, as a bit per button (bit 0 is
// RadioButton1). Algorithms not listed leave the dialog as it is.
struct OfferedRow {
    std::int32_t Algorithm;
    std::uint16_t Buttons;
};

constexpr std::uint16_t Buttons(std::initializer_list<int> numbers) {
    std::uint16_t bits = 0;
    for (const int n : numbers) {
        bits = static_cast<std::uint16_t>(bits | (1U << (n - 1)));
    }
    return bits;
}

constexpr std::array<OfferedRow, 11> kOffered{{
    {0, Buttons({1, 7, 8, 9})},
    {1, Buttons({1, 5, 6, 7, 8, 9})},
    {6, Buttons({1, 5, 6, 7, 8, 9})},
    {7, Buttons({1, 5, 6, 7, 8, 9})},
    {2, Buttons({1, 3, 5, 6, 7, 8, 9})},
    {3, Buttons({1, 2, 5, 6, 7, 8, 9})},
    {4, Buttons({1, 2, 3, 4, 9})},
    {5, Buttons({1, 2, 3, 4, 9})},
    {8, Buttons({2, 4})},
    {9, Buttons({2})},
    {10, Buttons({2})},
}};

// The erase code of one button; a button without a code leaves ProgramModeCode alone.
struct EraseCode {
    bool Listed = false;
    std::uint8_t Code = 0;
    bool BulkOn = false;
};
constexpr EraseCode Code(std::uint8_t code, bool bulkOn = false) {
    return {true, code, bulkOn};
}
constexpr EraseCode kNone{};
constexpr bool kOn = true;

struct CodeRow {
    std::int32_t Algorithm;
    bool BulkAtStart;
    std::array<EraseCode, kChoices> Codes;
};

constexpr std::array<CodeRow, 11> kCodes{{
    {0, false, {Code(0xD0), kNone, kNone, kNone, kNone, kNone, Code(0x30), Code(0x20), Code(0x10)}},
    {1,
     false,
     {Code(0x0A, kOn), kNone, kNone, kNone, Code(0x50), Code(0x40), Code(0x30), Code(0x20),
      Code(0x10)}},
    {2,
     false,
     {Code(0x80, kOn), kNone, Code(0x00, kOn), kNone, Code(0x90), Code(0x80), Code(0x30),
      Code(0x20), Code(0x10)}},
    {3,
     false,
     {Code(0x10, kOn), Code(0x00, kOn), kNone, kNone, Code(0x50), Code(0x40), Code(0x30),
      Code(0x20), Code(0x10)}},
    {4,
     false,
     {Code(0x90), Code(0x80), Code(0x50), Code(0x20), kNone, kNone, kNone, kNone, Code(0x10)}},
    {5,
     true,
     {Code(0x90), Code(0x80), Code(0x30), Code(0x20), kNone, kNone, kNone, kNone, Code(0x10)}},
    {6,
     false,
     {Code(0x00, kOn), kNone, kNone, kNone, Code(0x50), Code(0x40), Code(0x30), Code(0x20),
      Code(0x10)}},
    {7,
     false,
     {Code(0x00, kOn), kNone, kNone, kNone, Code(0x50), Code(0x40), Code(0x30), Code(0x20),
      Code(0x10)}},
    {8, false, {kNone, Code(0x80), kNone, Code(0x20), kNone, kNone, kNone, kNone, kNone}},
    {9, true, {kNone, Code(0x80), kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {10, true, {kNone, Code(0x80), kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
}};

}  // namespace

EraseOptions::EraseOptions(ui::EraseOptionsDialogModel& dialog, ui::MainWindowModel& window,
                           SlotBuildRecord& data)
    : dialog_(dialog), w_(window), data_(data) {
    dialog_.OK.OnClick = [this] { ApplyChoice(); };
}

void EraseOptions::EnableChoicesForDevice() {
    for (const OfferedRow& row : kOffered) {
        if (row.Algorithm != data_.Algorithm) {
            continue;
        }
        for (std::size_t b = 0; b < kChoices; ++b) {
            dialog_.Choices.SetItemEnabled(static_cast<std::int32_t>(b),
                                           (row.Buttons & (1U << b)) != 0);
        }
        return;
    }
}

void EraseOptions::ApplyChoice() {
    for (const CodeRow& row : kCodes) {
        if (row.Algorithm != data_.Algorithm) {
            continue;
        }
        w_.BulkEraseCheck.SetChecked(row.BulkAtStart);
        const std::int32_t selected = dialog_.Choices.ItemIndex();
        if (selected < 0 || selected >= static_cast<std::int32_t>(kChoices)) {
            return;
        }
        const EraseCode& code = row.Codes[static_cast<std::size_t>(selected)];
        if (code.Listed) {
            data_.ProgramModeCode = code.Code;
            if (code.BulkOn) {
                w_.BulkEraseCheck.SetChecked(true);
            }
        }
        return;
    }
}

}  // namespace velto
