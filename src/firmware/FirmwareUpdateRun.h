#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "link/Bridge.h"
#include "link/Clock.h"
#include "ports/ProgressView.h"
#include "ports/Prompter.h"

namespace velto {

// How an update ended, told before the user is: for the write log.
struct FirmwareUpdateReport {
    bool Updated = false;
    // The error shown; after an update that worked, the version it gave the programmer.
    std::string Message;
    // The bridge serial of the programmer updated; empty when none was opened.
    std::string Serial;
    std::filesystem::path FirmwareFile;
    // The firmware version the programmer runs after an update that worked.
    std::optional<std::uint8_t> FirmwareVersion;
};

// The progress window's firmware update: runs ControllerFlasher::UpdateFirmware with the window as
// its progress and status target, shows a failure in the message line and in an error box,
// and always ends with the link closed.
class FirmwareUpdateRun {
  public:
    // Caption of the progress window.
    static constexpr const char* kCaption = "Update Programmer";

    FirmwareUpdateRun(Bridge& bridge, Clock& clock, Prompter& prompter, ProgressView& view);

    // 0 when the firmware was updated, 1 when the update failed (its message has been shown).
    int Run();
    // The progress target: bar maximum, then position.
    void OnProgress(std::int32_t position, std::int32_t max);

    // --- What the caller puts into the window ---------------------------------------------------
    std::filesystem::path ProgramFolder;
    std::filesystem::path SettingsFolder;
    // Relative to ProgramFolder, in the program's Windows form ("FirmWare\zrmpicusb.upd").
    std::string FirmwareFileName;
    // When not empty, the firmware file to program instead of the one progsetting.ini names.
    std::filesystem::path FirmwareFileOverride;
    // The programmer to update when several are connected (serial number or USB location).
    std::string ChosenProgrammer;
    // Hears how the update ended before the user does; may be empty.
    std::function<void(const FirmwareUpdateReport&)> Report;

  private:
    Bridge& bridge_;
    Clock& clock_;
    Prompter& prompter_;
    ProgressView& view_;
};

}  // namespace velto
