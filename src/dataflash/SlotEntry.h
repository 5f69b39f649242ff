#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velto {

// Every slot begins with a header of this many bytes; the directory is the chain of headers.
inline constexpr std::size_t kSlotHeaderSize = 128;
using SlotHeaderBytes = std::array<std::uint8_t, kSlotHeaderSize>;

// Where the directory's fields sit in a slot header.
namespace SlotHeaderLayout {
inline constexpr std::size_t NextPage = 0;   // 2 bytes, little-endian
inline constexpr std::size_t Mark = 2;       // 0x00 in every valid header
inline constexpr std::size_t PageCount = 3;  // 2 bytes, little-endian
inline constexpr std::size_t Description = 6;
inline constexpr std::size_t DescriptionLength = 32;
// 3 bytes, little-endian, of the code that follows the header; NoCode in an Empty slot.
inline constexpr std::size_t CodeLength = 38;
inline constexpr std::uint32_t NoCode = 0xFFFFFF;
inline constexpr std::size_t Filename = 95;
inline constexpr std::size_t FilenameLength = 20;
inline constexpr std::size_t Device = 116;
inline constexpr std::size_t DeviceLength = 12;
}  // namespace SlotHeaderLayout

// The character filter for the file name and device fields: the bytes that pass unchanged,
// every other byte reads as a blank.
char FilterSlotChar(std::uint8_t byte);
std::string FilterSlotText(const std::uint8_t* bytes, std::size_t count);
// A field without the blanks that pad it to its width.
std::string TrimPadding(std::string text);
// A slot's number as descriptions and messages show it: three digits ("004").
std::string SlotNumberText(std::int32_t number);

// Field numbers of `Find` and `Matches`.
enum class EntryField {
    Filename = 1,
    Description = 2,
    FilenameThenDescription = 3,
};

// One slot of the programmer as the directory describes it.
class SlotEntry {
  public:
    SlotEntry(std::int32_t startPage, std::int32_t nextPage, std::int32_t pageCount,
              std::string description, std::string filename, std::string device,
              const SlotHeaderBytes& header);

    std::int32_t StartPage() const { return startPage_; }
    std::int32_t NextPage() const { return nextPage_; }
    std::int32_t PageCount() const { return pageCount_; }
    const std::string& Description() const { return description_; }
    const std::string& Filename() const { return filename_; }
    const std::string& Device() const { return device_; }
    const SlotHeaderBytes& Header() const { return header_; }

    void SetStartPage(std::int32_t value) { startPage_ = value; }
    void SetNextPage(std::int32_t value) { nextPage_ = value; }
    void SetPageCount(std::int32_t value) { pageCount_ = value; }

    // Field 1 tests `Filename`, any other value `Description`. Without `partial` the text must
    // equal the whole field, trailing blanks included.
    bool Matches(const std::string& text, EntryField field, bool partial, bool caseSensitive) const;

  private:
    std::int32_t startPage_;
    std::int32_t nextPage_;
    std::int32_t pageCount_;
    std::string description_;
    std::string filename_;
    std::string device_;
    SlotHeaderBytes header_;
};

}  // namespace velto
