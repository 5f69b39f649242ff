#include "app/cli/TerminalProgress.h"

#include <algorithm>
#include <ostream>

#include "app/cli/TerminalPrompter.h"
#include "app/shared/DurationText.h"

namespace velto::cli {

using shared::FormatDuration;
using shared::TimeLeftMs;

namespace {

constexpr int kBarWidth = 30;

}  // namespace

std::string ProgressLine(std::int32_t position, std::int32_t max, std::uint64_t elapsedMs) {
    const std::int64_t done = max > 0 ? std::min<std::int64_t>(std::max(position, 0), max) : 0;
    const int filled = max > 0 ? static_cast<int>(done * kBarWidth / max) : 0;
    std::string line = "[";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kBarWidth - filled), '-');
    line.append("] ").append(std::to_string(done)).append("/").append(std::to_string(max));
    line.append("  elapsed ").append(FormatDuration(elapsedMs)).append("  left ");
    const auto left = TimeLeftMs(position, max, elapsedMs);
    line += left ? FormatDuration(*left) : "?";
    return line;
}

TerminalProgressView::TerminalProgressView(std::ostream& err, const Clock& clock, bool terminal)
    : err_(err), clock_(clock), terminal_(terminal) {}

void TerminalProgressView::SetCaption(const std::string& caption) {
    caption_ = caption;
}

void TerminalProgressView::SetMessage(const std::string& message) {
    if (message == message_) {
        return;
    }
    EndBar();
    message_ = message;
    err_ << caption_ << ": " << TerminalText(message) << "\n";
    err_.flush();
}

void TerminalProgressView::SetProgress(std::int32_t position, std::int32_t max) {
    if (max != max_) {
        // A new bar: its times count from here.
        EndBar();
        max_ = max;
        startMs_ = clock_.NowMs();
        drawnPercent_ = -1;
    }
    const std::int32_t percent =
        max > 0 ? static_cast<std::int32_t>(std::int64_t{position} * 100 / max) : 0;
    if (!terminal_) {
        // A line when the work passes a tenth, the last step counting as the tenth tenth (the
        // start is told by the step's own line).
        const bool last = position >= max - 1;
        const std::int32_t tenth = last ? 10 : std::clamp(percent, 0, 100) / 10;
        if (tenth <= std::max(drawnPercent_, 0)) {
            return;
        }
        drawnPercent_ = tenth;
        err_ << ProgressLine(position, max, clock_.NowMs() - startMs_) << "\n";
        err_.flush();
        return;
    }
    // Every whole percent, and the last step so the bar ends where the operation did.
    if (percent == drawnPercent_ && position < max - 1) {
        return;
    }
    drawnPercent_ = percent;
    err_ << "\r" << ProgressLine(position, max, clock_.NowMs() - startMs_);
    err_.flush();
    barOpen_ = true;
}

void TerminalProgressView::Close() {
    EndBar();
}

void TerminalProgressView::EndBar() {
    if (barOpen_) {
        err_ << "\n";
        err_.flush();
        barOpen_ = false;
    }
}

std::unique_ptr<ProgressView> TerminalProgressFactory::OpenProgressView() {
    if (quiet_) {
        return std::make_unique<NullProgressView>();
    }
    return std::make_unique<TerminalProgressView>(err_, clock_, terminal_);
}

}  // namespace velto::cli
