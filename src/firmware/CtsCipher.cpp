#include "firmware/CtsCipher.h"

#include <cryptopp/base64.h>
#include <cryptopp/blowfish.h>
#include <cryptopp/filters.h>
#include <cryptopp/ripemd.h>

#include <algorithm>
#include <stdexcept>

namespace velto::firmware {

struct TBlowfish::Impl {
    CryptoPP::Blowfish::Encryption encryption;
    CryptoPP::Blowfish::Decryption decryption;
};

TBlowfish::TBlowfish(std::span<const std::uint8_t> key) : impl_(std::make_unique<Impl>()) {
    if (key.size() < CryptoPP::Blowfish::MIN_KEYLENGTH ||
        key.size() > CryptoPP::Blowfish::MAX_KEYLENGTH) {
        throw std::invalid_argument("Blowfish keys are 4 to 56 bytes long");
    }
    impl_->encryption.SetKey(key.data(), key.size());
    impl_->decryption.SetKey(key.data(), key.size());
}

TBlowfish::~TBlowfish() = default;
TBlowfish::TBlowfish(TBlowfish&&) noexcept = default;
TBlowfish& TBlowfish::operator=(TBlowfish&&) noexcept = default;

Block TBlowfish::EncryptBlock(const Block& plain) const {
    Block out{};
    impl_->encryption.ProcessBlock(plain.data(), out.data());
    return out;
}

Block TBlowfish::DecryptBlock(const Block& cipher) const {
    Block out{};
    impl_->decryption.ProcessBlock(cipher.data(), out.data());
    return out;
}

namespace {

enum class Direction { kEncrypt, kDecrypt };

// One piece of a line: whole blocks through the cipher, then the short tail from E(F).
void ProcessPiece(const TBlowfish& cipher, Direction direction, const std::uint8_t* in,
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

Bytes ProcessLine(const TBlowfish& cipher, const Block& iv, Direction direction,
                  std::span<const std::uint8_t> in) {
    Bytes out(in.size());
    Block feedback = iv;
    for (std::size_t offset = 0; offset < in.size(); offset += TCtsCipher::kPieceSize) {
        const std::size_t size = std::min(TCtsCipher::kPieceSize, in.size() - offset);
        ProcessPiece(cipher, direction, in.data() + offset, size, out.data() + offset, feedback);
    }
    return out;
}

}  // namespace

TCtsCipher::TCtsCipher(std::span<const std::uint8_t> key) : blowfish_(key) {
    Block ones{};
    ones.fill(0xFF);
    iv_ = blowfish_.EncryptBlock(ones);
}

Bytes TCtsCipher::Encrypt(std::span<const std::uint8_t> plain) const {
    return ProcessLine(blowfish_, iv_, Direction::kEncrypt, plain);
}

Bytes TCtsCipher::Decrypt(std::span<const std::uint8_t> cipher) const {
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
