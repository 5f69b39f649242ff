#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "dataflash/WritePlan.h"
#include "link/ProgrammerLink.h"
#include "ports/ProgressView.h"

namespace velto {

// The progress window in which programmer operations run: it installs itself as the link's
// progress target for the length of an operation and keeps the user informed of each step.
class DataFlashOperations {
  public:
    // Caption until an operation sets its own.
    static constexpr const char* kDefaultCaption = "Update Programmer";

    DataFlashOperations(ProgrammerLink& link, ProgressView& view);

    // Writes an image as `plan` says, its read-back included. Raises
    // ProgrammerError with the user's text (and what the repair of a failed write
    // left); the link is closed at the end either way.
    bool WriteImageWithProgress(const WritePlan& plan);
    // Reads back the pages a write of `slot` sent and compares them with its image. The first
    // page that differs, or none. At each image offset in `directoryEnds` (page starts) the
    // image's 128-byte header only asks the programmer to end its directory there, whatever
    // else it holds in those bytes. Raises ProgrammerError when identification
    // or a page read fails; the link is closed at the end either way.
    std::optional<std::int32_t> VerifyImageWithProgress(
        const SlotWrite& slot, const std::vector<std::uint32_t>& directoryEnds = {});
    // Reads the first `slotCount` slots and saves them with empty-slot markers as an Intel HEX
    // file. False (and no file written) when a page cannot be read. Raises
    // ProgrammerError when the file's folder could not take the file (before
    // the link is opened), when identification fails, when the programmer is not the one (or
    // not of the type) the last Read found, or when the file cannot be saved, the message
    // naming the file and the system's reason; no file is written then, and an earlier file
    // of that name is left as it was.
    bool CopyUnitToFile(const std::filesystem::path& fileName, std::int32_t slotCount);
    // Reads the used bytes of each slot starting at `startPages` (SlotUsedLength of the header
    // found there, as the DataFlash holds it now), in order. Raises ProgrammerError
    // ("Programmer Read Error") when a page cannot be read; the link is closed at the end
    // either way.
    std::vector<std::vector<std::uint8_t>> ReadSlotsWithProgress(
        const std::vector<std::int32_t>& startPages);
    // Erases the whole DataFlash. Raises ProgrammerError with the user's text.
    bool EraseUnitWithProgress();
    // The link's progress target: bar maximum and position.
    void OnProgress(std::int32_t position, std::int32_t max);

    ProgressView& View() { return view_; }

  private:
    ProgrammerLink& link_;
    ProgressView& view_;
};

}  // namespace velto
