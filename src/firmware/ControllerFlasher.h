#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "hex/MemoryImage.h"
#include "link/ProgrammerLink.h"

namespace velto {

// The programmer link that rewrites the programmer's own AVR controller over its serial
// programming interface: signature, chip erase, fuses, page writes and read-back. Every
// failure leaves as ProgrammerError with the user's text; a bad firmware file
// fails before anything is erased.
class ControllerFlasher : public ProgrammerLink {
  public:
    ControllerFlasher(Bridge& bridge, Clock& clock, Prompter& prompter);

    // The whole update. `DefaultFirmwarePath` is the file the caller offered; the file used is
    // the one "progsetting.ini" names for the controller found (or FirmwareFileOverride), and
    // `DefaultFirmwarePath` only names the file in the message for a controller that has no
    // firmware. Returns 0; every failure is raised. FirmwareUpdating is clear afterwards.
    int UpdateFirmware(const std::filesystem::path& DefaultFirmwarePath);

    // The file UpdateFirmware(DefaultFirmwarePath) would program on the connected controller:
    // FirmwareFileOverride, else the one "progsetting.ini" names for the controller's signature,
    // else (no signature, or one without firmware) DefaultFirmwarePath. The controller is taken
    // into programming mode to read its signature and let run again; the link is closed after.
    std::filesystem::path FirmwareFileFor(const std::filesystem::path& DefaultFirmwarePath);

    // Six upper-case hex digits ("1E9306"), read at the slowest clock.
    std::string ReadSignature();
    void ChipErase();
    // True when the fuses were not yet right and have been written.
    bool ProgramFuses();
    // One fuse read exchange of the instruction `b0 b1`; the answer byte.
    std::uint8_t ReadFuseByte(std::uint8_t b0, std::uint8_t b1);
    // Writes every page of the flash, blank ones included.
    void ProgramFlash(const MemoryImage& image);
    // Loads IspPageSize bytes from `page` into the controller's page buffer and writes them
    // to the page at `byteAddress`.
    void WriteFlashPage(const std::uint8_t* page, std::uint32_t byteAddress);
    // Reads `count` flash bytes from `start` into `target` at the same addresses.
    void ReadFlashBlock(std::uint32_t start, MemoryImage& target, std::uint32_t count);
    // Reads the whole flash back; raises "Flash Failed Verify - N errors found : ..." when
    // any byte differs from `image`.
    void VerifyFlash(const MemoryImage& image);

    // The controller's flash geometry, set from its signature by UpdateFirmware.
    std::uint16_t IspPageSize = 0;
    std::uint32_t IspFlashSize = 0;

    // --- What the owner sets --------------------------------------------------------------------
    // When not empty, the firmware file to use instead of the one "progsetting.ini" names; it
    // must still carry the version "progsetting.ini" expects for the controller.
    std::filesystem::path FirmwareFileOverride;
    // Called once the update has completed (the window's OperationFinished); may be empty.
    std::function<void()> OperationFinishedHandler;

  private:
    void ShowStatus(const std::string& text);
    // Takes the controller into programming mode (FirmwareUpdating set) and reads its
    // signature; raises "Unable to enter ISP Mode" when it does not answer.
    std::string ControllerSignature();
    // Erases the controller after a failed verify, so no half-written firmware runs.
    void EraseAfterFailedVerify();
};

}  // namespace velto
