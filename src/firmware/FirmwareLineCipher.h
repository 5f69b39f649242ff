#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "firmware/Blowfish.h"

namespace velto::firmware {

using Bytes = std::vector<std::uint8_t>;

// The `cmCTS` line chaining of the firmware files: a feedback register F starts at the
// initial vector V = Blowfish-encrypt(K, FF..FF) for every call, so each line stands alone.
// Whole blocks: C = E(P xor F), F := C xor F. A final part of n < 8 bytes is XORed with the
// first n bytes of E(F). The text is handled in pieces of 4096 bytes with F carried along.
class FirmwareLineCipher {
  public:
    static constexpr std::size_t kPieceSize = 4096;

    explicit FirmwareLineCipher(std::span<const std::uint8_t> key);

    Bytes Encrypt(std::span<const std::uint8_t> plain) const;
    Bytes Decrypt(std::span<const std::uint8_t> cipher) const;

    const Block& InitialVector() const { return iv_; }
    const Blowfish& BlockCipher() const { return blowfish_; }

  private:
    Blowfish blowfish_;
    Block iv_{};
};

// The RIPEMD-256 digest (32 bytes) of `data`.
std::array<std::uint8_t, 32> Ripemd256(std::span<const std::uint8_t> data);

// Standard Base64 (RFC 4648) without line breaks.
std::string Base64Encode(std::span<const std::uint8_t> data);

}  // namespace velto::firmware
