#include "firmware/FirmwareImage.h"

#include "hex/HexFile.h"
#include "hex/HexFormats.h"
#include "link/ProgrammerLink.h"
#include "store/InputFile.h"
#include "store/ProgramFiles.h"

namespace velto::firmware {

namespace {

// An encrypted line costs about twice its HEX text, and the largest controller's flash in
// one-byte records stays below 6 MiB of that.
constexpr std::uint64_t kFirmwareFileLimit = 8u << 20;

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
        throw ProgrammerError(FirmwareFolderMessage(file));
    }
    try {
        return ReadInputFile(file, kFirmwareFileLimit, "a firmware file");
    } catch (const InputFileTooLarge& tooLarge) {
        throw ProgrammerError(std::string(tooLarge.what()) + "\rClosing...");
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

}  // namespace

DecryptedFirmware ReadFirmwareFile(const std::filesystem::path& file,
                                   std::optional<std::uint8_t> expectedVersion) {
    const std::optional<std::string> text = ReadWholeFile(file);
    if (!text) {
        throw ProgrammerError(FirmwareNotFoundMessage(file));
    }
    std::optional<DecryptedFirmware> firmware = DecryptFirmwareText(*text);
    if (!firmware) {
        throw ProgrammerError(FirmwareCorruptedMessage(file));
    }
    if (expectedVersion && firmware->version != FirmwareVersionText(*expectedVersion)) {
        throw ProgrammerError(std::string(kFirmwareVersionIncorrectMessage));
    }
    return std::move(*firmware);
}

MemoryImage BuildFirmwareImage(const std::vector<std::string>& hexLines, std::uint32_t flashSize,
                               const std::filesystem::path& file) {
    MemoryImage image(flashSize);
    try {
        LoadHexLines(image, hexLines);
    } catch (const HexChecksumError&) {
        throw ProgrammerError(FirmwareCorruptedMessage(file));
    } catch (const HexFormatError&) {
        throw ProgrammerError(FirmwareNoRecordsMessage(file));
    } catch (const image::ImageError&) {
        throw ProgrammerError(FirmwareTooLargeMessage(file, flashSize));
    }
    if (image.LastUsedAddress() < 0) {
        throw ProgrammerError(FirmwareNoRecordsMessage(file));
    }
    return image;
}

FirmwareImage LoadFirmwareForController(const std::filesystem::path& programFolder,
                                        std::string_view signature, const IniFile& progsetting,
                                        const std::filesystem::path& requestedFile) {
    std::optional<FirmwareChoice> selection = SelectFirmware(signature, programFolder, progsetting);
    if (!selection) {
        const std::filesystem::path shown =
            requestedFile.is_absolute()
                ? requestedFile
                : ResolveFirmwareFile(programFolder, requestedFile.string());
        throw ProgrammerError(FirmwareNotFoundMessage(shown));
    }
    const DecryptedFirmware firmware =
        ReadFirmwareFile(selection->file, selection->expectedVersion);
    MemoryImage image =
        BuildFirmwareImage(firmware.hexLines, selection->ispFlashSize, selection->file);
    return {std::move(*selection), std::move(image)};
}

std::string PackFirmware(std::string_view intelHexText, std::uint8_t version) {
    std::vector<std::string> body{EncryptFirmwareLine(FirmwareVersionText(version))};
    for (const std::string_view line : hexformats::LineView(intelHexText)) {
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
