#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "hex/MemoryImage.h"
#include "link/Bridge.h"
#include "link/Clock.h"
#include "link/UsbTransport.h"
#include "ports/Prompter.h"

namespace velto {

// The programmer cannot be used now; the message is the user's text.
class ProgrammerError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The programmer needs new firmware (or the user asked for it); the message is the user's text.
class FirmwareUpdateNeeded : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "progsetting.ini", section "AppSetting", as identification reads it. Defaults apply to keys
// (or a whole file) that are missing.
struct ProgSettings {
    std::string HandheldFirmwareFile = "FirmWare\\zrmpicusb.upd";
    std::string HandheldFirmwareVersion = "$C1";
    std::string PortableFirmwareFile = "FirmWare\\brennick.upd";
    std::string PortableFirmwareVersion = "$82";
    std::string HardwareVersion = "02";
    std::string PortableLoaderVersion = "5.0.0";
    std::string HandheldLoaderVersion = "5.0.0";
};

// What identification learns about the connected programmer. One object per link; the values
// of the last identification stay until the next one (a failed one may leave them partly set).
struct ProgrammerGeometry {
    std::uint8_t ProgrammerType = 0;
    // The type recorded by the last successful Read (and before each write); set by callers.
    std::uint8_t SavedProgrammerType = 0;
    std::int32_t DataFlashSize = 8388608;
    std::int32_t SlotBlockSize = 34816;
    std::int32_t PageSize = 1024;
    std::int32_t MaxSlots = 0;
    std::uint8_t ExpectedFirmwareVersion = 0x80;
    // Relative to the program folder, in the program's Windows form.
    std::string FirmwareFileName;
    std::string SoftwareVersionText;
    // What the programmer answered to 'V' at the last identification that got that far.
    std::optional<std::uint8_t> ReportedFirmwareVersion;
    std::optional<std::uint8_t> ReportedHardwareVersion;
    // The settings file's values as read by the last identification.
    ProgSettings Settings;
    // The main window's caption for this programmer ("Velto USB Handheld Programmer v5.0.0").
    std::string Caption;
    // A type-2 programmer whose DataFlash was just told to use power-of-two pages keeps its
    // old page size until it is switched off and on: every page address would be wrong, so no
    // DataFlash write may run until an identification after the power cycle.
    bool PowerCycleNeeded = false;
    // Whether the main window shows its program-count limit (LimitProgramsCheck,
    // ProgramCountCaption, ProgCount); a type-2 identification leaves it as it was.
    bool ProgramLimitVisible = true;
};

// One row of the programmer-type table: the DataFlash identity answered to 'D' and the memory
// geometry that goes with it.
struct ProgrammerTypeInfo {
    std::uint8_t Type;
    std::int32_t DataFlashSize;
    std::int32_t SlotBlockSize;
    std::int32_t PageSize;
    const char* CaptionPrefix;
};
// The row for a programmer type 0..3 (nullptr otherwise).
const ProgrammerTypeInfo* ProgrammerTypeRow(std::uint8_t type);
// The programmer type of a DataFlash identity (manufacturer, device), if it is a known one.
std::optional<std::uint8_t> ProgrammerTypeForIdentity(std::uint8_t manufacturer,
                                                      std::uint8_t device);
// MPSSE clock divisor for a clock-speed index (any index outside 0..7 gives 0x3000).
std::int32_t ClockDivisorForSpeed(std::int32_t index);
// Whether SetProgrammerTag may hand out this tag: not 0 and no byte 0xFA.
bool IsUsableTag(std::uint16_t tag);
// The settings file's integer text, by the one rule of every INI number (ParseIniInteger).
std::optional<std::int64_t> ParseSettingsInteger(const std::string& text);

// The slot that WriteUnitImage writes: the image (offset 0 = the slot's first byte), where it
// goes, and the device's code and data sizes, which bound the skipping of blank pages.
struct SlotWrite {
    const MemoryImage& SlotImage;
    std::int32_t StartPage = 0;
    std::int32_t PageCount = 1;
    std::int32_t FlashSize = 0;
    std::int32_t EepromSize = 0;
};

// The programmer link: the connection over the USB bridge, the byte framing over SPI, the
// DataFlash page commands and the identification of the programmer. One object per run.
// Every wait goes through the clock; message boxes go through the prompter.
class ProgrammerLink {
  public:
    using ProgressEvent = std::function<void(std::int32_t Position, std::int32_t Max)>;

    ProgrammerLink(Bridge& bridge, Clock& clock, Prompter& prompter);
    virtual ~ProgrammerLink();
    ProgrammerLink(const ProgrammerLink&) = delete;
    ProgrammerLink& operator=(const ProgrammerLink&) = delete;

    // --- Connection and byte framing ---------------------------------------------------------
    // Raises ProgrammerError with the user's text on failure.
    bool ConnectUsb();
    // Never raises; callers call it after every operation, successful or not.
    void DisconnectUsb();
    // Replies of 0xFA (the bridge's "unknown command") are skipped. Every read below raises
    // ProgrammerError "Programmer not responding - USB read timed out" when the bridge gives up.
    std::uint8_t ExchangeByte(std::uint8_t B);
    std::uint8_t SendByte(std::uint8_t B);
    std::uint8_t ReceiveByte();
    // Leaves the Count bytes clocked in at Usb().UsbInBuffer[0..Count-1]. A Count above
    // 65,533 does not fit one USB command: ProgrammerError, and nothing is sent.
    void SpiTransfer(const std::uint8_t* Bytes, std::uint16_t Count);

    void SelectTarget();
    void DeselectTarget();
    void SetLinkActive();
    void SetLinkIdle();
    void HoldProgrammerReset();
    void ReleaseProgrammerReset();
    void PulseClockLow(int Pin);
    void PulseClockHigh(int Pin);
    // Only records the divisor; it reaches the bridge with the next divisor command.
    void SetClockSpeed(std::int32_t Index);

    // --- DataFlash pages ----------------------------------------------------------------------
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
    // Raises FirmwareUpdateNeeded "Erase Failed".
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

    // --- Identification and modes -------------------------------------------------------------
    // Raises ProgrammerError or FirmwareUpdateNeeded. On return the
    // link is open and Geometry is set. Any other failure while talking to the programmer
    // closes the link and raises ProgrammerError "Unhandled Error " + its text.
    void IdentifyProgrammer();
    void EnterIspMode();
    void PowerUpProgrammer();
    void SetProgrammerTag();
    bool CheckSameProgrammer();
    // Toggles ForceUpdate (the "Force Update" button's handler).
    void ToggleForceUpdate();
    // The button's caption for the current ForceUpdate: "Force Update On" / "Force Update Off".
    const char* ForceUpdateCaption() const;

    UsbTransport& Usb() { return usb_; }
    const UsbTransport& Usb() const { return usb_; }

    // --- Link state ---------------------------------------------------------------------------
    ProgrammerGeometry Geometry;
    std::int32_t ClockDivisor = 23;
    std::int32_t PageDelay = 40;
    std::int32_t HalfPageDelay = 15;
    std::uint8_t PortState = 0;
    bool ProgrammerFound = false;
    std::int32_t SpeedIndex = 1;
    MemoryImage ReadImage;
    ProgressEvent ProgressHandler;
    bool ReadIntoPagePosition = false;
    bool Connected = false;
    bool FirmwareUpdating = false;
    std::uint16_t ProgrammerTag = 0;
    bool VoltageSense = false;

    // --- What the owner sets --------------------------------------------------------------------
    // Folder of progsetting.ini (identification) and folder for "dferror.hex".
    std::filesystem::path ProgramFolder;
    std::filesystem::path SettingsFolder;
    bool ForceUpdate = false;
    bool EraseWholeSlot = false;
    // The progress window's message line ("Loading Programmer"); may be empty.
    std::function<void(const std::string&)> ProgressMessageHandler;
    // Lets the front end process pending window messages after each page write; may be empty.
    std::function<void()> ProcessMessages;
    // Asked between pages of a DataFlash write or copy: true ends the operation early (the page
    // in flight is finished and a write is repaired first). May be empty.
    std::function<bool()> StopRequested;

  protected:
    Clock& LinkClock() { return clock_; }
    Prompter& LinkPrompter() { return prompter_; }
    // Reads exactly `count` bytes into Usb().UsbInBuffer or raises the timeout ProgrammerError.
    void ReadReply(std::uint32_t count);
    void Wait(std::uint32_t milliseconds) { clock_.Sleep(milliseconds); }
    // A fresh tag for SetProgrammerTag (1..65534 without a 0xFA byte, seeded from the clock).
    virtual std::uint16_t DrawTag();

  private:
    void WriteOut(std::uint32_t count);
    void ChangeHighByte(std::uint8_t clearBits, std::uint8_t setBits);
    void WriteLowByte(std::uint8_t value, std::uint8_t direction);
    void PulseClock(int Pin, bool high);
    std::uint32_t PageAddress(std::int32_t Page) const;
    // The 'W' command for `Count` bytes of the slot image from `Offset` to `Address`, and the
    // bytes clocked back while it goes out.
    void SendWriteCommand(const SlotWrite& Slot, std::uint32_t Address, std::uint16_t Count,
                          std::uint32_t Offset);
    void ReadProgSettingsFile();
    // "Error Opening Settings File" naming progsetting.ini in the program folder.
    ProgrammerError SettingsFileError() const;
    void ClassifyProgrammer();
    void SetGeometry(const ProgrammerTypeInfo& row);

    Bridge& bridge_;
    Clock& clock_;
    Prompter& prompter_;
    UsbTransport usb_;
    std::mt19937 random_;
    bool randomSeeded_ = false;
};

}  // namespace velto
