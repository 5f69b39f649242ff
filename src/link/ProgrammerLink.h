#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hex/MemoryImage.h"
#include "link/Bridge.h"
#include "link/Clock.h"
#include "link/ConnectedProgrammers.h"
#include "link/DataFlashPages.h"
#include "link/FirmwareUpdateNeeded.h"
#include "link/MpsseSpi.h"
#include "link/ProgrammerError.h"
#include "link/ProgrammerGeometry.h"
#include "link/ProgrammerIdentification.h"
#include "link/ProgrammerTypes.h"
#include "link/UsbTransport.h"
#include "ports/Prompter.h"

namespace velto {

// The programmer link as the rest of the program uses it: one object per run, made of the
// MPSSE/SPI level (MpsseSpi), the identification of the programmer (ProgrammerIdentification)
// and the DataFlash page commands (DataFlashPages). Each part owns its own state; the link
// passes its operations on and gives that state the names callers use. Every wait goes through
// the clock; message boxes go through the prompter.
class ProgrammerLink {
    // The parts come first: the state names below are bound to them.
    MpsseSpi spi_;
    ProgrammerIdentification identification_;
    DataFlashPages pages_;
    Clock& clock_;
    Prompter& prompter_;

  public:
    using ProgressEvent = DataFlashPages::ProgressEvent;

    ProgrammerLink(Bridge& bridge, Clock& clock, Prompter& prompter);
    virtual ~ProgrammerLink();
    ProgrammerLink(const ProgrammerLink&) = delete;
    ProgrammerLink& operator=(const ProgrammerLink&) = delete;

    // --- Connection and byte framing (MpsseSpi) --------------------------------------------------
    // Opens the programmer with its lock in the settings folder (see MpsseSpi::LockFolder).
    bool ConnectUsb() { return spi_.ConnectUsb(); }
    void DisconnectUsb() { spi_.DisconnectUsb(); }
    std::uint8_t ExchangeByte(std::uint8_t B) { return spi_.ExchangeByte(B); }
    std::uint8_t SendByte(std::uint8_t B) { return spi_.SendByte(B); }
    std::uint8_t ReceiveByte() { return spi_.ReceiveByte(); }
    void SpiTransfer(const std::uint8_t* Bytes, std::uint16_t Count) {
        spi_.SpiTransfer(Bytes, Count);
    }
    void SelectTarget() { spi_.SelectTarget(); }
    void DeselectTarget() { spi_.DeselectTarget(); }
    void SetLinkActive() { spi_.SetLinkActive(); }
    void SetLinkIdle() { spi_.SetLinkIdle(); }
    void HoldProgrammerReset() { spi_.HoldProgrammerReset(); }
    void ReleaseProgrammerReset() { spi_.ReleaseProgrammerReset(); }
    void PulseClockLow(int Pin) { spi_.PulseClockLow(Pin); }
    void PulseClockHigh(int Pin) { spi_.PulseClockHigh(Pin); }
    void SetClockSpeed(std::int32_t Index) { spi_.SetClockSpeed(Index); }
    void EnterIspMode() { spi_.EnterIspMode(); }
    void PowerUpProgrammer() { spi_.PowerUpProgrammer(); }

    // --- DataFlash pages (DataFlashPages) --------------------------------------------------------
    bool ReadPage(std::int32_t Page, std::int32_t Count, std::int32_t Half) {
        return pages_.ReadPage(Page, Count, Half);
    }
    bool WritePage(const SlotWrite& Slot, std::int32_t Page, std::uint16_t Count,
                   std::int32_t ImageOffset) {
        return pages_.WritePage(Slot, Page, Count, ImageOffset);
    }
    bool WritePageInHalves(const SlotWrite& Slot, std::int32_t Page, std::uint16_t HalfCount,
                           std::int32_t ImageOffset) {
        return pages_.WritePageInHalves(Slot, Page, HalfCount, ImageOffset);
    }
    bool WriteSlotPage(const SlotWrite& Slot, std::int32_t n) {
        return pages_.WriteSlotPage(Slot, n);
    }
    void StopIfRequested() const { pages_.StopIfRequested(); }
    std::uint8_t ReadProgrammerStatus() { return pages_.ReadProgrammerStatus(); }
    bool EraseUnit() { return pages_.EraseUnit(); }
    bool WriteUnitImage(const SlotWrite& Slot) { return pages_.WriteUnitImage(Slot); }
    void CheckProgrammerBeforeWrite() { pages_.CheckProgrammerBeforeWrite(); }
    bool PageMayBeSkipped(const SlotWrite& Slot, std::int32_t Page,
                          std::int32_t ImageOffset) const {
        return pages_.PageMayBeSkipped(Slot, Page, ImageOffset);
    }
    void SetProgressHandler(ProgressEvent handler) {
        pages_.SetProgressHandler(std::move(handler));
    }
    void ReportProgress(std::int32_t Position, std::int32_t Max) {
        pages_.ReportProgress(Position, Max);
    }

    // --- Identification (ProgrammerIdentification) -----------------------------------------------
    void IdentifyProgrammer() { identification_.IdentifyProgrammer(); }
    void SetProgrammerTag() { identification_.SetProgrammerTag(); }
    bool CheckSameProgrammer() { return identification_.CheckSameProgrammer(); }
    std::uint16_t ReadHeldTag() { return identification_.ReadHeldTag(); }
    void ToggleForceUpdate() { identification_.ToggleForceUpdate(); }
    const char* ForceUpdateCaption() const { return identification_.ForceUpdateCaption(); }

    // The programmers' bridges connected now (the device list read afresh); raises
    // ProgrammerError when the list cannot be read.
    std::vector<ListedProgrammer> ListConnectedProgrammers();

    UsbTransport& Usb() { return spi_.Usb(); }
    const UsbTransport& Usb() const { return spi_.Usb(); }

    // --- Link state, owned by the parts ----------------------------------------------------------
    // MpsseSpi
    std::int32_t& ClockDivisor;
    std::uint8_t& PortState;
    bool& ProgrammerFound;
    std::int32_t& SpeedIndex;
    bool& Connected;
    bool& FirmwareUpdating;
    bool& VoltageSense;
    // Which programmer ConnectUsb opens (serial number or USB location; empty: the only one),
    // and the serial number and location of the one it opened (the write log names it by
    // its serial).
    std::string& ChosenProgrammer;
    std::string& OpenedSerial;
    std::string& OpenedLocation;
    bool& KeepLockWhenClosed;
    // ProgrammerIdentification
    ProgrammerGeometry& Geometry;
    std::uint16_t& ProgrammerTag;
    std::optional<std::uint16_t>& HeldTag;
    // DataFlashPages
    std::int32_t& PageDelay;
    std::int32_t& HalfPageDelay;
    MemoryImage& ReadImage;
    ProgressEvent& ProgressHandler;
    bool& ReadIntoPagePosition;

    // --- What the owner sets ---------------------------------------------------------------------
    // Folder of progsetting.ini (identification) and folder for "dferror.hex" (page reads).
    std::filesystem::path& ProgramFolder;
    std::filesystem::path& SettingsFolder;
    bool& ForceUpdate;
    bool& EraseWholeSlot;
    std::function<void(const std::string&)>& ProgressMessageHandler;
    std::function<void()>& ProcessMessages;
    std::function<bool()>& StopRequested;

  protected:
    Clock& LinkClock() { return clock_; }
    Prompter& LinkPrompter() { return prompter_; }
    // The MPSSE level itself, for links that speak to the controller in their own commands.
    MpsseSpi& Spi() { return spi_; }
    // Reads exactly `count` bytes into Usb().UsbInBuffer or raises the timeout ProgrammerError.
    void ReadReply(std::uint32_t count) { spi_.ReadReply(count); }
    void Wait(std::uint32_t milliseconds) { clock_.Sleep(milliseconds); }
    // A fresh tag for SetProgrammerTag (1..65534 without a 0xFA byte, seeded from the clock).
    virtual std::uint16_t DrawTag();
};

}  // namespace velto
