#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "image/Hexlist2.h"

// The hex families' detection, readers and writers, on views of the lines so that a large
// file is examined where it lies in memory.
namespace velto::hexformats {

using TLineViews = std::vector<std::string_view>;

// Splits at CR LF, CR or LF; a final line end does not start another line.
TLineViews SplitLines(std::string_view text);

// The format code of the lines (0 when no family matches), -1 when there are no lines.
int DetectFormat(const TLineViews& lines);

// Stores the records of lines whose format `DetectFormat` gave as `format` (1..10). Lines
// that detection did not accept must not be passed: the readers trust their characters.
// Throws the image's exception for an address beyond it and EHexFormatError for a record
// too short for the fields its type needs.
void ReadLines(THexList& image, const TLineViews& lines, int format);

// Appends the image's text in the format (1..10) to `out`, each line ended by CR LF.
void WriteText(const THexList& image, int format, std::string& out);

}  // namespace velto::hexformats
