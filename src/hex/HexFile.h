#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hex/MemoryImage.h"
#include "store/InputFile.h"

namespace velto {

// Hex-text formats: the result of detection and the argument of writing. The numbers are the
// format codes the user sees, and within a family a larger code needs more of the format (a
// segment record makes plain Intel HEX segmented), which detection relies on.
enum class HexFormat {
    Unknown = 0,
    IntelPlain = 1,
    IntelSegmented = 2,
    IntelLinear = 3,
    SRec16 = 4,
    SRec24 = 5,
    SRec32 = 6,
    ExtTektronix = 7,
    Tektronix = 8,
    WordListing = 9,
    ByteListing = 10,
};

// The text is not hex text of any family, or a record of it cannot be used (too short for
// the fields its type needs), or an image cannot be written in the requested format.
// An address beyond the image raises the image's own image::ImageError instead.
class HexFormatError : public image::ImageError {
  public:
    using ImageError::ImageError;
};

// A record of a recognised file is damaged: its checksum differs from the one its bytes give,
// or an S-record count differs from the number of data records before it. The message names
// the line ("Checksum error in line 3: expected 9F, found 9E"); InFile() names the file too
// ("Checksum error in prog.hex, line 3: expected 9F, found 9E").
class HexChecksumError : public HexFormatError {
  public:
    HexChecksumError(std::string what, std::size_t line, std::string detail);
    std::size_t Line() const { return line_; }
    HexChecksumError InFile(const std::filesystem::path& fileName) const;

  private:
    HexChecksumError(std::string what, std::size_t line, std::string detail, std::string message);
    std::string what_;
    std::size_t line_;
    std::string detail_;
};

// Whether a text ended with the record its format closes with (Intel HEX type 01, S7/S8/S9,
// the Tektronix formats' termination records). A text cut short at a line end reads without
// any error, so a caller that must have the whole file asks for this. The address listings
// have no closing record: Undefined.
enum class HexEnding { Met, Missing, Undefined };

// Reads and writes memory images as hex text. Stateless: every operation is class-level.
class HexFile {
  public:
    // Clears the image (size unchanged), reads the file's lines (CR LF, CR or LF ends) and
    // loads them. 0 = read; -1 = not recognised, or an address beyond the image's size.
    // A file that cannot be opened or read throws std::runtime_error naming the file.
    // `format` only switches detection on: whatever its value (codes outside 0..10 included)
    // the format is detected from the text. With `ending`, a read file's ending is stored there.
    static int LoadFromFile(const std::filesystem::path& fileName, MemoryImage& image,
                            HexFormat format, HexEnding* ending = nullptr);
    static int LoadFromLines(MemoryImage& image, const std::vector<std::string>& lines,
                             HexFormat format);
    // The format of the lines (Unknown when no family matches); nothing for no lines at all.
    static std::optional<HexFormat> DetectFormat(const std::vector<std::string>& lines);
    // Writes the image in the format's text, each line ended by CR LF, replacing the file only
    // once complete. 0 = written, 1 = any failure (nothing is thrown).
    static int SaveToFile(const std::filesystem::path& fileName, const MemoryImage& image,
                          HexFormat format);
    // The writer's lines for the image. Throws HexFormatError for Unknown or a code outside
    // 1..10, or an address the format cannot express (Tektronix and byte listings hold 16-bit
    // addresses, word listings 24-bit word addresses).
    static std::vector<std::string> SaveToLines(const MemoryImage& image, HexFormat format);
};

// The same operations for callers that want to tell the user why something failed.
// LoadHexFile / LoadHexText clear the image, detect and read; they return the format read
// and throw std::runtime_error (file unreadable), HexFormatError (not recognised, unusable
// record), HexChecksumError (a damaged record; LoadHexFile's message names the file) or
// image::ImageError (a record beyond the image). Earlier bytes are kept.
// The file may hold no more text than HexTextLimit of `describedBytes` (the image's size when
// not given); past it InputFileTooLarge names the file and the limit.
HexFormat LoadHexFile(const std::filesystem::path& fileName, MemoryImage& image);
HexFormat LoadHexFile(const std::filesystem::path& fileName, MemoryImage& image,
                      std::uint64_t describedBytes);
HexFormat LoadHexText(MemoryImage& image, std::string_view text);
HexFormat LoadHexLines(MemoryImage& image, const std::vector<std::string>& lines);
// The format of a text (see HexFile::DetectFormat), walked where it lies.
std::optional<HexFormat> DetectHexText(std::string_view text);
// The whole file text of the image in the format, lines ended by CR LF (throws like
// SaveToLines).
std::string FormatHexText(const MemoryImage& image, HexFormat format);

// "Intel HEX, plain", "S-records, 24-bit", ... for codes 1..10; "not recognised" otherwise.
std::string_view HexFormatName(HexFormat format);
// The format's code as the user sees it (1..10, 0 for Unknown).
constexpr int HexFormatCode(HexFormat format) {
    return static_cast<int>(format);
}

// Splits a file's text into lines at CR LF, CR or LF. A final line end does not start
// another line, so "" gives no lines and "\n" one empty line.
std::vector<std::string> ReadTextLines(const std::filesystem::path& fileName, std::uint64_t limit);
std::vector<std::string> SplitTextLines(std::string_view text);
// The whole text of a file of at most `limit` bytes; "-" reads standard input to its end.
// Throws InputFileTooLarge past the limit, std::runtime_error naming the file otherwise.
std::string ReadFileText(const std::filesystem::path& fileName, std::uint64_t limit);

// The most text a hex file of a memory of `memoryBytes` bytes can sensibly hold: every byte in
// a record of its own costs at most 20 characters (an Extended Tektronix record with an
// eight-digit address and its line end), and 64 KiB are left for comments and headers.
constexpr std::uint64_t HexTextLimit(std::uint64_t memoryBytes) {
    return memoryBytes * 20 + 0x10000;
}
// The most data a PIC program file can describe: the largest program memory with its data
// EEPROM, configuration and ID bytes stays well below it.
inline constexpr std::uint64_t kProgramFileMemoryBytes = 0x200000;

}  // namespace velto
