#include "slot/ConvertHex.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "hex/HexFile.h"
#include "slot/ConversionError.h"
#include "slot/ConvertHexText.h"

namespace velto {

namespace {

// Extended linear address records that mark the PIC18 segments in a HEX file's text.
constexpr std::string_view kEepromSegment = ":0200000400F00A";  // 0xF00000
constexpr std::string_view kConfigSegment = ":020000040030CA";  // 0x300000
constexpr std::string_view kUserIdSegment = ":020000040020DA";  // 0x200000
constexpr std::string_view kCodeSegment = ":020000040000FA";    // 0x000000
constexpr std::string_view kEndOfFile = ":00000001FF";
constexpr std::string_view kAnyExtendedAddress = ":02000004";

constexpr std::size_t kConfigByteCount = 14;

bool Contains(const std::string& line, std::string_view text) {
    return line.find(text) != std::string::npos;
}

struct DataRecord {
    std::uint8_t LowAddress = 0;
    std::vector<std::uint8_t> Bytes;
};

// A configuration or user-ID record becomes configuration bytes of every chip programmed from
// the slot, so it is taken only when it is a whole, well-formed data record whose checksum
// adds up; trailing blanks are allowed.
std::optional<DataRecord> ParseDataRecord(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    if (line.size() < 11 || line[0] != ':' || (line.size() - 1) % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    unsigned sum = 0;
    for (std::size_t pos = 1; pos < line.size(); pos += 2) {
        const auto value = HexPairAt(line, pos);
        if (!value) {
            return std::nullopt;
        }
        bytes.push_back(*value);
        sum += *value;
    }
    const std::size_t count = bytes[0];
    if (bytes.size() != count + 5 || bytes[3] != 0x00 || (sum & 0xFF) != 0) {
        return std::nullopt;
    }
    DataRecord record;
    record.LowAddress = bytes[2];
    record.Bytes.assign(bytes.begin() + 4, bytes.begin() + 4 + static_cast<std::ptrdiff_t>(count));
    return record;
}

// Reads split records into an image of the program. The records are the user's file's, so what
// does not fit or cannot be read is told in its name.
std::optional<std::string> PlaceRecords(const std::vector<std::string>& records, MemoryImage& image,
                                        const std::string& hexFile,
                                        const std::string& beyondImage) {
    try {
        LoadHexLines(image, records);
    } catch (const HexFormatError& e) {
        return "Error in " + hexFile + ": " + e.what();
    } catch (const image::ImageError&) {
        return "Error in " + hexFile + ": " + beyondImage;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

}  // namespace

ConvertedProgram SplitHex18(SlotBuildRecord& data, bool preserveData) {
    const auto bad = [&data] {
        return ConversionError("Error opening file or bad data \r" + data.HexFileName);
    };
    std::vector<std::string> lines;
    try {
        lines = ReadTextLines(data.HexFileName, HexTextLimit(kProgramFileMemoryBytes));
    } catch (const InputFileTooLarge& tooLarge) {
        throw ConversionError(tooLarge.what());
    } catch (const std::exception&) {
        throw bad();
    }
    if (lines.empty()) {
        throw ConversionError("Error in " + data.HexFileName + ": The file is empty");
    }
    // A segment marker must be followed by a further line.
    const auto lineAt = [&](std::ptrdiff_t p) -> const std::string& {
        if (p < 0 || p >= static_cast<std::ptrdiff_t>(lines.size())) {
            throw bad();
        }
        return lines[static_cast<std::size_t>(p)];
    };
    const auto erase = [&lines](std::ptrdiff_t p) { lines.erase(lines.begin() + p); };

    data.NoConfigData = 1;
    data.ShortConfig = false;
    bool eepromSegment = false;
    bool configFound = false;
    std::optional<std::array<std::uint8_t, 8>> userId;
    std::array<std::uint8_t, kConfigByteCount> config{};

    for (std::ptrdiff_t p = 0; p < static_cast<std::ptrdiff_t>(lines.size()); ++p) {
        const std::string& line = lines[static_cast<std::size_t>(p)];
        if (Contains(line, kEepromSegment)) {
            eepromSegment = true;
        } else if (Contains(line, kConfigSegment)) {
            erase(p);
            data.NoConfigData = 0;
            configFound = true;
            config.fill(0xFF);
            std::size_t total = 0;
            for (;;) {
                const std::string& record = lineAt(p);
                if (Contains(record, kUserIdSegment) || Contains(record, kEndOfFile) ||
                    Contains(record, kEepromSegment) || Contains(record, kCodeSegment)) {
                    break;
                }
                const auto parsed = ParseDataRecord(record);
                if (!parsed) {
                    throw bad();
                }
                for (std::size_t i = 0; i < parsed->Bytes.size(); ++i) {
                    const std::size_t address = parsed->LowAddress + i;
                    if (address < kConfigByteCount) {
                        config[address] = parsed->Bytes[i];
                    }
                }
                total += parsed->Bytes.size();
                erase(p);
            }
            --p;
            data.ShortConfig = total < 8;
        } else if (Contains(line, kUserIdSegment)) {
            erase(p);
            if (!ParseDataRecord(lineAt(p))) {
                throw bad();
            }
            // Every data record up to the next address record belongs to the ID locations,
            // each byte at its own address; left behind, a record would land in the code.
            userId.emplace();
            userId->fill(0xFF);
            while (p < static_cast<std::ptrdiff_t>(lines.size())) {
                const auto record = ParseDataRecord(lines[static_cast<std::size_t>(p)]);
                if (!record) {
                    break;
                }
                for (std::size_t i = 0; i < record->Bytes.size(); ++i) {
                    const std::size_t address = record->LowAddress + i;
                    if (address < userId->size()) {
                        (*userId)[address] = record->Bytes[i];
                    }
                }
                erase(p);
            }
            --p;
        }
    }

    // Text in no hex format (damaged configuration records are told above) is refused before
    // anything is asked. A file that held nothing but its user ID has no code.
    if (lines.empty()) {
        lines.emplace_back(kEndOfFile);
    } else if (HexFile::DetectFormat(lines).value_or(HexFormat::Unknown) == HexFormat::Unknown) {
        throw ConversionError("Error in " + data.HexFileName + ": Not a recognised hex format");
    }

    // Records are sorted by the segment they are in, not by where they stand: an assembler or
    // a merge tool may put the code behind the data EEPROM. Every extended address record other
    // than the EEPROM's returns to program memory.
    std::vector<std::string> flash;
    std::vector<std::string> eeprom;
    bool inEeprom = false;
    for (const std::string& line : lines) {
        if (Contains(line, kEepromSegment)) {
            inEeprom = true;
        } else if (Contains(line, kEndOfFile)) {
            // The code and the data EEPROM each get their own end record below.
        } else if (Contains(line, kAnyExtendedAddress)) {
            inEeprom = false;
            flash.push_back(line);
        } else {
            (inEeprom ? eeprom : flash).push_back(line);
        }
    }
    flash.emplace_back(kEndOfFile);
    eeprom.emplace_back(kEndOfFile);

    // The data EEPROM is read first: what it does not hold is told before the code's faults.
    ConvertedProgram program;
    if (eepromSegment && data.EepromSize > 0) {
        // Without its extended address records the data EEPROM is addressed from 0; a
        // preserved one stays blank whatever the file holds. A byte at the device's size or
        // beyond does not fit.
        program.Eeprom.emplace(static_cast<std::uint32_t>(data.EepromSize));
        if (!preserveData) {
            program.PlacementFault =
                PlaceRecords(eeprom, *program.Eeprom, data.HexFileName,
                             "its data EEPROM does not fit the " + std::to_string(data.EepromSize) +
                                 " bytes of " + data.DeviceName);
        }
    }
    program.Code.SetSize(kCodeImageSize);
    if (!program.PlacementFault) {
        // Without an EEPROM segment, also a file in another hex format, the code is the file
        // as it was written.
        program.PlacementFault =
            PlaceRecords(eepromSegment ? flash : lines, program.Code, data.HexFileName,
                         "it holds code beyond address 0x" + image::HexText(kCodeImageSize - 1, 6) +
                             ", more than any device's program memory");
    }

    if (configFound) {
        for (std::size_t i = 0; i < kConfigByteCount; ++i) {
            data.ConfigBytes[i] = (i >= 8 && data.ShortConfig) ? 0xFF : config[i];
        }
    }
    data.UserId.fill(0xFF);
    if (userId) {
        data.UserId = *userId;
    }
    return program;
}

void ApplyMask(SlotBuildRecord& data, const std::string& maskText, int count) {
    const std::size_t base = count == 8 ? 0 : 8;
    for (int k = 0; k < count; ++k) {
        const std::size_t index = base + static_cast<std::size_t>(k);
        if (index >= data.ConfigBytes.size()) {
            break;
        }
        // A short text masks only the bytes it reaches.
        if (const auto mask = HexPairAt(maskText, 2 * static_cast<std::size_t>(k))) {
            data.ConfigBytes[index] &= *mask;
        }
    }
}

CommandOutcome ApplyConfigMasks(SlotBuildRecord& data, Prompter& prompts, bool defaultsAccepted) {
    if (data.NoConfigData != 0) {
        if (!defaultsAccepted &&
            prompts.Ask(MsgKind::Warning, "File Data Warning",
                        "File does not contain Configuration Words data. Default values will be "
                        "loaded. \rContinue?",
                        MsgButtons::YesNo, MsgResult::Yes) != MsgResult::Yes) {
            return CommandOutcome::Declined;
        }
        data.ConfigBytes.fill(0xFF);
        ApplyMask(data, data.FuseDefaults, 8);
        ApplyMask(data, data.LockDefaults, 6);
    } else {
        ApplyMask(data, data.FuseMask, 8);
        ApplyMask(data, data.ShortConfig ? data.LockDefaults : data.LockMask, 6);
    }
    return CommandOutcome::Done;
}

CommandOutcome ConvertProgram(const ConversionContext& context, ConvertedProgram& out) {
    switch (context.Data.Family) {
        case PicFamily::Pic18F:
        case PicFamily::Pic18K:
            try {
                out = SplitHex18(context.Data, context.PreserveData);
            } catch (const ConversionError& e) {
                context.Prompts.ShowError(e.what());
                return CommandOutcome::Failed;
            }
            return ApplyConfigMasks(context.Data, context.Prompts, context.ConfigDefaultsAccepted);
        case PicFamily::Pic16F:
            return ConvertPic16(context, out);
        case PicFamily::Pic18J:
            return ConvertJ(context, out);
    }
    context.Prompts.ShowError("No conversion for device family " +
                              std::to_string(static_cast<int>(context.Data.Family)));
    return CommandOutcome::Failed;
}

}  // namespace velto
