#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "dataflash/WriteReport.h"

namespace velto {

// The build options of the slot a write put on the programmer, named as the window names them.
struct WriteLogOptions {
    std::string Family;     // "PIC18F", "PIC16F-PIC12F", "PIC18 J", "PIC18 K"
    std::string Operation;  // PIC16 slots: "all", "data", "code"; empty otherwise
    std::string Mode;       // "high-voltage" or "low-voltage"
    bool MatchDeviceId = false;
    bool ProgramUserId = false;
    bool BulkErase = false;
    bool VerifyConfiguration = false;
    bool PreserveDataMemory = false;
    bool PreserveBootBlock = false;
    bool Supply3V3 = false;
    bool MaskUnusedFuses = false;
    std::optional<std::int32_t> CountLimit;
    std::int32_t LedRepeat = 0;
};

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
    std::optional<WriteLogOptions> Options;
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
