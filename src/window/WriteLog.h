#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "dataflash/SlotDirectory.h"
#include "dataflash/SlotEntry.h"
#include "dataflash/WriteReport.h"
#include "link/ProgrammerLink.h"
#include "ports/Prompter.h"
#include "window/WriteLogRecord.h"

namespace velto {

// The write log of the settings folder.
std::filesystem::path WriteLogPath(const std::filesystem::path& settingsFolder);

// The production record of every command that changes a programmer: one JSON line per command
// in the settings folder's write log, on the disk before the user is told how the command
// ended. A log that cannot be written is a warning to the user, never a reason to stop
// programming. Only commands that reached a programmer are recorded: without one (demo mode,
// a command line that failed before connecting) there is nothing to trace.
class WriteLog {
  public:
    WriteLog(ProgrammerLink& link, Prompter& prompts);

    // An empty record for `command`.
    WriteLogRecord Begin(const std::string& command) const;
    // Fills in the programmer's serial, type and firmware version and the time, and appends
    // `record`; warns the user when the line could not be written.
    void Append(WriteLogRecord record);
    // Sets the outcome and message of `record`, then appends a copy.
    void Finish(WriteLogRecord& record, WriteOutcome outcome, const std::string& message);
    // Begin, the report, then Append.
    void Append(const std::string& command, const WriteReport& report);

    // Whether a programmer has been reached in this run, so that a record can name it.
    bool ProgrammerReached() const;

    // Seconds since the epoch; the system's clock unless a test sets another.
    std::function<std::int64_t()> Now;

  private:
    ProgrammerLink& link_;
    Prompter& prompts_;
};

// Stamps `record` with the time `now` (seconds since the epoch) and appends it to the write log
// of `settingsFolder`; warns the user through `prompts` when the line could not be written.
void AppendToWriteLog(const std::filesystem::path& settingsFolder, WriteLogRecord record,
                      Prompter& prompts, std::int64_t now);

// Seconds since the epoch by the system's clock.
std::int64_t SystemSeconds();

// The size and SHA-256 of `file` (made absolute) into `record`; a file that cannot be read, or
// is no regular file (a pipe, a device), leaves them empty.
void DescribeFile(WriteLogRecord& record, const std::filesystem::path& file);

// The slot's description, device and build options into `record`, and its number as listed in
// `entries` (the next one for a slot not listed yet).
void DescribeSlot(WriteLogRecord& record, const SlotEntry& entry, const SlotDirectory& entries,
                  std::uint8_t programmerType);

}  // namespace velto
