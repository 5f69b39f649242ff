#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image/Hexlist2.h"

namespace velto {

// Hex-text format codes: the result of detection and the argument of writing.
enum THexFormat : int {
    hf_Unknown = 0,
    hf_IntelPlain = 1,
    hf_IntelSegmented = 2,
    hf_IntelLinear = 3,
    hf_SRec16 = 4,
    hf_SRec24 = 5,
    hf_SRec32 = 6,
    hf_ExtTektronix = 7,
    hf_Tektronix = 8,
    hf_WordListing = 9,
    hf_ByteListing = 10,
};

// Reads and writes memory images as hex text. Stateless: every operation is class-level.
class TFileLoader {
public:
    // Clears the image (size unchanged), reads the file's lines (CR LF, CR or LF ends) and
    // loads them. 0 = read; -1 = not recognised, or an address beyond the image's size.
    // A file that cannot be opened or read throws std::runtime_error naming the file.
    static int LoadFromFile(const std::filesystem::path& fileName, THexList& image, int format);
    static int LoadFromLines(THexList& image, const std::vector<std::string>& lines, int format);
    // The format code of the lines; -1 for no lines at all.
    static int DetectFormat(const std::vector<std::string>& lines);
    // Writes the image in the format's text, each line ended by CR LF, replacing the file only
    // once complete. 0 = written, 1 = any failure (nothing is thrown).
    static int SaveToFile(const std::filesystem::path& fileName, const THexList& image,
                          int format);
    // The writer's lines for the image (throws ISPDefs::EISPException like the image does).
    static std::vector<std::string> SaveToLines(const THexList& image, int format);
};

// Splits a file's text into lines at CR LF, CR or LF.
std::vector<std::string> ReadTextLines(const std::filesystem::path& fileName);
std::vector<std::string> SplitTextLines(const std::string& text);

}  // namespace velto
