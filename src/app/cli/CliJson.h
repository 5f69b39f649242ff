#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>

#include <nlohmann/json.hpp>

#include "dataflash/SlotEntry.h"
#include "link/ProgrammerGeometry.h"
#include "window/ProgrammerUsage.h"
#include "window/SlotDetails.h"

namespace velto::cli {

// The parts the commands' --json documents are made of; README describes each field.

// One listed slot: number, description (without its number), empty, filename, device,
// startPage, pages, count ({programmed, limit} or null).
nlohmann::json SlotJson(const SlotEntry& entry, std::int32_t index);
// slotsUsed, emptySlots, maxSlots, pagesUsed, pagesFree, pagesTotal.
nlohmann::json UsageJson(const ProgrammerUsage& usage);
// type, typeName, programmer, dataFlashSizeBytes, pageSizeBytes, pages, maxSlots,
// slotBlockSizeBytes, slotPages, firmwareVersionExpected, firmwareVersionReported,
// hardwareVersion.
nlohmann::json ProgrammerJson(const ProgrammerGeometry& geometry);
// The settings a slot was built with, as `details` prints them.
nlohmann::json DetailsJson(const SlotDetails& details);
// A fingerprint as its eight hex digits, or null.
nlohmann::json FingerprintJson(std::optional<std::uint32_t> fingerprint);

// Prints a document, indented, as the command's only output.
void PrintJson(std::ostream& out, const nlohmann::json& document);

}  // namespace velto::cli
