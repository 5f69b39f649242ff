#pragma once

#include <cstdint>
#include <vector>

namespace velto {

// Every wait of the programmer protocol goes through a clock, so tests run the specified
// waits without sleeping.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual void Sleep(std::uint32_t milliseconds) = 0;
    // Milliseconds since an arbitrary start; only differences are meaningful.
    virtual std::uint64_t NowMs() const = 0;
};

class SystemClock final : public Clock {
  public:
    void Sleep(std::uint32_t milliseconds) override;
    std::uint64_t NowMs() const override;
};

// Advances instantly and remembers each wait.
class VirtualClock final : public Clock {
  public:
    void Sleep(std::uint32_t milliseconds) override {
        waits_.push_back(milliseconds);
        now_ += milliseconds;
    }
    std::uint64_t NowMs() const override { return now_; }

    const std::vector<std::uint32_t>& Waits() const { return waits_; }
    void ClearWaits() { waits_.clear(); }

  private:
    std::vector<std::uint32_t> waits_;
    std::uint64_t now_ = 0;
};

}  // namespace velto
