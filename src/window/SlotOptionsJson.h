#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "window/SlotDetails.h"

namespace velto {

// The name a PIC16 slot's program choice goes by in JSON: "all", "data" or "code".
std::string ProgramChoiceKey(std::int32_t choice);

// A slot's build options as named JSON fields, the one form every JSON document uses for them
// (the write log's records and the details of a slot), so a script reads them alike in both.
// A template over the JSON type: the log keeps its fields in order, other documents sort them.
template <typename Json>
Json SlotOptionsJson(const SlotDetails& d) {
    return Json{
        {"family", FamilyName(d.Family)},
        {"operation", d.ProgramChoice ? Json(ProgramChoiceKey(*d.ProgramChoice)) : Json(nullptr)},
        {"mode", d.HighVoltageOn ? "high-voltage" : "low-voltage"},
        {"matchDeviceId", d.MatchDeviceIdOn},
        {"programUserId", d.ProgramUserIdOn},
        {"bulkErase", d.BulkEraseOn},
        {"verifyConfiguration", d.VerifyConfigurationOn},
        {"preserveDataMemory", d.PreserveDataMemoryOn},
        {"preserveBootBlock", d.PreserveBootBlockOn},
        {"supply3V3", d.Supply3V3On},
        {"maskUnusedFuses", d.MaskUnusedFusesOn},
        {"countLimit", d.CountLimit ? Json(*d.CountLimit) : Json(nullptr)},
        {"ledRepeat", d.LedRepeat}};
}

}  // namespace velto
