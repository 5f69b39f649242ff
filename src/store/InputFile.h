#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velto {

// A file that holds more than its kind can: read no further than the limit, and tell the user
// which file and which limit.
class InputFileTooLarge : public std::runtime_error {
  public:
    InputFileTooLarge(const std::filesystem::path& file, std::uint64_t limit,
                      std::string_view kind);
    std::uint64_t Limit() const { return limit_; }

  private:
    std::uint64_t limit_;
};

// How long a pipe, FIFO or device named as an input may stay silent before it is given up.
inline constexpr int kInputIdleMilliseconds = 30'000;

// The whole contents of an input file, at most `limit` bytes; "-" reads standard input. `kind`
// says what the file is for the refusal ("a hex file of a 4096-byte memory").
//
// The file is opened without waiting: a FIFO that no program writes into reads as empty
// instead of blocking the open, and a pipe or device that sends nothing for
// kInputIdleMilliseconds is given up. A stop signal while waiting for such an input ends the
// read. Throws InputFileTooLarge past the limit (a regular file before anything is read), and
// std::runtime_error naming the file for every other failure.
std::string ReadInputFile(const std::filesystem::path& file, std::uint64_t limit,
                          std::string_view kind);

// Whether the file can be opened for reading, checked without waiting on a FIFO or device; 0,
// or the errno that tells why not (EISDIR for a folder).
int InputOpenError(const std::filesystem::path& file);

}  // namespace velto
