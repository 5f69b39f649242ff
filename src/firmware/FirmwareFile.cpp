#include "firmware/FirmwareFile.h"

#include "image/ISPDefs.h"

namespace velto::firmware {

namespace {

TCtsCipher MakeFirmwareCipher() {
    const auto* phrase = reinterpret_cast<const std::uint8_t*>(kFirmwareKeyPhrase.data());
    const auto key = Ripemd256({phrase, kFirmwareKeyPhrase.size()});
    return TCtsCipher(key);
}

int HexNibble(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

const TCtsCipher& FirmwareCipher() {
    // Immutable once built; keying Blowfish costs about 500 block encryptions.
    static const TCtsCipher cipher = MakeFirmwareCipher();
    return cipher;
}

std::string FirmwareNotFoundMessage(const std::filesystem::path& file) {
    return "Firmware file not found\r" + file.string() + "\rClosing...";
}

std::string FirmwareCorruptedMessage(const std::filesystem::path& file) {
    return "Firmware file Corrupted\r" + file.string() + "\rClosing...";
}

std::string FirmwareVersionText(std::uint8_t version) {
    return ISPDefs::HexText(version, 2);
}

std::string IntegrityLine(const std::vector<std::string>& linesAfterIt) {
    std::string text;
    for (const std::string& line : linesAfterIt) {
        text += line;
        text += "\r\n";
    }
    const auto digest =
        Ripemd256({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    return Base64Encode(digest);
}

std::optional<Bytes> HexTextToBytes(std::string_view text) {
    Bytes bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (HexNibble(text[i]) < 0) {
            return std::nullopt;
        }
    }
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(HexNibble(text[i]) * 16 + HexNibble(text[i + 1])));
    }
    return bytes;
}

std::string BytesToHexText(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

std::optional<std::string> DecryptFirmwareLine(std::string_view cipherLine) {
    const auto cipher = HexTextToBytes(cipherLine);
    if (!cipher) {
        return std::nullopt;
    }
    const Bytes plain = FirmwareCipher().Decrypt(*cipher);
    return std::string(plain.begin(), plain.end());
}

std::string EncryptFirmwareLine(std::string_view plainLine) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(plainLine.data());
    return BytesToHexText(FirmwareCipher().Encrypt({bytes, plainLine.size()}));
}

std::optional<TFirmwareText> DecryptFirmwareLines(const std::vector<std::string>& lines) {
    if (lines.empty()) {
        return std::nullopt;
    }
    const std::vector<std::string> rest(lines.begin() + 1, lines.end());
    if (IntegrityLine(rest) != lines.front()) {
        return std::nullopt;
    }
    TFirmwareText result;
    result.hexLines.reserve(rest.size());
    for (const std::string& line : rest) {
        auto plain = DecryptFirmwareLine(line);
        if (!plain) {
            return std::nullopt;
        }
        result.hexLines.push_back(std::move(*plain));
    }
    if (!result.hexLines.empty()) {
        result.version = std::move(result.hexLines.front());
        result.hexLines.erase(result.hexLines.begin());
    }
    return result;
}

std::vector<std::string> PackFirmwareLines(const std::vector<std::string>& hexLines,
                                           std::uint8_t version) {
    std::vector<std::string> lines;
    lines.reserve(hexLines.size() + 2);
    lines.emplace_back();  // the integrity line, once the rest is known
    lines.push_back(EncryptFirmwareLine(FirmwareVersionText(version)));
    for (const std::string& line : hexLines) {
        if (!line.empty()) {
            lines.push_back(EncryptFirmwareLine(line));
        }
    }
    lines.front() = IntegrityLine({lines.begin() + 1, lines.end()});
    return lines;
}

}  // namespace velto::firmware
