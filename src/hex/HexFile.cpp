#include "hex/HexFile.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "hex/HexFormats.h"
#include "store/AtomicFile.h"

namespace velto {

namespace {

[[noreturn]] void FileFailure(const char* what, const std::filesystem::path& fileName, int error) {
    throw std::runtime_error(std::string(what) + " " + fileName.string() + ": " +
                             std::strerror(error));
}

}  // namespace

std::string ReadFileText(const std::filesystem::path& fileName) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    const bool standardInput = NamesStandardStream(fileName);
    std::unique_ptr<std::FILE, Closer> opened(standardInput ? nullptr
                                                            : std::fopen(fileName.c_str(), "rb"));
    std::FILE* file = standardInput ? stdin : opened.get();
    if (file == nullptr) {
        FileFailure("Cannot open", fileName, errno);
    }
    std::string text;
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(fileName, ec); !ec && !standardInput) {
        text.reserve(static_cast<std::size_t>(size));
    }
    std::array<char, 1 << 16> buffer;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        text.append(buffer.data(), n);
    }
    if (std::ferror(file)) {
        FileFailure("Cannot read", fileName, errno);
    }
    return text;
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
    const std::string text = ReadFileText(fileName);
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
    image.Clear();
    const std::string text = ReadFileText(fileName);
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

std::vector<std::string> ReadTextLines(const std::filesystem::path& fileName) {
    return SplitTextLines(ReadFileText(fileName));
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    const hexformats::LineView lines(text);
    return std::vector<std::string>(lines.begin(), lines.end());
}

}  // namespace velto
