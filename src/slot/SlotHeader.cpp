/*
 * Fills the PIC-specific part of a slot's header from a device record and the user's options.
 * BuildHeader sends PIC16, PIC18 J and the other PIC18 devices to their own builders. Each builder
 * gets its option bytes by OR-ing the bits of a rule table (FlagsFrom), writes device and option
 * values through Put and PutHeaderBytes, and stores the option bytes it chose back into `data`.
 * BuildHeader18 changes `data` (debug bit, supply flag, erase command) before it builds the flag
 * inputs, so the rules and the written bytes see the updated values. PIC16 also takes byte 46 and
 * the bulk-erase bit from the program mode table.
 */
#include "slot/SlotHeader.h"

#include <initializer_list>
#include <span>

#include "hex/HexText.h"
#include "slot/ConvertHexText.h"

namespace velto {

namespace F = SlotHeaderField;

namespace {

// CONFIG4L and its DEBUG bit (clear = background debugger on).
constexpr std::size_t kConfig4L = 6;
constexpr std::uint8_t kDebugOff = 0x80;
// Replaces the record's erase command when blank EEPROM is skipped, so PutProgrammingValues writes
// this one.
constexpr const char* kSkipBlankEraseCmd = "8B0F";

constexpr std::uint8_t kFamilyCodeK22 = 0x62;
constexpr std::uint8_t kFamilyCodeK80 = 0x74;
// Byte 46 for every PIC18 F/K device other than K22 and K80, and for every PIC18 J device.
constexpr std::uint8_t kFamilyCodeOther = 0xA9;

// Exact, case-sensitive text match; an empty list gives false.
bool IsOneOf(const std::string& text, std::initializer_list<const char*> values) {
    for (const char* value : values) {
        if (text == value) {
            return true;
        }
    }
    return false;
}
// K devices are told by the DeviceType text, not by Family.
bool IsK(const SlotBuildRecord& d) {
    return IsOneOf(d.DeviceType, {"K22", "K80"});
}
bool IsOneOf(std::int32_t value, std::initializer_list<std::int32_t> values) {
    for (const std::int32_t v : values) {
        if (value == v) {
            return true;
        }
    }
    return false;
}
// Algorithm columns 12 and 13 decide PIC16 bits 0x20 and 0x10 of byte 47 and the 3.3 V supply.
bool HighVppColumn(const SlotBuildRecord& d) {
    return IsOneOf(d.Algorithm, {12, 13});
}

// Holds references only. It is built after the builder's changes to `data`, so the rules read the
// final values.
struct HeaderInputs {
    const SlotBuildRecord& Data;
    const SlotOptions& Options;
};

// One bit of an option byte and when it is set.
struct FlagRule {
    std::uint8_t Bit;
    bool (*When)(const HeaderInputs&);
};

// ORs the bit of every rule whose predicate holds; the order of the rules does not matter. For
// example, a K80 device on PIC18 K with only PreserveBoot set gets 0x20 | 0x04 | 0x02 = 0x26 from
// kOptionFlagsB18.
std::uint8_t FlagsFrom(std::span<const FlagRule> rules, const HeaderInputs& in) {
    std::uint8_t flags = 0;
    for (const FlagRule& rule : rules) {
        if (rule.When(in)) {
            flags = static_cast<std::uint8_t>(flags | rule.Bit);
        }
    }
    return flags;
}

using In = const HeaderInputs&;

// Byte 45, PIC18F and PIC18 K.
constexpr FlagRule kOptionFlagsA18[] = {
    {0x80, [](In in) { return in.Data.MatchId != 0; }},
    {0x40, [](In in) { return in.Options.Mode == ProgrammingMode::HighVoltage; }},
    {0x20, [](In in) { return in.Data.ProgramId != 0; }},
    {0x10, [](In in) { return in.Data.SupplyFlag != 0; }},
    {0x08, [](In in) { return in.Data.VerifyConfigFlag == 0; }},
    {0x02,
     [](In in) {
         return IsOneOf(in.Data.DeviceType, {"B", "D", "E", "K22", "K80"});
     }},
    {0x01, [](In in) { return in.Options.SkipBlankEeprom; }},
};
// Byte 47, PIC18F and PIC18 K.
constexpr FlagRule kOptionFlagsB18[] = {
    {0x40, [](In in) { return in.Options.PreserveData; }},
    {0x20, [](In in) { return in.Data.Family == PicFamily::Pic18K; }},
    {0x10,
     [](In in) {
         return in.Data.LowVoltageMode != 0 && IsOneOf(in.Data.DeviceType, {"K22", "K80", "E"});
     }},
    {0x04, [](In in) { return IsK(in.Data); }},
    {0x02, [](In in) { return IsK(in.Data) && in.Options.PreserveBoot; }},
    {0x01, [](In in) { return in.Options.LedOptionBit; }},
};

// Byte 45, PIC16 (bit 0x10 is then changed by the program mode table).
constexpr FlagRule kOptionFlagsA16[] = {
    {0x80, [](In in) { return in.Data.MatchId != 0 && in.Data.DeviceId != "FFFF"; }},
    {0x40, [](In in) { return in.Options.Mode == ProgrammingMode::HighVoltage; }},
    {0x20, [](In in) { return in.Data.ProgramId != 0; }},
    {0x10, [](In in) { return in.Data.SupplyFlag != 0; }},
    {0x08, [](In in) { return in.Data.VerifyConfigFlag == 0; }},
    {0x04, [](In) { return true; }},
    {0x02,
     [](In in) {
         // Algorithms 1 and 4 set the bit only when VddFirst is off.
         return IsOneOf(in.Data.Algorithm, {5, 8, 11, 12, 13}) ||
                (IsOneOf(in.Data.Algorithm, {1, 4}) && !in.Options.VddFirst);
     }},
    {0x01, [](In in) { return in.Data.Id14Bit; }},
};
// Byte 47, PIC16.
constexpr FlagRule kOptionFlagsB16[] = {
    {0x40, [](In in) { return in.Options.PreserveData; }},
    {0x20, [](In in) { return HighVppColumn(in.Data); }},
    {0x10, [](In in) { return in.Data.LowVoltageMode != 0 && HighVppColumn(in.Data); }},
    {0x01,
     [](In in) {
         // Set for algorithm 14, or for the LED option on programmer type 3 only.
         return in.Data.Algorithm == 14 ||
                (in.Options.LedOptionBit && in.Options.ProgrammerType == 3);
     }},
};

// Byte 45, PIC18 J.
constexpr FlagRule kOptionFlagsAJ[] = {
    {0x80, [](In in) { return in.Data.MatchId != 0; }},
    {0x10, [](In) { return true; }},
    {0x02, [](In) { return true; }},
};
// Byte 47, PIC18 J.
constexpr FlagRule kOptionFlagsBJ[] = {
    {0x80, [](In) { return true; }},
    {0x08, [](In in) { return in.Options.ResetPulse; }},
    {0x04, [](In in) { return in.Data.DeviceType == "J94"; }},
    {0x01, [](In in) { return in.Options.LedOptionBit; }},
};

// Columns 0..14 as bits; `Others` stands for every other column value.
struct ColumnSet {
    std::uint32_t Bits = 0;
    bool Others = false;
    // A column outside 0..14, negative included, matches only when Others is set; Columns({11},
    // true) matches 11, 15 and -1.
    constexpr bool Has(std::int32_t column) const {
        return column >= 0 && column <= 14 ? ((Bits >> column) & 1u) != 0 : Others;
    }
};
constexpr ColumnSet Columns(std::initializer_list<int> columns, bool others = false) {
    ColumnSet set{0, others};
    for (const int c : columns) {
        set.Bits |= 1u << c;
    }
    return set;
}
// 0x7FFF sets bits 0..14, and Others covers the rest, so every column matches.
constexpr ColumnSet kAnyColumn{0x7FFFu, true};

struct ProgramModeRow {
    ProgramOperation Operation;
    ColumnSet Cols;
    ProgramMode Mode;
};
// The first row that matches the choice and the algorithm number decides.
constexpr ProgramModeRow kProgramModeTable[] = {
    {ProgramOperation::All, Columns({0}), {0xDD, SupplyBit::Clear}},
    {ProgramOperation::All, Columns({1, 3}), {0x1D, SupplyBit::Set}},
    {ProgramOperation::All, Columns({2, 8, 9, 10, 14}), {0x8D, SupplyBit::Set}},
    {ProgramOperation::All, Columns({4}), {0x9D, SupplyBit::Clear}},
    {ProgramOperation::All, Columns({5, 12, 13}), {0x9D, SupplyBit::Set}},
    {ProgramOperation::All, Columns({6, 7}), {0x0D, SupplyBit::Set}},
    {ProgramOperation::All, Columns({11}, true), {0x00, SupplyBit::Keep}},
    {ProgramOperation::DataOnly, Columns({5, 12, 13}), {0x18, SupplyBit::Set}},
    {ProgramOperation::DataOnly, kAnyColumn, {0x18, SupplyBit::Clear}},
    {ProgramOperation::CodeOnly, Columns({0, 1, 2, 3, 6, 7}), {0x24, SupplyBit::Clear}},
    {ProgramOperation::CodeOnly, Columns({4, 5, 12, 13}), {0x25, SupplyBit::Clear}},
    {ProgramOperation::CodeOnly, Columns({8, 9, 10}), {0x8D, SupplyBit::Set}},
    {ProgramOperation::CodeOnly, Columns({11, 14}, true), {0x00, SupplyBit::Clear}},
};
// Added to the mode code when user IDs are programmed; for example, 0x1D becomes 0x1F.
constexpr std::uint8_t kProgramUserIdBit = 0x02;
// The bit of byte 45 that a table row forces set or clear, overriding the SupplyFlag rule.
constexpr std::uint8_t kSupplyFlagBit = 0x10;

// PIC16 byte 76: the programmer's firmware knows some algorithms by another number.
std::uint8_t AlgorithmNumber(std::int32_t column) {
    // For example, column 12 is written as 5 and 13 as 4; columns 0-11 pass unchanged.
    switch (column) {
        case 12:
            return 5;
        case 13:
            return 4;
        case 14:
            return 11;
        default:
            return static_cast<std::uint8_t>(column);
    }
}

void Put(MemoryImage& header, std::uint32_t offset, std::uint8_t value) {
    header.SetValue(offset, value);
}

// The count limit: the programmer's count (written 0) and the limit, big-endian.
void PutCountLimit(MemoryImage& header, bool on, std::int32_t limit) {
    // Both count bytes start at zero.
    Put(header, F::CountLimit, 0x00);
    Put(header, F::CountLimit + 1, 0x00);
    if (on) {
        // The limit keeps its low 16 bits and is written big-endian as four hex digits: 1000 gives
        // "03E8", so 0x03 then 0xE8.
        PutHeaderBytes(header, F::CountLimit + 2, 2,
                       image::HexText(static_cast<std::uint32_t>(limit & 0xFFFF), 4));
    } else {
        // 0xFF 0xFF marks no limit.
        Put(header, F::CountLimit + 2, 0xFF);
        Put(header, F::CountLimit + 3, 0xFF);
    }
}

// Bytes the PIC18 builders share: block size, buffer, erase command and times.
void PutProgrammingValues(MemoryImage& header, const SlotBuildRecord& data) {
    // Written through hex text, so the block size lands big-endian.
    PutHeaderBytes(header, F::BlockSize, 2, image::HexText(data.BlockSize, 4));
    Put(header, F::BufferSize, data.BufferSize);
    PutHeaderBytes(header, F::EraseCmd, 2, data.EraseCmd);
    Put(header, F::Reserved77, 0x00);
    PutHeaderBytes(header, F::ProgTime, 1,
                   image::HexText(static_cast<std::uint32_t>(data.ProgTime), 2));
    PutHeaderBytes(header, F::EraseTime, 1,
                   image::HexText(static_cast<std::uint32_t>(data.EraseTime), 2));
    Put(header, F::Reserved80, 0xFF);
}

void PutBytes(MemoryImage& header, std::uint32_t offset, const std::uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        Put(header, offset + static_cast<std::uint32_t>(i), bytes[i]);
    }
}

}  // namespace

// Reads pair k at character 2k, and ignores characters past 2 × count. It stops at the first bad
// pair, and the bytes written before it stay in the image.
void PutHeaderBytes(MemoryImage& header, std::uint32_t offset, int count, const std::string& text) {
    for (int k = 0; k < count; ++k) {
        const auto value = HexPairAt(text, 2 * static_cast<std::size_t>(k));
        if (!value) {
            throw HeaderTextError("'" + text + "' is not a valid hex text of " +
                                  std::to_string(count) + " bytes");
        }
        header.SetValue(offset + static_cast<std::uint32_t>(k), *value);
    }
}

// For example, value 0x012345 with count 3 writes 0x45, 0x23, 0x01.
void PutLittleEndian(MemoryImage& header, std::uint32_t offset, int count, std::uint32_t value) {
    for (int k = 0; k < count; ++k) {
        header.SetValue(offset + static_cast<std::uint32_t>(k),
                        static_cast<std::uint8_t>((value >> (8 * k)) & 0xFF));
    }
}

// Returns the first matching row. A combination no row matches gives Code 0x00 and Keep.
ProgramMode ProgramModeFor(ProgramOperation operation, std::int32_t column) {
    for (const ProgramModeRow& row : kProgramModeTable) {
        if (row.Operation == operation && row.Cols.Has(column)) {
            return row.Mode;
        }
    }
    return {};
}

void BuildHeader18(MemoryImage& header, SlotBuildRecord& data, const SlotOptions& options,
                   Prompter& prompts) {
    // Only PIC18 F/K devices whose DEBUG bit is clear trigger the question. A Yes sets the bit in
    // `data` before the configuration bytes are copied below.
    if ((data.Family == PicFamily::Pic18F || data.Family == PicFamily::Pic18K) &&
        (data.ConfigBytes[kConfig4L] & kDebugOff) == 0 &&
        prompts.Ask(MsgKind::Warning, "",
                    "Background Debugger is Enabled in\rConfiguration Bytes in Hex File.\rThis "
                    "may affect your code operation\r\rDo you want to switch DEBUG Off?\r",
                    MsgButtons::YesNo, MsgResult::Yes) == MsgResult::Yes) {
        data.ConfigBytes[kConfig4L] |= kDebugOff;
    }
    // Except for "D" devices, bulk erase is chosen by the target's supply: 5 V allows it.
    if (data.DeviceType != "D") {
        // SupplyFlag becomes 1 exactly when byte 81 below is 0xFF. "D" devices keep the record's
        // flag while byte 81 still follows the options.
        data.SupplyFlag = options.VddShown && !options.VddChecked ? 1 : 0;
    }
    if (options.SkipBlankEeprom) {
        data.EraseCmd = kSkipBlankEraseCmd;
    }
    const bool k = IsK(data);
    data.FamilyCode = data.DeviceType == "K22"   ? kFamilyCodeK22
                      : data.DeviceType == "K80" ? kFamilyCodeK80
                                                 : kFamilyCodeOther;
    const HeaderInputs in{data, options};
    // Computed after the SupplyFlag and erase command updates, because the rule tables read
    // `data`.
    data.OptionFlagsB = FlagsFrom(kOptionFlagsB18, in);
    data.OptionFlagsC = k ? 0x80 : 0x00;

    PutHeaderBytes(header, F::DeviceId, 2, data.DeviceId);
    Put(header, F::OptionFlagsA, FlagsFrom(kOptionFlagsA18, in));
    Put(header, F::FamilyCode, data.FamilyCode);
    Put(header, F::OptionFlagsB, data.OptionFlagsB);
    PutBytes(header, F::UserId, data.UserId.data(), data.UserId.size());
    PutBytes(header, F::Config, data.ConfigBytes.data(), data.ConfigBytes.size());
    PutProgrammingValues(header, data);
    // Non-K devices leave byte 76 as the caller cleared it.
    if (k) {
        Put(header, F::EraseBlocks, data.EraseBlocks);
    }
    Put(header, F::Supply, !options.VddShown || options.VddChecked ? kSupply3V3 : 0xFF);
    // PIC18 honours the limit whenever it is checked; PIC16 also needs it shown.
    PutCountLimit(header, options.LimitChecked, options.ProgramCount);
    Put(header, F::LedRepeat, static_cast<std::uint8_t>(options.LedRepeat));
    Put(header, F::OptionFlagsC, data.OptionFlagsC);
}

void BuildHeader16(MemoryImage& header, SlotBuildRecord& data, const SlotOptions& options) {
    const ProgramMode mode = ProgramModeFor(options.Operation, data.Algorithm);
    data.ProgramModeCode = mode.Code;
    if (options.ProgramUserId) {
        data.ProgramModeCode |= kProgramUserIdBit;
    }
    const HeaderInputs in{data, options};
    std::uint8_t flagsA = FlagsFrom(kOptionFlagsA16, in);
    // Keep leaves bit 0x10 as the SupplyFlag rule set it. For example, operation All on column 0
    // clears it even when SupplyFlag is set.
    if (mode.Supply == SupplyBit::Set) {
        flagsA = static_cast<std::uint8_t>(flagsA | kSupplyFlagBit);
    } else if (mode.Supply == SupplyBit::Clear) {
        flagsA = static_cast<std::uint8_t>(flagsA & ~kSupplyFlagBit);
    }
    data.OptionFlagsB = FlagsFrom(kOptionFlagsB16, in);
    data.OptionFlagsC = 0x00;

    PutHeaderBytes(header, F::DeviceId, 2, data.DeviceId);
    Put(header, F::OptionFlagsA, flagsA);
    Put(header, F::FamilyCode, data.ProgramModeCode);
    Put(header, F::OptionFlagsB, data.OptionFlagsB);
    PutBytes(header, F::UserId, data.UserId.data(), data.UserId.size());
    // Two bytes always, two more when FuseCount > 2, and two more when FuseCount > 4. FuseCount 3
    // writes four bytes with count 3; FuseCount 6 writes six bytes with count 8.
    PutBytes(header, F::Config, data.ConfigBytes.data(), 2);
    if (data.FuseCount > 2) {
        PutBytes(header, F::Config + 2, data.ConfigBytes.data() + 2, 2);
    }
    std::int32_t configCount = data.FuseCount;
    if (data.FuseCount > 4) {
        PutBytes(header, F::Config + 4, data.ConfigBytes.data() + 4, 2);
        configCount = 8;
    }
    Put(header, F::ConfigCount, static_cast<std::uint8_t>(configCount));
    // PIC16 uses byte 76 for the firmware's algorithm number.
    Put(header, F::EraseBlocks, AlgorithmNumber(data.Algorithm));
    Put(header, F::Reserved77, 0x00);
    Put(header, F::Reserved80, 0xFF);
    // 3.3 V applies only to the high-Vpp columns, when the device is 3 V only or the shown supply
    // option is checked.
    const bool threeVolt =
        HighVppColumn(data) && (data.Is3VOnly || (options.VddShown && options.VddChecked));
    Put(header, F::Supply, threeVolt ? kSupply3V3 : 0xFF);
    PutCountLimit(header, options.LimitShown && options.LimitChecked, options.ProgramCount);
    Put(header, F::LedRepeat, static_cast<std::uint8_t>(options.LedRepeat));
    Put(header, F::OptionFlagsC, data.OptionFlagsC);
}

void BuildHeaderJ(MemoryImage& header, SlotBuildRecord& data, const SlotOptions& options) {
    const HeaderInputs in{data, options};
    data.FamilyCode = kFamilyCodeOther;
    data.OptionFlagsB = FlagsFrom(kOptionFlagsBJ, in);
    // Only J94 sets bit 0x40 of byte 94.
    data.OptionFlagsC = data.DeviceType == "J94" ? 0x40 : 0x00;

    PutHeaderBytes(header, F::DeviceId, 2, data.DeviceId);
    Put(header, F::OptionFlagsA, FlagsFrom(kOptionFlagsAJ, in));
    Put(header, F::FamilyCode, data.FamilyCode);
    Put(header, F::OptionFlagsB, data.OptionFlagsB);
    // The configuration bytes live in code memory; the header carries the mask in use.
    PutHeaderBytes(header, F::Config, 8, data.FuseMask);
    PutProgrammingValues(header, data);
    // PIC18 J headers always ask for 3.3 V.
    Put(header, F::Supply, kSupply3V3);
    PutCountLimit(header, options.LimitChecked, options.ProgramCount);
    Put(header, F::LedRepeat, static_cast<std::uint8_t>(options.LedRepeat));
    Put(header, F::OptionFlagsC, data.OptionFlagsC);
}

void BuildHeader(MemoryImage& header, SlotBuildRecord& data, const SlotOptions& options,
                 Prompter& prompts) {
    // Pic18F, Pic18K and any value outside the listed enumerators reach BuildHeader18.
    switch (data.Family) {
        case PicFamily::Pic16F:
            BuildHeader16(header, data, options);
            return;
        case PicFamily::Pic18J:
            BuildHeaderJ(header, data, options);
            return;
        case PicFamily::Pic18F:
        case PicFamily::Pic18K:
            break;
    }
    BuildHeader18(header, data, options, prompts);
}

}  // namespace velto
