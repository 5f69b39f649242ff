#include "app/cli/TerminalProgress.h"

#include <ostream>

#include "app/cli/TerminalPrompter.h"

namespace velto::cli {

namespace {

constexpr int kBarWidth = 30;

}  // namespace

std::string FormatDuration(std::uint64_t milliseconds) {
    const std::uint64_t seconds = milliseconds / 1000;
    const std::uint64_t h = seconds / 3600;
    const std::uint64_t m = seconds / 60 % 60;
    const std::uint64_t s = seconds % 60;
    auto two = [](std::uint64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return h > 0 ? std::to_string(h) + ":" + two(m) + ":" + two(s)
                 : std::to_string(m) + ":" + two(s);
}

std::string ProgressLine(std::int32_t position, std::int32_t max, std::uint64_t elapsedMs) {
    const std::int64_t done = max > 0 ? std::min<std::int64_t>(std::max(position, 0), max) : 0;
    const int filled = max > 0 ? static_cast<int>(done * kBarWidth / max) : 0;
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), '-') + "] " +
                       std::to_string(done) + "/" + std::to_string(max) + "  elapsed " +
                       FormatDuration(elapsedMs) + "  left ";
    if (done > 0) {
        const auto left =
            elapsedMs * static_cast<std::uint64_t>(max - done) / static_cast<std::uint64_t>(done);
        line += FormatDuration(left);
    } else {
        line += "?";
    }
    return line;
}

TerminalProgressView::TerminalProgressView(std::ostream& err, const Clock& clock)
    : err_(err), clock_(clock) {}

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

}  // namespace velto::cli
