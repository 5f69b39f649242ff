#include "firmware/Blowfish.h"

#include <cryptopp/blowfish.h>

#include <stdexcept>

namespace velto::firmware {

struct Blowfish::Impl {
    CryptoPP::Blowfish::Encryption encryption;
    CryptoPP::Blowfish::Decryption decryption;
};

Blowfish::Blowfish(std::span<const std::uint8_t> key) : impl_(std::make_unique<Impl>()) {
    if (key.size() < CryptoPP::Blowfish::MIN_KEYLENGTH ||
        key.size() > CryptoPP::Blowfish::MAX_KEYLENGTH) {
        throw std::invalid_argument("Blowfish keys are 4 to 56 bytes long");
    }
    impl_->encryption.SetKey(key.data(), key.size());
    impl_->decryption.SetKey(key.data(), key.size());
}

Blowfish::~Blowfish() = default;
Blowfish::Blowfish(Blowfish&&) noexcept = default;
Blowfish& Blowfish::operator=(Blowfish&&) noexcept = default;

Block Blowfish::EncryptBlock(const Block& plain) const {
    Block out{};
    impl_->encryption.ProcessBlock(plain.data(), out.data());
    return out;
}

Block Blowfish::DecryptBlock(const Block& cipher) const {
    Block out{};
    impl_->decryption.ProcessBlock(cipher.data(), out.data());
    return out;
}

}  // namespace velto::firmware
