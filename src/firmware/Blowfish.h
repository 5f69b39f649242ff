#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace velto::firmware {

using Block = std::array<std::uint8_t, 8>;

// The Blowfish block cipher (64-bit blocks, big-endian halves), keyed once. Keys are 4 to 56
// bytes long; other lengths throw std::invalid_argument.
class Blowfish {
  public:
    explicit Blowfish(std::span<const std::uint8_t> key);
    ~Blowfish();
    Blowfish(Blowfish&&) noexcept;
    Blowfish& operator=(Blowfish&&) noexcept;

    Block EncryptBlock(const Block& plain) const;
    Block DecryptBlock(const Block& cipher) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velto::firmware
