#include "dataflash/WriteReport.h"

namespace velto {

namespace {

bool StartsWith(const std::string& text, const char* start) {
    return text.rfind(start, 0) == 0;
}

}  // namespace

VerifyResult VerifyResultOf(bool written, bool verifying, const std::string& message) {
    if (written) {
        return verifying ? VerifyResult::Passed : VerifyResult::Skipped;
    }
    // The loader's read-back and the 8-way programmer's own page compare.
    if (StartsWith(message, "Verify failed at page") ||
        StartsWith(message, "Dataflash verify fail")) {
        return VerifyResult::Failed;
    }
    return verifying ? VerifyResult::NotRun : VerifyResult::Skipped;
}

}  // namespace velto
