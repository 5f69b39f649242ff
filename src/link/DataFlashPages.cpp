#include "link/DataFlashPages.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "hex/HexFile.h"
#include "link/ByteFields.h"
#include "link/ProgrammerError.h"

namespace velto {

namespace {

// Programmer acknowledgements.
constexpr std::uint8_t kAck = '!';
constexpr std::uint8_t kHalfWriteFailed = 0x40;

// Waits of the protocol, in milliseconds.
constexpr std::uint32_t kPageReadCommandMs = 50;
constexpr std::uint32_t kPageReadDataMs = 5;
constexpr std::uint32_t kPageReadIntoPositionMs = 10;
constexpr std::uint32_t kEraseBlockMs = 100;

constexpr std::int32_t kPagesPerEraseBlock = 8;

// What goes out in front of a page write's data: 'W', the address and the count.
constexpr std::uint32_t kWriteHeaderSize = 6;

}  // namespace

DataFlashPages::DataFlashPages(MpsseSpi& spi, Clock& clock, const ProgrammerGeometry& geometry)
    : spi_(spi), clock_(clock), geometry_(geometry) {}

std::uint32_t DataFlashPages::PageAddress(std::int32_t Page) const {
    const int shift = geometry_.ProgrammerType == 3 ? 10 : 9;
    return static_cast<std::uint32_t>(Page) << shift;
}

// --- Reading
// -----------------------------------------------------------------------------------------

void DataFlashPages::StopIfRequested() const {
    if (StopRequested && StopRequested()) {
        throw OperationStopped(kStoppedMessage);
    }
}

bool DataFlashPages::ReadPage(std::int32_t Page, std::int32_t Count, std::int32_t Half) {
    if (Count <= 0 || static_cast<std::size_t>(Count) * 3 > UsbTransport::kBufferSize) {
        throw std::invalid_argument("page read count out of range");
    }
    std::uint32_t address = PageAddress(Page);
    if (Half == 2) {
        address += static_cast<std::uint32_t>(geometry_.PageSize / 2);
    }
    const auto count = static_cast<std::uint32_t>(Count);

    spi_.SendByte('R');
    const std::array<std::uint8_t, 5> command{LowByte(address), HighByte(address),
                                              UpperByte(address), LowByte(count), HighByte(count)};
    spi_.QueueClockOut(command);
    Wait(kPageReadCommandMs);

    spi_.QueueClockIn(count);
    Wait(ReadIntoPagePosition ? kPageReadIntoPositionMs : kPageReadDataMs);
    spi_.ReadReply(count);

    std::uint32_t base = 0;
    if (ReadIntoPagePosition) {
        base = static_cast<std::uint32_t>(Page) * static_cast<std::uint32_t>(geometry_.PageSize);
        if (Half == 2) {
            base += static_cast<std::uint32_t>(geometry_.PageSize / 2);
        }
    }
    const std::span<const std::uint8_t> reply = spi_.Reply(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        ReadImage.SetValue(base + i, reply[i]);
    }

    if (ReadProgrammerStatus() == kAck) {
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        ReadProgrammerStatus();
    }
    // What was read stays behind for whoever investigates the failed page.
    HexFile::SaveToFile(SettingsFolder / "dferror.hex", ReadImage, HexFormat::IntelLinear);
    return false;
}

std::uint8_t DataFlashPages::ReadProgrammerStatus() {
    return spi_.ClockInByte();
}

// --- Writing
// -----------------------------------------------------------------------------------------

bool DataFlashPages::PageMayBeSkipped(const SlotWrite& Slot, std::int32_t Page,
                                      std::int32_t ImageOffset) const {
    if (EraseWholeSlot) {
        return false;
    }
    const std::int64_t pageSize = geometry_.PageSize;
    const std::int64_t used = std::int64_t{Slot.FlashSize} + Slot.EepromSize + pageSize;
    if (!(used < (std::int64_t{Page} - Slot.StartPage) * pageSize)) {
        return false;
    }
    if (ImageOffset < 0 || ImageOffset + pageSize > Slot.SlotImage.Size()) {
        return false;
    }
    for (std::int64_t i = 0; i < pageSize; ++i) {
        const std::uint8_t b = Slot.SlotImage.GetValue(static_cast<std::uint32_t>(ImageOffset + i));
        if (b != 0xFF && b != 0x3F) {
            return false;
        }
    }
    return true;
}

void DataFlashPages::SendWriteCommand(const SlotWrite& Slot, std::uint32_t Address,
                                      std::uint16_t Count, std::uint32_t Offset) {
    RequireFitsOneCommand("Page write", Count, MpsseSpi::kMaxClockedBytes - kWriteHeaderSize);
    std::vector<std::uint8_t> command{'W',
                                      LowByte(Address),
                                      HighByte(Address),
                                      UpperByte(Address),
                                      LowByte(Count),
                                      HighByte(Count)};
    command.reserve(kWriteHeaderSize + Count);
    for (std::uint32_t i = 0; i < Count; ++i) {
        command.push_back(Slot.SlotImage.GetValue(Offset + i));
    }
    spi_.ClockInOut(command);
}

bool DataFlashPages::WritePage(const SlotWrite& Slot, std::int32_t Page, std::uint16_t Count,
                               std::int32_t ImageOffset) {
    const std::uint32_t address = PageAddress(Page);
    if (PageMayBeSkipped(Slot, Page, ImageOffset)) {
        return true;
    }
    SendWriteCommand(Slot, address, Count, static_cast<std::uint32_t>(ImageOffset));
    Wait(static_cast<std::uint32_t>(PageDelay));
    if (ProcessMessages) {
        ProcessMessages();
    }
    spi_.ReceiveByte();
    spi_.ReceiveByte();
    ReadProgrammerStatus();
    return true;
}

bool DataFlashPages::WritePageInHalves(const SlotWrite& Slot, std::int32_t Page,
                                       std::uint16_t HalfCount, std::int32_t ImageOffset) {
    const std::uint32_t address = PageAddress(Page);
    if (PageMayBeSkipped(Slot, Page, ImageOffset)) {
        return true;
    }
    if (HalfCount == 0) {
        throw std::invalid_argument("half-page write of no bytes");
    }
    const auto offset = static_cast<std::uint32_t>(ImageOffset);
    SendWriteCommand(Slot, address, HalfCount, offset);
    Wait(static_cast<std::uint32_t>(HalfPageDelay));

    // The second half follows with no command or address in front of it.
    std::vector<std::uint8_t> second(HalfCount);
    for (std::uint32_t i = 0; i < HalfCount; ++i) {
        second[i] = Slot.SlotImage.GetValue(offset + HalfCount + i);
    }
    spi_.ClockInOut(second);
    Wait(static_cast<std::uint32_t>(PageDelay));
    if (ProcessMessages) {
        ProcessMessages();
    }

    const std::uint8_t result = spi_.ReceiveByte();
    spi_.ReceiveByte();
    return (result & kHalfWriteFailed) == 0;
}

bool DataFlashPages::WriteSlotPage(const SlotWrite& Slot, std::int32_t n) {
    const std::int32_t pageSize = geometry_.PageSize;
    return geometry_.ProgrammerType == 2
               ? WritePageInHalves(Slot, Slot.StartPage + n,
                                   static_cast<std::uint16_t>(pageSize / 2), n * pageSize)
               : WritePage(Slot, Slot.StartPage + n, static_cast<std::uint16_t>(pageSize),
                           n * pageSize);
}

void DataFlashPages::CheckProgrammerBeforeWrite() {
    spi_.SendByte('V');
    spi_.ReceiveByte();
    const std::uint8_t version = spi_.ReceiveByte();
    const std::uint8_t third = spi_.ReceiveByte();
    if (version != geometry_.ExpectedFirmwareVersion && third != kAck) {
        throw ProgrammerError("Programmer not detected");
    }
}

bool DataFlashPages::WriteUnitImage(const SlotWrite& Slot) {
    try {
        CheckProgrammerBeforeWrite();
        const std::int32_t count = std::max(Slot.PageCount, 1);
        ReportProgress(0, count);
        if (ProgressMessageHandler) {
            ProgressMessageHandler("Loading Programmer");
        }
        for (std::int32_t n = 0; n < count; ++n) {
            if (!WriteSlotPage(Slot, n)) {
                throw ProgrammerError("Dataflash verify fail");
            }
            ReportProgress(n, count);
        }
        ReadProgrammerStatus();
        spi_.DisconnectUsb();
        return true;
    } catch (const std::exception& e) {
        spi_.DisconnectUsb();
        throw ProgrammerError(e.what());
    }
}

// --- Erasing
// -----------------------------------------------------------------------------------------

bool DataFlashPages::EraseUnit() {
    const std::int32_t total = geometry_.DataFlashSize / geometry_.PageSize;
    ReportProgress(0, total);
    for (std::int32_t page = 0; page < total;) {
        const std::uint32_t address = PageAddress(page);
        spi_.SendByte('E');
        spi_.SendByte(LowByte(address));
        spi_.SendByte(HighByte(address));
        spi_.SendByte(UpperByte(address));
        spi_.SendByte('P');
        Wait(kEraseBlockMs);
        if (spi_.ReceiveByte() != kAck) {
            // Not a firmware matter: the user is told the erase failed and nothing offers an
            // update.
            throw ProgrammerError("Erase Failed");
        }
        page += kPagesPerEraseBlock;
        ReportProgress(page, total);
    }
    return true;
}

// --- Progress
// ----------------------------------------------------------------------------------------

void DataFlashPages::SetProgressHandler(ProgressEvent handler) {
    ProgressHandler = std::move(handler);
}

void DataFlashPages::ReportProgress(std::int32_t Position, std::int32_t Max) {
    if (ProgressHandler) {
        ProgressHandler(Position, Max);
    }
}

}  // namespace velto
