#include "firmware/FirmwareLineCipher.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/ripemd.h>

#include <algorithm>

namespace velto::firmware {

namespace {

enum class Direction { kEncrypt, kDecrypt };

// One piece of a line: whole blocks through the cipher, then the short tail from E(F).
void ProcessPiece(const Blowfish& cipher, Direction direction, const std::uint8_t* in,
                  std::size_t size, std::uint8_t* out, Block& feedback) {
    const std::size_t whole = size / 8 * 8;
    for (std::size_t offset = 0; offset < whole; offset += 8) {
        Block block{};
        if (direction == Direction::kEncrypt) {
            for (std::size_t i = 0; i < 8; ++i) {
                block[i] = static_cast<std::uint8_t>(in[offset + i] ^ feedback[i]);
            }
            const Block c = cipher.EncryptBlock(block);
            for (std::size_t i = 0; i < 8; ++i) {
                out[offset + i] = c[i];
                feedback[i] = static_cast<std::uint8_t>(c[i] ^ feedback[i]);
            }
        } else {
            for (std::size_t i = 0; i < 8; ++i) {
                block[i] = in[offset + i];
            }
            const Block p = cipher.DecryptBlock(block);
            for (std::size_t i = 0; i < 8; ++i) {
                out[offset + i] = static_cast<std::uint8_t>(p[i] ^ feedback[i]);
                feedback[i] = static_cast<std::uint8_t>(block[i] ^ feedback[i]);
            }
        }
    }
    if (whole < size) {
        const Block stream = cipher.EncryptBlock(feedback);
        for (std::size_t i = 0; whole + i < size; ++i) {
            out[whole + i] = static_cast<std::uint8_t>(in[whole + i] ^ stream[i]);
        }
        for (std::size_t i = 0; i < 8; ++i) {
            feedback[i] = static_cast<std::uint8_t>(stream[i] ^ feedback[i]);
        }
    }
}

Bytes ProcessLine(const Blowfish& cipher, const Block& iv, Direction direction,
                  std::span<const std::uint8_t> in) {
    Bytes out(in.size());
    Block feedback = iv;
    for (std::size_t offset = 0; offset < in.size(); offset += FirmwareLineCipher::kPieceSize) {
        const std::size_t size = std::min(FirmwareLineCipher::kPieceSize, in.size() - offset);
        ProcessPiece(cipher, direction, in.data() + offset, size, out.data() + offset, feedback);
    }
    return out;
}

}  // namespace

FirmwareLineCipher::FirmwareLineCipher(std::span<const std::uint8_t> key) : blowfish_(key) {
    Block ones{};
    ones.fill(0xFF);
    iv_ = blowfish_.EncryptBlock(ones);
}

Bytes FirmwareLineCipher::Encrypt(std::span<const std::uint8_t> plain) const {
    return ProcessLine(blowfish_, iv_, Direction::kEncrypt, plain);
}

Bytes FirmwareLineCipher::Decrypt(std::span<const std::uint8_t> cipher) const {
    return ProcessLine(blowfish_, iv_, Direction::kDecrypt, cipher);
}

std::array<std::uint8_t, 32> Ripemd256(std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, 32> digest{};
    static_assert(CryptoPP::RIPEMD256::DIGESTSIZE == 32);
    CryptoPP::RIPEMD256 hash;
    hash.CalculateDigest(digest.data(), data.data(), data.size());
    return digest;
}

std::string Base64Encode(std::span<const std::uint8_t> data) {
    std::string text;
    CryptoPP::StringSource source(data.data(), data.size(), true,
                                  new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text),
                                                              /*insertLineBreaks=*/false));
    return text;
}

}  // namespace velto::firmware
