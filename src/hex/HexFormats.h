#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hex/HexFile.h"
#include "hex/MemoryImage.h"

// The hex families' detection, readers and writers, on views of the lines so that a large
// file is examined where it lies in memory.
namespace velto::hexformats {

// The lines of a text, split at CR LF, CR or LF as they are walked (a final line end does not
// start another line), or the lines of a list. Nothing is copied or indexed, so a text of
// millions of line ends costs no memory beyond itself; every walk starts from the first line.
class LineView {
  public:
    explicit LineView(std::string_view text) : text_(text) {}
    explicit LineView(const std::vector<std::string>& lines) : lines_(&lines) {}

    class const_iterator {
      public:
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;
        using pointer = const std::string_view*;
        using reference = const std::string_view&;

        const_iterator() = default;
        reference operator*() const { return line_; }
        pointer operator->() const { return &line_; }
        const_iterator& operator++() {
            at_ = next_;
            Load();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

      private:
        friend class LineView;
        const_iterator(const LineView* list, std::size_t at) : list_(list), at_(at) { Load(); }
        void Load();

        const LineView* list_ = nullptr;
        std::size_t at_ = 0;  // offset of the line in the text, or its index in the list
        std::size_t next_ = 0;
        std::string_view line_;
    };

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, Limit()); }
    bool empty() const { return Limit() == 0; }

  private:
    std::size_t Limit() const { return lines_ != nullptr ? lines_->size() : text_.size(); }

    std::string_view text_;
    const std::vector<std::string>* lines_ = nullptr;
};

// The format of the lines (Unknown when no family matches), nothing when there are no lines.
std::optional<HexFormat> DetectFormat(const LineView& lines);

// Stores the records of lines whose format `DetectFormat` gave as `format` (not Unknown). Lines
// that detection did not accept must not be passed: the readers trust their characters.
// Throws the image's exception for an address beyond it, HexFormatError for a record too
// short for the fields its type needs, and HexChecksumError for a record whose checksum differs
// or an S-record count that does not match the data records before it. Tells whether the
// lines ended with the format's closing record.
HexEnding ReadLines(MemoryImage& image, const LineView& lines, HexFormat format);

// Appends the image's text in the format (not Unknown) to `out`, each line ended by CR LF.
void WriteText(const MemoryImage& image, HexFormat format, std::string& out);

}  // namespace velto::hexformats
