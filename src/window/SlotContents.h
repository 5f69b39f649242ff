#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/ProgrammerLink.h"
#include "ports/ProgressView.h"
#include "ports/Prompter.h"

namespace velto {

struct SlotContentsPorts {
    ProgrammerLink& Link;
    ProgressViewFactory& ProgressWindows;
    Prompter& Prompts;
};

// The used bytes (SlotUsedLength) of each slot starting at `startPages`, read in a progress
// window; nothing after the user was told why they could not be read.
std::optional<std::vector<std::vector<std::uint8_t>>> ReadSlotContents(
    const SlotContentsPorts& ports, const std::vector<std::int32_t>& startPages);

// Their fingerprints, from the same read.
std::optional<std::vector<std::uint32_t>> ReadSlotFingerprints(
    const SlotContentsPorts& ports, const std::vector<std::int32_t>& startPages);

// What the label beside the selected slot says: "Fingerprint: 1A2B3C4D", or how to learn it.
std::string FingerprintCaption(std::optional<std::uint32_t> fingerprint);

}  // namespace velto
