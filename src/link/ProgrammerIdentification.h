#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "link/Clock.h"
#include "link/MpsseSpi.h"
#include "link/ProgrammerError.h"
#include "link/ProgrammerGeometry.h"
#include "link/ProgrammerTypes.h"
#include "ports/Prompter.h"

namespace velto {

// Whether SetProgrammerTag may hand out this tag: not 0 and no byte 0xFA.
bool IsUsableTag(std::uint16_t tag);
// The settings file's integer text, by the one rule of every INI number (ParseIniInteger).
std::optional<std::int64_t> ParseSettingsInteger(const std::string& text);

// Which programmer answers and what it is: the link opened and the controller taken into
// programming mode, progsetting.ini read, the DataFlash identity ('D') classified into a type
// and its geometry, the firmware version ('V') checked; and the tag that tells a later write
// whether the same programmer is still there. Every wait goes through the clock; message boxes
// go through the prompter.
class ProgrammerIdentification {
  public:
    ProgrammerIdentification(MpsseSpi& spi, Clock& clock, Prompter& prompter);
    ProgrammerIdentification(const ProgrammerIdentification&) = delete;
    ProgrammerIdentification& operator=(const ProgrammerIdentification&) = delete;

    // Raises ProgrammerError or FirmwareUpdateNeeded. On return the link is open and Geometry
    // is set. Any other failure while talking to the programmer closes the link and raises
    // ProgrammerError "Unhandled Error " + its text.
    void IdentifyProgrammer();
    // Hands the programmer a fresh tag (from TagSource) and keeps it in ProgrammerTag.
    void SetProgrammerTag();
    // True when the programmer still holds ProgrammerTag (or no tag was handed out yet, which
    // hands one out); false after handing a new one to a programmer that holds another.
    bool CheckSameProgrammer();
    // Reads the tag the programmer holds into HeldTag, handing out none.
    std::uint16_t ReadHeldTag();
    // Toggles ForceUpdate (the "Force Update" button's handler).
    void ToggleForceUpdate();
    // The button's caption for the current ForceUpdate: "Force Update On" / "Force Update Off".
    const char* ForceUpdateCaption() const;
    // A fresh tag: 1..65534 without a 0xFA byte, from a generator seeded from the clock.
    std::uint16_t DrawRandomTag();

    // --- State -----------------------------------------------------------------------------------
    ProgrammerGeometry Geometry;
    std::uint16_t ProgrammerTag = 0;
    // The tag the programmer held when CheckSameProgrammer last asked, before any new one: on
    // a portable programmer it tells which PC's write it last took.
    std::optional<std::uint16_t> HeldTag;
    // The next identification asks for a firmware update instead of identifying.
    bool ForceUpdate = false;
    // Folder of progsetting.ini.
    std::filesystem::path ProgramFolder;
    // Where SetProgrammerTag takes its tags from; DrawRandomTag when empty.
    std::function<std::uint16_t()> TagSource;

  private:
    void ReadProgSettingsFile();
    // "Error Opening Settings File" naming progsetting.ini in the program folder.
    ProgrammerError SettingsFileError() const;
    void ClassifyProgrammer();
    void SetGeometry(const ProgrammerTypeInfo& row);
    void Wait(std::uint32_t milliseconds) { clock_.Sleep(milliseconds); }

    MpsseSpi& spi_;
    Clock& clock_;
    Prompter& prompter_;
    std::mt19937 random_;
    bool randomSeeded_ = false;
};

}  // namespace velto
