#include "window/SlotContents.h"

#include <exception>
#include <memory>

#include "dataflash/DataFlashOperations.h"
#include "dataflash/SlotFingerprint.h"

namespace velto {

std::optional<std::vector<std::vector<std::uint8_t>>> ReadSlotContents(
    const SlotContentsPorts& ports, const std::vector<std::int32_t>& startPages) {
    const std::unique_ptr<ProgressView> view = ports.ProgressWindows.OpenProgressView();
    std::optional<std::vector<std::vector<std::uint8_t>>> slots;
    std::string failure;
    {
        DataFlashOperations operations(ports.Link, *view);
        view->SetCaption("Reading Programmer");
        try {
            slots = operations.ReadSlotsWithProgress(startPages);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    view->Close();
    if (!slots) {
        ports.Prompts.ShowError(failure);
    }
    return slots;
}

std::string FingerprintCaption(std::optional<std::uint32_t> fingerprint) {
    return fingerprint ? "Fingerprint: " + FingerprintText(*fingerprint)
                       : std::string("Fingerprint: right-click the list to read it");
}

std::optional<std::vector<std::uint32_t>> ReadSlotFingerprints(
    const SlotContentsPorts& ports, const std::vector<std::int32_t>& startPages) {
    const auto slots = ReadSlotContents(ports, startPages);
    if (!slots) {
        return std::nullopt;
    }
    std::vector<std::uint32_t> fingerprints;
    for (const std::vector<std::uint8_t>& bytes : *slots) {
        fingerprints.push_back(SlotFingerprint(bytes));
    }
    return fingerprints;
}

}  // namespace velto
