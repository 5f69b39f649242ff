#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velto {

// How a command that changes a programmer ended, for the write log.
enum class WriteOutcome {
    Done,      // every page written (and read back when verifying)
    Failed,    // the write failed; the message says what the programmer holds now
    Refused,   // stopped before the first page: the user said No, or the slot cannot be made
    Repaired,  // a write cut short earlier was finished or undone at this Read
};

// What the read-back of the written pages found.
enum class VerifyResult {
    NotRun,   // nothing was read back (refused, or the write stopped before its read-back)
    Passed,   // every page read back as written
    Failed,   // a page read back differently, or the programmer's own compare failed
    Skipped,  // the user chose not to read back (--no-verify)
};

// What a write tells its log just before the user is told: the pages it covered, how it ended
// and the text the user is about to see.
struct WriteReport {
    WriteOutcome Outcome = WriteOutcome::Failed;
    VerifyResult Verify = VerifyResult::NotRun;
    std::optional<std::int32_t> FirstPage;
    std::int32_t PageCount = 0;
    std::string Message;
    // The slot the write was for, when the report itself knows it (a repair from the journal).
    std::optional<std::int32_t> Slot;
};

// Called with the report before the outcome reaches the user; may be empty.
using WriteReportSink = std::function<void(const WriteReport&)>;

// The verify result of a write that ended `written` or with the failure text `message`.
VerifyResult VerifyResultOf(bool written, bool verifying, const std::string& message);

}  // namespace velto
