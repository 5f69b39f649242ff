#pragma once

#include <filesystem>
#include <string>

#include "ports/ProgressView.h"
#include "ports/Prompter.h"
#include "store/ProgramFiles.h"

namespace velto {

// What a firmware update needs to know when Read offers one.
struct FirmwareUpdateRequest {
    std::filesystem::path ProgramFolder;
    std::filesystem::path SettingsFolder;
    // Relative to ProgramFolder, in the program's Windows form ("FirmWare\zrmpicusb.upd").
    std::string FirmwareFileName;
    // When not empty, the file to program: the one the user was asked about.
    std::filesystem::path FirmwareFile;
    // The programmer Read chose when several are connected (serial number or USB location);
    // the update must reach the same one. Empty: the only one connected.
    std::string Programmer;
};

// Updates the programmer's own controller firmware inside the progress window. Read calls it
// when identification asks for new firmware and the user agrees; afterwards Read identifies the
// programmer again.
class FirmwareUpdater {
  public:
    virtual ~FirmwareUpdater() = default;
    // The file an update would program on the connected programmer, as a path of this system,
    // for the question that offers the update. Identification names a file for the programmer
    // type it found; by default that is the one.
    virtual std::filesystem::path FirmwareFileFor(const FirmwareUpdateRequest& request) {
        return ResolveFirmwareFile(request.ProgramFolder, request.FirmwareFileName);
    }
    // False when the update failed; the updater has shown its own messages then.
    virtual bool UpdateFirmware(const FirmwareUpdateRequest& request, ProgressView& view) = 0;
};

// Stands in where no firmware update is built in: every update fails with a message saying so.
class UnavailableFirmwareUpdater final : public FirmwareUpdater {
  public:
    explicit UnavailableFirmwareUpdater(Prompter& prompter) : prompter_(prompter) {}
    bool UpdateFirmware(const FirmwareUpdateRequest&, ProgressView&) override {
        prompter_.ShowError("Firmware update is not available in this build");
        return false;
    }

  private:
    Prompter& prompter_;
};

}  // namespace velto
