#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "hex/MemoryImage.h"
#include "link/Clock.h"
#include "link/MpsseSpi.h"
#include "link/ProgrammerGeometry.h"

namespace velto {

// The slot that WriteUnitImage writes: the image (offset 0 = the slot's first byte), where it
// goes, and the device's code and data sizes, which bound the skipping of blank pages.
struct SlotWrite {
    const MemoryImage& SlotImage;
    std::int32_t StartPage = 0;
    std::int32_t PageCount = 1;
    std::int32_t FlashSize = 0;
    std::int32_t EepromSize = 0;
};

// The programmer's DataFlash commands: pages read ('R'), written ('W', whole or in halves),
// erased ('E') and the status byte, with the delays the DataFlash needs between them. Page
// addresses and sizes come from the geometry of the last identification. Every wait goes
// through the clock.
// What a command that only reads says when a stop request ended it.
inline constexpr const char* kStoppedMessage = "Stopped before the command had finished";

class DataFlashPages {
  public:
    using ProgressEvent = std::function<void(std::int32_t Position, std::int32_t Max)>;

    DataFlashPages(MpsseSpi& spi, Clock& clock, const ProgrammerGeometry& geometry);
    DataFlashPages(const DataFlashPages&) = delete;
    DataFlashPages& operator=(const DataFlashPages&) = delete;

    // Half 1 reads from the page's start, Half 2 from its middle. False (after leaving
    // "dferror.hex" in SettingsFolder) when the programmer does not acknowledge the read.
    bool ReadPage(std::int32_t Page, std::int32_t Count, std::int32_t Half);
    // Writes (WritePage: Count, WritePageInHalves: each HalfCount) above 65,527 bytes do not fit
    // one USB command: ProgrammerError, and nothing is sent.
    bool WritePage(const SlotWrite& Slot, std::int32_t Page, std::uint16_t Count,
                   std::int32_t ImageOffset);
    // False when the programmer reports a failed page.
    bool WritePageInHalves(const SlotWrite& Slot, std::int32_t Page, std::uint16_t HalfCount,
                           std::int32_t ImageOffset);
    // Page `n` of `Slot` to page StartPage + n, in halves on the 8-way programmer (type 2), the
    // only one that reports a failed page: false then.
    bool WriteSlotPage(const SlotWrite& Slot, std::int32_t n);
    std::uint8_t ReadProgrammerStatus();
    // Raises ProgrammerError "Erase Failed" at the first block the programmer does not
    // acknowledge.
    bool EraseUnit();
    // Raises ProgrammerError; the link is closed before any exception leaves.
    bool WriteUnitImage(const SlotWrite& Slot);
    // The 'V' exchange every write starts with: ProgrammerError "Programmer not detected" when
    // the programmer answers neither the expected version nor an acknowledgement.
    void CheckProgrammerBeforeWrite();
    // True when a write of `Slot` leaves page `Page` (at `ImageOffset` of the image) as it was:
    // a blank page past the program's end is not sent.
    bool PageMayBeSkipped(const SlotWrite& Slot, std::int32_t Page, std::int32_t ImageOffset) const;
    void SetProgressHandler(ProgressEvent handler);
    void ReportProgress(std::int32_t Position, std::int32_t Max);

    // --- State -----------------------------------------------------------------------------------
    // Milliseconds the DataFlash is given after a page, and after the first half of one.
    std::int32_t PageDelay = 40;
    std::int32_t HalfPageDelay = 15;
    // Where ReadPage puts what it read: from offset 0, or (ReadIntoPagePosition) at the page's
    // own position in the DataFlash.
    MemoryImage ReadImage;
    bool ReadIntoPagePosition = false;
    ProgressEvent ProgressHandler;

    // --- What the owner sets ---------------------------------------------------------------------
    // Folder for "dferror.hex".
    std::filesystem::path SettingsFolder;
    // Every page of a slot is written, blank ones past the program's end included.
    bool EraseWholeSlot = false;
    // The progress window's message line ("Loading Programmer"); may be empty.
    std::function<void(const std::string&)> ProgressMessageHandler;
    // Lets the front end process pending window messages after each page write; may be empty.
    std::function<void()> ProcessMessages;
    // Asked between pages of a DataFlash write or copy: true ends the operation early (the page
    // in flight is finished and a write is repaired first). May be empty.
    std::function<bool()> StopRequested;
    // Outside a write, between pages: throws OperationStopped kStoppedMessage when a stop was
    // requested, so a command that only reads ends at the next page.
    void StopIfRequested() const;

  private:
    std::uint32_t PageAddress(std::int32_t Page) const;
    // The 'W' command for `Count` bytes of the slot image from `Offset` to `Address`, and the
    // bytes clocked back while it goes out.
    void SendWriteCommand(const SlotWrite& Slot, std::uint32_t Address, std::uint16_t Count,
                          std::uint32_t Offset);
    void Wait(std::uint32_t milliseconds) { clock_.Sleep(milliseconds); }

    MpsseSpi& spi_;
    Clock& clock_;
    const ProgrammerGeometry& geometry_;
};

}  // namespace velto
