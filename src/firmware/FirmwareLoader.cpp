#include "firmware/FirmwareLoader.h"

#include <fstream>
#include <sstream>

#include "image/FileLoader.h"
#include "image/HexFormats.h"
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
    std::optional<TFirmwareText> firmware = DecryptFirmwareText(*text);
    if (!firmware) {
        throw EISPException(FirmwareCorruptedMessage(file));
    }
    if (expectedVersion && firmware->version != FirmwareVersionText(*expectedVersion)) {
        throw EISPException(std::string(kFirmwareVersionIncorrectMessage));
    }
    return std::move(*firmware);
}

THexList BuildFirmwareImage(const std::vector<std::string>& hexLines, std::uint32_t flashSize,
                            const std::filesystem::path& file) {
    THexList image(flashSize);
    try {
        LoadHexLines(image, hexLines);
    } catch (const EHexDamaged&) {
        throw EISPException(FirmwareCorruptedMessage(file));
    } catch (const EHexFormatError&) {
        throw EISPException(FirmwareNoRecordsMessage(file));
    } catch (const ISPDefs::EISPException&) {
        throw EISPException(FirmwareTooLargeMessage(file, flashSize));
    }
    if (image.LastUsedAddress() < 0) {
        throw EISPException(FirmwareNoRecordsMessage(file));
    }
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
    THexList image =
        BuildFirmwareImage(firmware.hexLines, selection->ispFlashSize, selection->file);
    return {std::move(*selection), std::move(image)};
}

std::string PackFirmware(std::string_view intelHexText, std::uint8_t version) {
    std::vector<std::string> body{EncryptFirmwareLine(FirmwareVersionText(version))};
    for (const std::string_view line : hexformats::TLineList(intelHexText)) {
        if (!line.empty()) {
            body.push_back(EncryptFirmwareLine(line));
        }
    }
    std::string text = IntegrityLine(body);
    text += "\r\n";
    for (const std::string& line : body) {
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace velto::firmware
