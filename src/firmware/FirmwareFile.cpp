#include "firmware/FirmwareFile.h"

#include <cryptopp/ripemd.h>

#include "hex/HexFormats.h"
#include "hex/HexText.h"

namespace velto::firmware {

namespace {

FirmwareLineCipher MakeFirmwareCipher() {
    const auto* phrase = reinterpret_cast<const std::uint8_t*>(kFirmwareKeyPhrase.data());
    const auto key = Ripemd256({phrase, kFirmwareKeyPhrase.size()});
    return FirmwareLineCipher(key);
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

using hexformats::LineView;

// Base64 of the RIPEMD-256 digest of the lines from `from`, each followed by CR LF, hashed as
// they are walked.
std::string IntegrityOf(LineView::const_iterator from, LineView::const_iterator to) {
    CryptoPP::RIPEMD256 hash;
    static constexpr CryptoPP::byte kLineEnd[] = {'\r', '\n'};
    for (; from != to; ++from) {
        hash.Update(reinterpret_cast<const CryptoPP::byte*>(from->data()), from->size());
        hash.Update(kLineEnd, sizeof kLineEnd);
    }
    std::array<std::uint8_t, CryptoPP::RIPEMD256::DIGESTSIZE> digest{};
    hash.Final(digest.data());
    return Base64Encode(digest);
}

std::optional<DecryptedFirmware> Decrypt(const LineView& lines) {
    auto line = lines.begin();
    if (line == lines.end()) {
        return std::nullopt;
    }
    const std::string_view integrity = *line;
    ++line;
    if (IntegrityOf(line, lines.end()) != integrity) {
        return std::nullopt;
    }
    DecryptedFirmware result;
    bool versionRead = false;
    for (; line != lines.end(); ++line) {
        auto plain = DecryptFirmwareLine(*line);
        if (!plain) {
            return std::nullopt;
        }
        if (!versionRead) {
            result.version = std::move(*plain);
            versionRead = true;
        } else if (!plain->empty()) {
            result.hexLines.push_back(std::move(*plain));
        }
    }
    return result;
}

}  // namespace

const FirmwareLineCipher& FirmwareCipher() {
    // Immutable once built; keying Blowfish costs about 500 block encryptions.
    static const FirmwareLineCipher cipher = MakeFirmwareCipher();
    return cipher;
}

std::string FirmwareNotFoundMessage(const std::filesystem::path& file) {
    return "Firmware file not found\r" + file.string() + "\rClosing...";
}

std::string FirmwareFolderMessage(const std::filesystem::path& file) {
    return "Firmware file is a folder\r" + file.string() + "\rClosing...";
}

std::string FirmwareCorruptedMessage(const std::filesystem::path& file) {
    return "Firmware file Corrupted\r" + file.string() + "\rClosing...";
}

std::string FirmwareNoRecordsMessage(const std::filesystem::path& file) {
    return "Firmware file holds no firmware\r" + file.string() + "\rClosing...";
}

std::string FirmwareTooLargeMessage(const std::filesystem::path& file, std::uint32_t flashSize) {
    return "Firmware file does not fit the controller's " + std::to_string(flashSize) +
           " bytes of flash\r" + file.string() + "\rClosing...";
}

std::string FirmwareVersionText(std::uint8_t version) {
    return image::HexText(version, 2);
}

std::string IntegrityLine(const std::vector<std::string>& linesAfterIt) {
    const LineView lines(linesAfterIt);
    return IntegrityOf(lines.begin(), lines.end());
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

std::optional<DecryptedFirmware> DecryptFirmwareLines(const std::vector<std::string>& lines) {
    return Decrypt(LineView(lines));
}

std::optional<DecryptedFirmware> DecryptFirmwareText(std::string_view text) {
    return Decrypt(LineView(text));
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
