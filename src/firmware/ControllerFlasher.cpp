#include "firmware/ControllerFlasher.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "firmware/FirmwareChoice.h"
#include "firmware/FirmwareFile.h"
#include "firmware/FirmwareImage.h"
#include "firmware/ThreadPriority.h"
#include "hex/HexText.h"
#include "store/IniFile.h"
#include "store/ProgramFiles.h"

namespace velto {

namespace {

// --- Serial programming instructions of the AVR controllers ------------------------------------

using Instruction = std::array<std::uint8_t, 4>;

constexpr Instruction kChipErase{0xAC, 0x80, 0xFF, 0xFF};
constexpr std::uint8_t kReadSignatureByte = 0x30;
constexpr std::uint8_t kLoadPageLow = 0x40;
constexpr std::uint8_t kLoadPageHigh = 0x48;
constexpr std::uint8_t kWritePage = 0x4C;
constexpr std::uint8_t kReadFlashLow = 0x20;
constexpr std::uint8_t kReadFlashHigh = 0x28;

// The fuses the programmer firmware needs, for the controllers whose fuses the update sets.
// MPSSE "clock bytes out and in", length - 1 = 3 as a 16-bit little-endian count.
constexpr std::array<std::uint8_t, 3> kClockFourBytesInOut{0x31, 0x03, 0x00};

struct FuseSetting {
    std::array<std::uint8_t, 2> readInstruction;
    std::uint8_t writeSecond;  // AC xx FF value
    std::uint8_t value;
};
constexpr std::array kFuses{
    FuseSetting{{0x50, 0x00}, 0xA0, 0xEF},  // low fuse
    FuseSetting{{0x58, 0x08}, 0xA8, 0xD9},  // high fuse
};

// Controllers whose fuses the update checks and sets; the others' are left alone.
constexpr std::array<std::string_view, 1> kFuseControllers{"1E9306"};

constexpr std::string_view kUnreadableSignature = "000102";
constexpr std::string_view kAtmelPrefix = "1E";
constexpr std::int32_t kSlowestClock = 7;
constexpr std::uint32_t kMaxReadBlock = 8192;
constexpr std::uint32_t kVerifyBlocks = 64;

// The waits of the update, in milliseconds.
constexpr std::uint32_t kAfterConnectMs = 1750;
constexpr std::uint32_t kBeforeEraseMs = 1000;
constexpr std::uint32_t kInstructionMs = 45;  // chip erase, fuse write, fuse read
constexpr std::uint32_t kPageWriteMs = 50;
constexpr std::uint32_t kResetPulseMs = 500;
constexpr std::uint32_t kClosingMs = 500;

constexpr const char* kVerifyFailed = "Firmware Update failed - try again or contact Velto Support";

bool SetsFuses(std::string_view signature) {
    return std::find(kFuseControllers.begin(), kFuseControllers.end(), signature) !=
           kFuseControllers.end();
}

std::uint8_t Byte(std::uint32_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// Clears FirmwareUpdating however the update ends.
class UpdatingFlag {
  public:
    explicit UpdatingFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~UpdatingFlag() { flag_ = false; }
    UpdatingFlag(const UpdatingFlag&) = delete;
    UpdatingFlag& operator=(const UpdatingFlag&) = delete;

  private:
    bool& flag_;
};

}  // namespace

ControllerFlasher::ControllerFlasher(Bridge& bridge, Clock& clock, Prompter& prompter)
    : ProgrammerLink(bridge, clock, prompter) {}

void ControllerFlasher::ShowStatus(const std::string& text) {
    if (ProgressMessageHandler) {
        ProgressMessageHandler(text);
    }
}

int ControllerFlasher::UpdateFirmware(const std::filesystem::path& DefaultFirmwarePath) {
    UpdatingFlag updating(FirmwareUpdating);
    ShowStatus("Programming... New Configuration File");
    if (Connected) {
        DisconnectUsb();
    }
    ConnectUsb();
    Wait(kAfterConnectMs);

    const std::string signature = ControllerSignature();
    if (signature.compare(0, kAtmelPrefix.size(), kAtmelPrefix) != 0) {
        throw ProgrammerError("Unable to read correct device signature\rClosing...");
    }

    // Everything about the file is settled before the controller is touched.
    const IniFile progsetting(ResolveProgramFile(ProgramFolder, "progsetting.ini"));
    firmware::FirmwareImage firmware;
    if (FirmwareFileOverride.empty()) {
        firmware = firmware::LoadFirmwareForController(ProgramFolder, signature, progsetting,
                                                       DefaultFirmwarePath);
    } else {
        std::optional<firmware::FirmwareChoice> selection =
            firmware::SelectFirmware(signature, ProgramFolder, progsetting);
        if (!selection) {
            throw ProgrammerError(firmware::FirmwareNotFoundMessage(FirmwareFileOverride));
        }
        selection->file = FirmwareFileOverride;
        const firmware::DecryptedFirmware text =
            firmware::ReadFirmwareFile(selection->file, selection->expectedVersion);
        firmware.image =
            firmware::BuildFirmwareImage(text.hexLines, selection->ispFlashSize, selection->file);
        firmware.selection = std::move(*selection);
    }
    Geometry.ExpectedFirmwareVersion = firmware.selection.expectedVersion;
    IspPageSize = firmware.selection.ispPageSize;
    IspFlashSize = firmware.selection.ispFlashSize;

    ShowStatus("Updating programmer... Opening Hardware\rNew Firmware version is 0x" +
               firmware::FirmwareVersionText(Geometry.ExpectedFirmwareVersion));
    Wait(kBeforeEraseMs);

    ShowStatus("Updating programmer... Erasing Firmware File");
    ChipErase();

    if (SetsFuses(signature)) {
        ShowStatus("Updating programmer... Programming Fuses");
        if (ProgramFuses()) {
            // New fuses take effect only after a reset.
            HoldProgrammerReset();
            Wait(kResetPulseMs);
            ReleaseProgrammerReset();
            Wait(kResetPulseMs);
            EnterIspMode();
        }
    }

    ShowStatus("Updating programmer... Programming Firmware File");
    ProgramFlash(firmware.image);

    ShowStatus("Updating programmer... Verifying Firmware File");
    try {
        VerifyFlash(firmware.image);
    } catch (...) {
        EraseAfterFailedVerify();
        throw ProgrammerError(kVerifyFailed);
    }

    ShowStatus("Updating programmer... Closing Hardware");
    DisconnectUsb();
    ShowStatus("Programming... Completed!");
    Wait(kClosingMs);
    ShowStatus("Now reading Programmer");
    Wait(kClosingMs);
    if (OperationFinishedHandler) {
        OperationFinishedHandler();
    }
    return 0;
}

void ControllerFlasher::EraseAfterFailedVerify() {
    try {
        DisconnectUsb();
        ConnectUsb();
        // A fresh connection leaves the controller in reset but not in programming mode, and a
        // controller that follows its datasheet ignores every instruction until programming is
        // enabled again. Erase even without the handshake's echo: it costs nothing to try.
        try {
            EnterIspMode();
        } catch (const ProgrammerError&) {
        }
        ChipErase();
    } catch (const std::exception&) {
        // The user is told the update failed in any case.
    }
    DisconnectUsb();
}

std::string ControllerFlasher::ControllerSignature() {
    std::string signature;
    try {
        EnterIspMode();
        signature = ReadSignature();
    } catch (...) {
        throw ProgrammerError("Unable to enter ISP Mode");
    }
    if (signature == kUnreadableSignature) {
        // The controller was caught running: let it start once, then take it into programming
        // mode again.
        FirmwareUpdating = false;
        EnterIspMode();
        FirmwareUpdating = true;
        EnterIspMode();
        signature = ReadSignature();
    }
    return signature;
}

std::filesystem::path ControllerFlasher::FirmwareFileFor(
    const std::filesystem::path& DefaultFirmwarePath) {
    if (!FirmwareFileOverride.empty()) {
        return FirmwareFileOverride;
    }
    std::string signature;
    try {
        {
            UpdatingFlag updating(FirmwareUpdating);
            if (Connected) {
                DisconnectUsb();
            }
            ConnectUsb();
            Wait(kAfterConnectMs);
            signature = ControllerSignature();
        }
        // Out of programming mode again: the update may well be declined.
        EnterIspMode();
    } catch (const std::exception&) {
        // The update will meet the same failure and say so; the question names the default.
        signature.clear();
    }
    if (Connected) {
        DisconnectUsb();
    }
    const IniFile progsetting(ResolveProgramFile(ProgramFolder, "progsetting.ini"));
    const std::optional<firmware::FirmwareChoice> selection =
        firmware::SelectFirmware(signature, ProgramFolder, progsetting);
    return selection ? selection->file : DefaultFirmwarePath;
}

std::string ControllerFlasher::ReadSignature() {
    SetClockSpeed(kSlowestClock);
    std::string signature;
    for (std::uint8_t i = 0; i < 3; ++i) {
        const Instruction read{kReadSignatureByte, 0xFF, i, 0xFF};
        SpiTransfer(read.data(), static_cast<std::uint16_t>(read.size()));
        signature += image::HexText(Usb().UsbInBuffer[3], 2);
    }
    SetClockSpeed(SpeedIndex);
    return signature;
}

void ControllerFlasher::ChipErase() {
    for (int i = 0; i < 2; ++i) {
        SpiTransfer(kChipErase.data(), static_cast<std::uint16_t>(kChipErase.size()));
        Wait(kInstructionMs);
    }
    SetClockSpeed(SpeedIndex);
}

std::uint8_t ControllerFlasher::ReadFuseByte(std::uint8_t b0, std::uint8_t b1) {
    // One raw exchange with its own wait before the reply is read: the MPSSE command that
    // clocks four bytes out and in, then the instruction, sent as they are, without the select
    // and deselect steps of a transfer. The controller held in reset takes its programming
    // instructions whatever the select line says (reset alone enables serial programming).
    const std::array<std::uint8_t, 7> exchange{kClockFourBytesInOut[0],
                                               kClockFourBytesInOut[1],
                                               kClockFourBytesInOut[2],
                                               b0,
                                               b1,
                                               0xFF,
                                               0xFF};
    std::copy(exchange.begin(), exchange.end(), Usb().UsbOutBuffer.begin());
    Usb().WriteUsbBuffer(static_cast<std::uint32_t>(exchange.size()));
    Wait(kInstructionMs);
    ReadReply(4);
    return Usb().UsbInBuffer[3];
}

bool ControllerFlasher::ProgramFuses() {
    const bool right = std::all_of(kFuses.begin(), kFuses.end(), [this](const FuseSetting& f) {
        return ReadFuseByte(f.readInstruction[0], f.readInstruction[1]) == f.value;
    });
    if (right) {
        return false;
    }
    for (const FuseSetting& fuse : kFuses) {
        const Instruction write{0xAC, fuse.writeSecond, 0xFF, fuse.value};
        SpiTransfer(write.data(), static_cast<std::uint16_t>(write.size()));
        Wait(kInstructionMs);
    }
    SetClockSpeed(SpeedIndex);
    return true;
}

void ControllerFlasher::ProgramFlash(const MemoryImage& image) {
    if (IspPageSize == 0 || image.Size() < IspFlashSize) {
        throw std::logic_error("ProgramFlash: the flash geometry does not fit the image");
    }
    const firmware::TimeCriticalPriority priority;
    const auto pages = static_cast<std::int32_t>(IspFlashSize / IspPageSize);
    ReportProgress(0, pages);
    for (std::int32_t p = 0; p < pages; ++p) {
        const std::uint32_t address = static_cast<std::uint32_t>(p) * IspPageSize;
        WriteFlashPage(image.DataPointer(address), address);
        ReportProgress(p, pages);
    }
}

void ControllerFlasher::WriteFlashPage(const std::uint8_t* page, std::uint32_t byteAddress) {
    const std::uint32_t wordMask = (IspPageSize - 1u) / 2u;
    std::vector<std::uint8_t> transfer;
    transfer.reserve(4u * IspPageSize + 4u);
    for (std::uint32_t j = 0; j < IspPageSize; ++j) {
        transfer.insert(transfer.end(), {(j % 2 == 0) ? kLoadPageLow : kLoadPageHigh,
                                         std::uint8_t{0xFF}, Byte((j / 2) & wordMask), page[j]});
    }
    const std::uint32_t word = byteAddress / 2;
    transfer.insert(transfer.end(),
                    {kWritePage, Byte(word >> 8), Byte(word & ~wordMask), std::uint8_t{0xFF}});
    SpiTransfer(transfer.data(), static_cast<std::uint16_t>(transfer.size()));
    Wait(kPageWriteMs);
}

void ControllerFlasher::ReadFlashBlock(std::uint32_t start, MemoryImage& target,
                                       std::uint32_t count) {
    // A block's read instructions (4 bytes per flash byte) go in one transfer, so a block is
    // at most what one transfer holds.
    for (std::uint32_t done = 0; done < count; done += kMaxReadBlock) {
        const std::uint32_t blockStart = start + done;
        const std::uint32_t blockCount = std::min(kMaxReadBlock, count - done);
        std::vector<std::uint8_t> transfer;
        transfer.reserve(4u * blockCount);
        for (std::uint32_t a = blockStart; a < blockStart + blockCount; ++a) {
            const std::uint32_t word = a / 2;
            transfer.insert(transfer.end(), {(a % 2 != 0) ? kReadFlashHigh : kReadFlashLow,
                                             Byte(word >> 8), Byte(word), std::uint8_t{0xFF}});
        }
        SpiTransfer(transfer.data(), static_cast<std::uint16_t>(transfer.size()));
        for (std::uint32_t i = 0; i < blockCount; ++i) {
            target.SetValue(blockStart + i, Usb().UsbInBuffer[4 * i + 3]);
        }
    }
}

void ControllerFlasher::VerifyFlash(const MemoryImage& image) {
    const firmware::TimeCriticalPriority priority;
    MemoryImage readBack(image.Size());
    const std::uint32_t blockSize = image.Size() / kVerifyBlocks;
    if (blockSize == 0) {
        throw ProgrammerError("Flash Failed Verify - no flash to read");
    }
    const auto blocks = static_cast<std::int32_t>(IspFlashSize / blockSize);
    ReportProgress(0, blocks);
    for (std::int32_t k = 0; k < blocks; ++k) {
        ReportProgress(k, blocks);
        ReadFlashBlock(static_cast<std::uint32_t>(k) * blockSize, readBack, blockSize);
    }
    const std::uint32_t compared = std::min({IspFlashSize, image.Size(), readBack.Size()});
    std::uint32_t errors = 0;
    for (std::uint32_t a = 0; a < compared; ++a) {
        if (readBack.GetValue(a) != image.GetValue(a)) {
            ++errors;
        }
    }
    if (errors > 0) {
        throw ProgrammerError("Flash Failed Verify - " + std::to_string(errors) +
                              " errors found : Check Setup button for options");
    }
}

}  // namespace velto
