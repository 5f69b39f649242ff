#pragma once

#include <streambuf>
#include <string>

namespace velto::cli {

// What to do after "No USB devices found!": the set-up check, or the simulated programmer.
inline constexpr const char* kNoDevicesMessage = "No USB devices found!";
inline constexpr const char* kNoDevicesHint =
    "Hint: 'velto doctor' checks this computer's set-up for a real programmer; VELTO_LINK=sim "
    "runs velto on a simulated one.\n";

// A stream buffer put between velto's error stream and where it goes: it passes every
// character through at once (a question waits for its answer on the same line), and after the
// first line that holds "No USB devices found!" it adds the hint, once per run, whichever
// command printed the message and in whichever form.
class ErrorHints : public std::streambuf {
  public:
    explicit ErrorHints(std::streambuf* target) : target_(target) {}

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override { return target_->pubsync(); }

  private:
    std::streambuf* target_;
    std::string line_;
    bool hinted_ = false;
};

}  // namespace velto::cli
