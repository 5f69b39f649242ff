#include "window/WriteLogRecord.h"

#include <ctime>

#include "window/SlotOptionsJson.h"

namespace velto {

namespace {

using Json = nlohmann::ordered_json;

template <typename T>
Json OrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json OrNull(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

// The user's texts break lines with "\r"; the log keeps them readable.
std::string LogText(std::string text) {
    for (char& c : text) {
        if (c == '\r') {
            c = '\n';
        }
    }
    return text;
}

}  // namespace

const char* OutcomeName(WriteOutcome outcome) {
    switch (outcome) {
        case WriteOutcome::Done:
            return "done";
        case WriteOutcome::Failed:
            return "failed";
        case WriteOutcome::Refused:
            return "refused";
        case WriteOutcome::Repaired:
            return "repaired";
    }
    return "failed";
}

const char* VerifyName(VerifyResult verify) {
    switch (verify) {
        case VerifyResult::NotRun:
            return "not-run";
        case VerifyResult::Passed:
            return "passed";
        case VerifyResult::Failed:
            return "failed";
        case VerifyResult::Skipped:
            return "skipped";
    }
    return "not-run";
}

nlohmann::ordered_json WriteLogJson(const WriteLogRecord& r) {
    // Insertion order is the order a reader of the file expects: when, where, what, how it ended.
    Json json{{"time", r.Time},
              {"serial", OrNull(r.Serial)},
              {"programmerType", OrNull(r.ProgrammerType)},
              {"firmwareVersion", OrNull(r.FirmwareVersion)},
              {"command", r.Command},
              {"slot", OrNull(r.Slot)},
              {"firstPage", OrNull(r.FirstPage)},
              {"pageCount", OrNull(r.PageCount)},
              {"description", OrNull(r.Description)},
              {"file", OrNull(r.File)},
              {"fileSize", OrNull(r.FileSize)},
              {"fileSha256", OrNull(r.FileSha256)},
              {"device", OrNull(r.Device)},
              {"options", r.Options ? SlotOptionsJson<Json>(*r.Options) : Json(nullptr)},
              {"verify", VerifyName(r.Verify)},
              {"outcome", OutcomeName(r.Outcome)},
              {"message", LogText(r.Message)}};
    return json;
}

void TakeReport(WriteLogRecord& record, const WriteReport& report) {
    record.Outcome = report.Outcome;
    record.Verify = report.Verify;
    record.FirstPage = report.FirstPage;
    if (report.FirstPage) {
        record.PageCount = report.PageCount;
    }
    if (report.Slot) {
        record.Slot = report.Slot;
    }
    record.Message = report.Message;
}

std::string IsoUtcTime(std::int64_t secondsSinceEpoch) {
    const auto time = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace velto
