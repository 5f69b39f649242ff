#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "dataflash/WriteReport.h"
#include "window/SlotDetails.h"

namespace velto {

// One line of the write log: which program went into which programmer, when, from which file,
// and how it ended. Fields that do not apply to a command (the HEX file of an Erase Unit) stay
// empty and are written as null.
struct WriteLogRecord {
    std::string Time;  // UTC, ISO 8601 ("2026-12-13T10:24:04Z")
    std::string Serial;
    std::optional<std::int32_t> ProgrammerType;
    std::string FirmwareVersion;  // as the programmer reported it, two hex digits
    std::string Command;  // "new", "replace", "delete", "load-lots", "load-unit", "erase-unit",
                          // "firmware-update", "repair"
    std::optional<std::int32_t> Slot;
    std::optional<std::int32_t> FirstPage;
    std::optional<std::int32_t> PageCount;
    std::string Description;
    std::string File;  // the HEX, whole-unit or firmware file, absolute
    std::optional<std::uintmax_t> FileSize;
    std::string FileSha256;
    std::string Device;
    // The build options of the slot the write put on the programmer.
    std::optional<SlotDetails> Options;
    VerifyResult Verify = VerifyResult::NotRun;
    WriteOutcome Outcome = WriteOutcome::Failed;
    std::string Message;  // as the user was told, lines separated by "\n"
};

// The names the log stores the enums by.
const char* OutcomeName(WriteOutcome outcome);
const char* VerifyName(VerifyResult verify);

// The record as one JSON object, every field named.
nlohmann::ordered_json WriteLogJson(const WriteLogRecord& record);

// Copies a report's outcome, verify result, pages and message into `record`.
void TakeReport(WriteLogRecord& record, const WriteReport& report);

// The UTC time as the log writes it.
std::string IsoUtcTime(std::int64_t secondsSinceEpoch);

}  // namespace velto
