#include "app/shared/SetupCheck.h"

#include <algorithm>

namespace velto::shared {

bool SetupPasses(const std::vector<SetupCheck>& checks) {
    return std::none_of(checks.begin(), checks.end(), [](const SetupCheck& check) {
        return check.status == CheckStatus::Problem;
    });
}

const char* StatusWord(CheckStatus status) {
    switch (status) {
        case CheckStatus::Ok:
            return "ok";
        case CheckStatus::Warning:
            return "warning";
        case CheckStatus::Problem:
            return "problem";
        case CheckStatus::NotChecked:
            return "not checked";
    }
    return "problem";
}

}  // namespace velto::shared
