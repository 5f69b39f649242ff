#include "slot/ProgramCheckText.h"

#include "hex/HexText.h"

namespace velto {

namespace {

std::string Join(const std::vector<std::string>& lines, const char* separator) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) {
            text += separator;
        }
        text += line;
    }
    return text;
}

// "0x2000-0x2003 = 0001 0002 ---- 0004"; "none in the file" when every location is blank.
std::string LocationsText(const ProgramCheck& check, const std::vector<ProgramLocation>& places) {
    if (places.empty()) {
        return "none on the device";
    }
    bool any = false;
    std::string values;
    const int digits = check.Map.WordAddressed ? 4 : 2;
    for (const ProgramLocation& place : places) {
        values += values.empty() ? "" : " ";
        if (place.Value) {
            any = true;
            values += image::HexText(*place.Value & check.Map.LocationMask, digits);
        } else {
            values += std::string(static_cast<std::size_t>(digits), '-');
        }
    }
    if (!any) {
        return "none in the file";
    }
    const DeviceMemoryMap& map = check.Map;
    const std::string range = places.size() == 1 ? map.AddressText(places.front().Address)
                                                 : map.AddressText(places.front().Address) + "-" +
                                                       map.AddressText(places.back().Address);
    return range + " = " + values;
}

}  // namespace

std::string ChecksumText(std::uint16_t checksum) {
    return "0x" + image::HexText(checksum, 4);
}

std::vector<std::string> SummaryLines(const ProgramCheck& check) {
    const ProgramSummary& s = check.Summary;
    std::vector<std::string> lines;
    lines.push_back(s.File + " for " + s.Device + " (" + PicFamilyName(s.Family) + ")");
    lines.push_back("Program memory: " + std::to_string(s.ProgramUsed) + " of " +
                    std::to_string(s.ProgramSize) + " " + check.Map.UnitName() + " used");
    lines.push_back(s.EepromSize == 0 ? std::string("Data EEPROM: none on the device")
                                      : "Data EEPROM: " + std::to_string(s.EepromUsed) + " of " +
                                            std::to_string(s.EepromSize) + " bytes used");
    lines.push_back("Configuration: " + LocationsText(check, s.Configuration));
    if (!s.UserId.empty()) {
        lines.push_back("ID locations: " + LocationsText(check, s.UserId));
    }
    lines.push_back("Checksum: " + ChecksumText(s.Checksum));
    return lines;
}

std::vector<std::string> FindingLines(const ProgramCheck& check) {
    std::vector<std::string> lines;
    for (const CheckFinding& f : check.Findings) {
        lines.push_back((f.Severity == CheckSeverity::Refused ? "Refused: " : "Warning: ") +
                        f.Text);
    }
    if (lines.empty()) {
        lines.push_back("Nothing in the file that does not fit " + check.Summary.Device + ".");
    }
    return lines;
}

std::string CheckReviewText(const ProgramCheck& check) {
    const std::string summary = Join(SummaryLines(check), "\r");
    const std::string findings = Join(FindingLines(check), "\r");
    if (check.Refused()) {
        return "The slot is not built.\r" + findings + "\r\r" + summary;
    }
    return summary + "\r\r" + findings + "\r\r" +
           (check.HasWarnings() ? "Build the slot anyway?" : "Build the slot?");
}

}  // namespace velto
