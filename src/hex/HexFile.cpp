#include "hex/HexFile.h"

#include <array>
#include <stdexcept>

#include "hex/HexFormats.h"
#include "store/AtomicFile.h"
#include "store/InputFile.h"

namespace velto {

std::string ReadFileText(const std::filesystem::path& fileName, std::uint64_t limit) {
    return ReadInputFile(fileName, limit, "a hex file of this memory");
}

namespace {

HexFormat LoadViews(MemoryImage& image, const hexformats::LineView& lines,
                    HexEnding* ending = nullptr) {
    image.Clear();
    const std::optional<HexFormat> format = hexformats::DetectFormat(lines);
    if (!format || *format == HexFormat::Unknown) {
        throw HexFormatError(lines.empty() ? "The file is empty" : "Not a recognised hex format");
    }
    const HexEnding met = hexformats::ReadLines(image, lines, *format);
    if (ending != nullptr) {
        *ending = met;
    }
    return *format;
}

// The error result of the class-level operations; the reasons are for LoadHex* callers.
int ResultOf(MemoryImage& image, const hexformats::LineView& lines, HexEnding* ending = nullptr) {
    try {
        LoadViews(image, lines, ending);
        return 0;
    } catch (const image::ImageError&) {
        return -1;
    }
}

}  // namespace

HexChecksumError::HexChecksumError(std::string what, std::size_t line, std::string detail)
    : HexChecksumError(what, line, detail,
                       what + " in line " + std::to_string(line) + ": " + detail) {}

HexChecksumError::HexChecksumError(std::string what, std::size_t line, std::string detail,
                                   std::string message)
    : HexFormatError(message), what_(std::move(what)), line_(line), detail_(std::move(detail)) {}

HexChecksumError HexChecksumError::InFile(const std::filesystem::path& fileName) const {
    return HexChecksumError(
        what_, line_, detail_,
        what_ + " in " + fileName.string() + ", line " + std::to_string(line_) + ": " + detail_);
}

int HexFile::LoadFromFile(const std::filesystem::path& fileName, MemoryImage& image, HexFormat,
                          HexEnding* ending) {
    image.Clear();
    const std::string text = ReadFileText(fileName, HexTextLimit(image.Size()));
    return ResultOf(image, hexformats::LineView(text), ending);
}

int HexFile::LoadFromLines(MemoryImage& image, const std::vector<std::string>& lines, HexFormat) {
    return ResultOf(image, hexformats::LineView(lines));
}

std::optional<HexFormat> HexFile::DetectFormat(const std::vector<std::string>& lines) {
    return hexformats::DetectFormat(hexformats::LineView(lines));
}

int HexFile::SaveToFile(const std::filesystem::path& fileName, const MemoryImage& image,
                        HexFormat format) {
    try {
        WriteFileAtomically(fileName, FormatHexText(image, format));
        return 0;
    } catch (...) {
        return 1;
    }
}

std::vector<std::string> HexFile::SaveToLines(const MemoryImage& image, HexFormat format) {
    return SplitTextLines(FormatHexText(image, format));
}

HexFormat LoadHexFile(const std::filesystem::path& fileName, MemoryImage& image) {
    return LoadHexFile(fileName, image, image.Size());
}

HexFormat LoadHexFile(const std::filesystem::path& fileName, MemoryImage& image,
                      std::uint64_t describedBytes) {
    image.Clear();
    const std::string text = ReadFileText(fileName, HexTextLimit(describedBytes));
    try {
        return LoadViews(image, hexformats::LineView(text));
    } catch (const HexChecksumError& damaged) {
        throw damaged.InFile(fileName);
    }
}

HexFormat LoadHexText(MemoryImage& image, std::string_view text) {
    return LoadViews(image, hexformats::LineView(text));
}

HexFormat LoadHexLines(MemoryImage& image, const std::vector<std::string>& lines) {
    return LoadViews(image, hexformats::LineView(lines));
}

std::optional<HexFormat> DetectHexText(std::string_view text) {
    return hexformats::DetectFormat(hexformats::LineView(text));
}

std::string FormatHexText(const MemoryImage& image, HexFormat format) {
    std::string text;
    hexformats::WriteText(image, format, text);
    return text;
}

std::string_view HexFormatName(HexFormat format) {
    static constexpr std::array<std::string_view, 11> kNames{
        "not recognised",    "Intel HEX, plain",  "Intel HEX, segmented", "Intel HEX, linear",
        "S-records, 16-bit", "S-records, 24-bit", "S-records, 32-bit",    "Extended Tektronix",
        "Tektronix",         "word listing",      "byte listing"};
    const int code = HexFormatCode(format);
    return code >= 0 && code < static_cast<int>(kNames.size())
               ? kNames[static_cast<std::size_t>(code)]
               : kNames[0];
}

std::vector<std::string> ReadTextLines(const std::filesystem::path& fileName, std::uint64_t limit) {
    return SplitTextLines(ReadFileText(fileName, limit));
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    const hexformats::LineView lines(text);
    return std::vector<std::string>(lines.begin(), lines.end());
}

}  // namespace velto
