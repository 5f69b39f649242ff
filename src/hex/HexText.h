#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velto::image {

// One byte of flags per image address.
enum ByteStatusFlag : std::uint8_t {
    ps_normal = 1u << 0,
    ps_programmed = 1u << 1,
    ps_verified = 1u << 2,
    ps_failed = 1u << 3,
    ps_read = 1u << 4,
};
using ByteStatus = std::uint8_t;

// Raised by the memory image and caught by the hex file reader. Unlike the link's exception of
// the same name it carries a second text; `showNow` exists for callers that want the message
// boxed at once, which this layer (having no user interface) leaves to whoever catches it.
class ImageError : public std::runtime_error {
  public:
    ImageError(const std::string& message, std::string extra = {}, bool showNow = false)
        : std::runtime_error(message), extra_(std::move(extra)), showNow_(showNow) {}
    const std::string& Extra() const { return extra_; }
    bool ShowNow() const { return showNow_; }

  private:
    std::string extra_;
    bool showNow_;
};

// Hex text helpers shared by every reader and writer.
int HexDigitValue(char c);
std::uint8_t HexByte(char high, char low);
std::uint8_t HexByte(const std::string& text, std::size_t pos);
std::uint16_t HexWord(const std::string& text, std::size_t pos);
std::uint32_t HexLong(const std::string& text);
std::string PadLeft(std::string text, char fill, std::size_t length);
// Upper-case hex text of value with at least `digits` digits.
std::string HexText(std::uint32_t value, int digits);

}  // namespace velto::image
