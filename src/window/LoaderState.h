#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dataflash/SlotDirectory.h"
#include "dataflash/SlotEntry.h"
#include "dataflash/UploadMode.h"

namespace velto {

// The settings folder and the program folder, chosen afresh at the start of every Read.
struct LoaderFolders {
    std::filesystem::path SettingsFolder;
    std::filesystem::path ProgramFolder;
};
using FolderRule = std::function<LoaderFolders()>;

// The Linux rule: the per-user settings folder, and the program folder found from the
// executable's location.
FolderRule FoldersForExecutable(std::filesystem::path executable);

// The main window's state that Read and the whole-unit commands read and write.
struct LoaderState {
    std::filesystem::path SettingsFolder;
    std::filesystem::path ProgramFolder;
    std::filesystem::path HexFolder;
    UploadMode LastUpload = UploadMode::New;
    bool QuitRequested = false;
    bool DemoMode = false;
    bool UnattendedLoad = false;
    bool BatchNew = false;
    // Read every written page back and compare it: only the 8-way programmer reports a failed
    // page write itself, so without the read-back a wrongly stored page goes unnoticed.
    bool VerifyWrites = true;
    // When a journal waits for a programmer that the one read cannot be told apart from: the
    // window asks; the command line leaves it and names the command that applies it.
    bool AskAboutIdenticalProgrammers = true;
    // A journal the user has said belongs to the programmer read next (`velto journal apply`).
    std::optional<std::filesystem::path> ConfirmedJournal;
    // Settings-file flags without a control.
    bool OfferPic18KOnType1 = false;
    bool ResetPulse = false;
    bool EraseDeviceSize = false;
    bool EraseWholeSlot = false;
    bool VddFirst = true;
    bool LedOptionBit = false;
    bool SkipBlankEeprom = false;
    // The device list position last used in each family ("18FDevice", "16FDevice", "JDevice",
    // "KDevice", "PSDDevice"); negative is none.
    std::array<std::int32_t, 5> RememberedDevice{0, 0, 0, 0, 0};
    // Version texts shown in the title ("PCZRM", "PCSUPER" of progsetting.ini).
    std::string AppVersionHandheld;
    std::string AppVersionPortable;
    // The program's command-line parameters: any parameter makes Read load the unit unattended;
    // the second one is the whole-unit file.
    std::vector<std::string> Parameters;
    SlotDirectory Entries;
    // Set when a write was cut short and left the programmer's list unknown; a refill from a
    // good Read clears it. While set, the slot commands refuse.
    bool ListUnknown = false;
    // Load on a one-program programmer asks before it writes over the program there. The desktop
    // window asks; the command line's `new` is the user's explicit order and asks nothing.
    bool ConfirmOneProgramOverwrite = false;
    // The fingerprints known for the listed slots, by start page: read on request or taken
    // from a slot this window wrote. A refill of the list forgets them, as the list is read
    // afresh.
    std::map<std::int32_t, std::uint32_t> Fingerprints;
};

}  // namespace velto
