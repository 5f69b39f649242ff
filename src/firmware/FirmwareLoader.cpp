#include "firmware/FirmwareLoader.h"

#include <fstream>
#include <sstream>

#include "image/FileLoader.h"
#include "link/ReadProgrammer.h"
#include "store/ProgramFiles.h"

namespace velto::firmware {

namespace {

using ReadProgrammer::EISPException;

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        return std::nullopt;
    }
    std::ostringstream text;
    if (in.peek() != std::ifstream::traits_type::eof()) {
        text << in.rdbuf();
    }
    if (in.bad()) {
        return std::nullopt;
    }
    return std::move(text).str();
}

}  // namespace

TFirmwareText ReadFirmwareFile(const std::filesystem::path& file,
                               std::optional<std::uint8_t> expectedVersion) {
    const std::optional<std::string> text = ReadWholeFile(file);
    if (!text) {
        throw EISPException(FirmwareNotFoundMessage(file));
    }
    std::optional<TFirmwareText> firmware = DecryptFirmwareLines(SplitTextLines(*text));
    if (!firmware) {
        throw EISPException(FirmwareCorruptedMessage(file));
    }
    if (expectedVersion && firmware->version != FirmwareVersionText(*expectedVersion)) {
        throw EISPException(std::string(kFirmwareVersionIncorrectMessage));
    }
    return std::move(*firmware);
}

THexList BuildFirmwareImage(const std::vector<std::string>& hexLines, std::uint32_t flashSize) {
    THexList image(flashSize);
    TFileLoader::LoadFromLines(image, hexLines, hf_Unknown);
    return image;
}

TFirmwareImage LoadFirmwareForController(const std::filesystem::path& programFolder,
                                         std::string_view signature, const IniFile& progsetting,
                                         const std::filesystem::path& requestedFile) {
    std::optional<TFirmwareSelection> selection =
        SelectFirmware(signature, programFolder, progsetting);
    if (!selection) {
        const std::filesystem::path shown =
            requestedFile.is_absolute() ? requestedFile
                                        : ResolveProgramFile(programFolder, requestedFile.string());
        throw EISPException(FirmwareNotFoundMessage(shown));
    }
    const TFirmwareText firmware = ReadFirmwareFile(selection->file, selection->expectedVersion);
    THexList image = BuildFirmwareImage(firmware.hexLines, selection->ispFlashSize);
    return {std::move(*selection), std::move(image)};
}

std::string PackFirmware(std::string_view intelHexText, std::uint8_t version) {
    std::string text;
    for (const std::string& line :
         PackFirmwareLines(SplitTextLines(std::string(intelHexText)), version)) {
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace velto::firmware
