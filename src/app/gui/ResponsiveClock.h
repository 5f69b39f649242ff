#pragma once

#include <cstdint>
#include <functional>

#include "link/Clock.h"

namespace velto::gui {

// The protocol's waits, cut into short slices with the application's pending work handled
// between them, so the windows keep painting while the link waits. `pump` must not run the
// user's input (a click would start another operation in the middle of this one).
class ResponsiveClock final : public Clock {
  public:
    static constexpr std::uint32_t kSliceMs = 25;

    ResponsiveClock(Clock& inner, std::function<void()> pump)
        : inner_(inner), pump_(std::move(pump)) {}

    void Sleep(std::uint32_t milliseconds) override;
    std::uint64_t NowMs() const override { return inner_.NowMs(); }

  private:
    Clock& inner_;
    std::function<void()> pump_;
};

// Handles pending events except the user's input.
void PumpWithoutInput();

}  // namespace velto::gui
