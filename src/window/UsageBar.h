#pragma once

#include <utility>

#include "window/Controls.h"
#include "window/ProgrammerUsage.h"

namespace velto::ui {

// The bar beside the slot list that pictures how full the programmer is: one segment per slot,
// as wide as its pages, and the free pages behind them. Front ends draw it from `Usage()`.
class UsageBar : public Control {
  public:
    using Control::Control;

    const ProgrammerUsage& Usage() const { return usage_; }
    void SetUsage(ProgrammerUsage usage) {
        usage_ = std::move(usage);
        Changed();
    }
    // The numbers, for a tooltip.
    std::string Summary() const { return usage_.PagesTotal > 0 ? UsageSummaryText(usage_) : ""; }

  private:
    ProgrammerUsage usage_;
};

}  // namespace velto::ui
