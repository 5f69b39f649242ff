#include "dataflash/DataFlashOperations.h"

#include "dataflash/UnfinishedWriteRepair.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "dataflash/PageTransfer.h"
#include "dataflash/SlotEntry.h"
#include "dataflash/SlotFingerprint.h"
#include "dataflash/UnitFile.h"
#include "hex/HexFile.h"
#include "store/AtomicFile.h"

namespace velto {

namespace {

// For the length of one operation the link reports its progress and its steps to this window;
// afterwards it points nowhere, so a released window is never called.
class ProgressHooks {
  public:
    ProgressHooks(ProgrammerLink& link, DataFlashOperations& form) : link_(link) {
        link_.SetProgressHandler(
            [&form](std::int32_t position, std::int32_t max) { form.OnProgress(position, max); });
        link_.ProgressMessageHandler = [&form](const std::string& message) {
            form.View().SetMessage(message);
        };
    }
    ~ProgressHooks() {
        link_.SetProgressHandler({});
        link_.ProgressMessageHandler = {};
    }
    ProgressHooks(const ProgressHooks&) = delete;
    ProgressHooks& operator=(const ProgressHooks&) = delete;

  private:
    ProgrammerLink& link_;
};

// Whatever way an operation ends: it is finished and the link is closed.
class OperationEnd {
  public:
    OperationEnd(ProgrammerLink& link, ProgressView& view) : link_(link), view_(view) {
        view_.SetOperationFinished(false);
    }
    ~OperationEnd() {
        view_.SetOperationFinished(true);
        if (link_.Connected) {
            link_.DisconnectUsb();
        }
    }
    OperationEnd(const OperationEnd&) = delete;
    OperationEnd& operator=(const OperationEnd&) = delete;

  private:
    ProgrammerLink& link_;
    ProgressView& view_;
};

// The page-read image is scratch space: it goes when the copy ends, however it ends.
class ReadImageScope {
  public:
    explicit ReadImageScope(ProgrammerLink& link) : link_(link) {}
    ~ReadImageScope() {
        link_.ReadIntoPagePosition = false;
        link_.ReadImage.SetSize(0);
    }
    ReadImageScope(const ReadImageScope&) = delete;
    ReadImageScope& operator=(const ReadImageScope&) = delete;

  private:
    ProgrammerLink& link_;
};

// Identifies the programmer under "Checking Programmer" before a read of its pages; a
// programmer asking for new firmware cannot be read, which the caller reports as any failure.
void IdentifyForReading(ProgrammerLink& link, ProgressView& view) {
    view.SetMessage("Checking Programmer");
    view.Show();
    try {
        link.IdentifyProgrammer();
    } catch (const FirmwareUpdateNeeded& e) {
        throw ProgrammerError(e.what());
    }
}

// A write or a copy works from what the last Read found; a programmer that was exchanged or
// restarted since (type 3 keeps the PC's tag until then) must be read again first.
void RequireSameProgrammer(ProgrammerLink& link) {
    if (link.Geometry.ProgrammerType == 3 && !link.CheckSameProgrammer()) {
        throw ProgrammerError(
            "Programmer has changed. Please use Read button before deleting or programming");
    }
}

// Pages written before the programmer was switched off and on would land at addresses of the
// wrong page size, spread over other slots.
void RequirePageSizeInUse(const ProgrammerLink& link) {
    if (link.Geometry.PowerCycleNeeded) {
        throw ProgrammerError(
            "Cycle Programmer power to Set Binary Mode, then use Read button before Programming");
    }
}

// Slot positions and page sizes come from the type the last Read found.
void RequireSameType(const ProgrammerLink& link) {
    RequirePageSizeInUse(link);
    if (link.Geometry.ProgrammerType != link.Geometry.SavedProgrammerType) {
        throw ProgrammerError(
            "Programmer type has changed. Please use Read button before Programming");
    }
}

}  // namespace

DataFlashOperations::DataFlashOperations(ProgrammerLink& link, ProgressView& view)
    : link_(link), view_(view) {
    view_.SetCaption(kDefaultCaption);
}

void DataFlashOperations::OnProgress(std::int32_t position, std::int32_t max) {
    view_.SetProgress(position, max);
}

bool DataFlashOperations::WriteImageWithProgress(const WritePlan& plan) {
    ProgressHooks hooks(link_, *this);
    OperationEnd end(link_, view_);
    ReadImageScope scope(link_);
    view_.SetMessage("Checking Programmer");
    view_.SetCaption("Loading Programmer");
    view_.Show();
    try {
        link_.IdentifyProgrammer();
        RequireSameProgrammer(link_);
        view_.SetMessage("Loading Programmer");
        RequireSameType(link_);
        const bool result = RunWritePlan(link_, plan);
        view_.SetMessage(" Updating Program List");
        return result;
    } catch (const ProgrammerError& e) {
        view_.ShowFailure(e.what());
        throw;  // a failed write says what the programmer holds now
    } catch (const FirmwareUpdateNeeded& e) {
        view_.SetMessage(e.what());
        throw ProgrammerError(
            "Programmer needs Update or Flat Battery. Please use Read button before programming");
    }
}

bool DataFlashOperations::CopyUnitToFile(const std::filesystem::path& fileName,
                                         std::int32_t slotCount) {
    OperationEnd end(link_, view_);
    ReadImageScope scope(link_);
    // Reading a full unit takes minutes: a file that cannot be written is told before, not
    // after.
    try {
        RequireWritable(fileName);
    } catch (const std::runtime_error& e) {
        throw ProgrammerError(e.what());
    }
    link_.IdentifyProgrammer();
    // The slot count is the last Read's: it only means something on the same programmer.
    RequireSameProgrammer(link_);
    RequireSameType(link_);
    const ProgrammerGeometry& geometry = link_.Geometry;
    link_.ReadImage.SetSize(static_cast<std::uint32_t>(geometry.DataFlashSize));
    link_.ReadIntoPagePosition = true;

    const std::int32_t last = CopyPageCount(geometry, slotCount);
    view_.SetMessage("Reading Programmer....");
    OnProgress(0, last);
    for (std::int32_t page = 0; page < last; ++page) {
        if (link_.StopRequested && link_.StopRequested()) {
            throw ProgrammerError("Stopped before the copy had finished: no file was written");
        }
        bool ok = false;
        if (geometry.ProgrammerType == 2) {
            // A whole 512-byte page comes in two halves; a copy is only good when both came.
            ok = link_.ReadPage(page, 256, 1) && link_.ReadPage(page, 256, 2);
        } else {
            ok = link_.ReadPage(page, geometry.PageSize, 1);
        }
        if (!ok) {
            return false;
        }
        OnProgress(page, last);
    }
    link_.DisconnectUsb();
    MarkEmptySlots(link_.ReadImage, geometry, slotCount);
    try {
        WriteFileAtomically(fileName, FormatHexText(link_.ReadImage, HexFormat::IntelPlain));
    } catch (const std::exception& e) {
        // The writer's text names the file, the step and the system's reason.
        throw ProgrammerError(e.what());
    }
    return true;
}

std::optional<std::int32_t> DataFlashOperations::VerifyImageWithProgress(
    const SlotWrite& slot, const std::vector<std::uint32_t>& directoryEnds) {
    ProgressHooks hooks(link_, *this);
    OperationEnd end(link_, view_);
    ReadImageScope scope(link_);
    IdentifyForReading(link_, view_);
    RequireSameProgrammer(link_);
    RequireSameType(link_);
    const ProgrammerGeometry& geometry = link_.Geometry;
    const std::int32_t pageSize = geometry.PageSize;
    const std::int32_t count = std::max(slot.PageCount, 1);
    // Pages land at their own position in the read image; only one page is kept at a time.
    link_.ReadImage.SetSize(static_cast<std::uint32_t>(geometry.DataFlashSize));
    link_.ReadIntoPagePosition = true;
    view_.SetMessage("Verifying Programmer");
    OnProgress(0, count);
    for (std::int32_t n = 0; n < count; ++n) {
        const std::int32_t page = slot.StartPage + n;
        const std::int32_t offset = n * pageSize;
        if (link_.PageMayBeSkipped(slot, page, offset)) {
            continue;
        }
        link_.StopIfRequested();
        const bool ok = geometry.ProgrammerType == 2 ? link_.ReadPage(page, pageSize / 2, 1) &&
                                                           link_.ReadPage(page, pageSize / 2, 2)
                                                     : link_.ReadPage(page, pageSize, 1);
        if (!ok) {
            throw ProgrammerError("Programmer Read Error");
        }
        const auto base = static_cast<std::uint32_t>(page) * static_cast<std::uint32_t>(pageSize);
        const bool endsDirectory =
            std::find(directoryEnds.begin(), directoryEnds.end(),
                      static_cast<std::uint32_t>(offset)) != directoryEnds.end();
        for (std::int32_t i = 0; i < pageSize; ++i) {
            const auto at = static_cast<std::uint32_t>(offset + i);
            const std::uint8_t read =
                link_.ReadImage.GetValue(base + static_cast<std::uint32_t>(i));
            if (endsDirectory && static_cast<std::size_t>(i) < kSlotHeaderSize) {
                if (static_cast<std::size_t>(i) == SlotHeaderLayout::Mark && read == 0x00) {
                    return page;
                }
                continue;
            }
            const std::uint8_t expected =
                at < slot.SlotImage.Size() ? slot.SlotImage.GetValue(at) : std::uint8_t{0xFF};
            if (read != expected) {
                return page;
            }
        }
        OnProgress(n, count);
    }
    return std::nullopt;
}

std::vector<std::vector<std::uint8_t>> DataFlashOperations::ReadSlotsWithProgress(
    const std::vector<std::int32_t>& startPages) {
    ProgressHooks hooks(link_, *this);
    OperationEnd end(link_, view_);
    ReadImageScope scope(link_);
    IdentifyForReading(link_, view_);
    const ProgrammerGeometry& geometry = link_.Geometry;
    const std::int32_t pageSize = std::max(geometry.PageSize, 1);
    const auto readPage = [&](std::int32_t page) {
        std::optional<PageBytes> bytes = ReadWholePage(link_, page);
        if (!bytes) {
            throw ProgrammerError("Programmer Read Error");
        }
        return std::move(*bytes);
    };
    view_.SetMessage("Reading Programmer....");
    std::vector<std::vector<std::uint8_t>> slots;
    for (std::size_t s = 0; s < startPages.size(); ++s) {
        OnProgress(static_cast<std::int32_t>(s), static_cast<std::int32_t>(startPages.size()));
        // The header as the DataFlash holds it says how far the slot goes.
        std::vector<std::uint8_t> bytes = readPage(startPages[s]);
        SlotHeaderBytes header{};
        std::copy_n(bytes.begin(), std::min(bytes.size(), header.size()), header.begin());
        // A damaged header never sends the read past the slot's pages.
        const std::int64_t room =
            geometry.ProgrammerType >= 2 ? geometry.SlotBlockSize : geometry.DataFlashSize;
        const auto used = static_cast<std::size_t>(std::clamp<std::int64_t>(
            SlotUsedLength(header, geometry.ProgrammerType, pageSize),
            static_cast<std::int64_t>(kSlotHeaderSize),
            std::max<std::int64_t>(room, static_cast<std::int64_t>(kSlotHeaderSize))));
        for (std::int32_t page = startPages[s] + 1; bytes.size() < used; ++page) {
            const PageBytes next = readPage(page);
            bytes.insert(bytes.end(), next.begin(), next.end());
        }
        bytes.resize(used);
        slots.push_back(std::move(bytes));
    }
    OnProgress(static_cast<std::int32_t>(startPages.size()),
               static_cast<std::int32_t>(startPages.size()));
    return slots;
}

bool DataFlashOperations::EraseUnitWithProgress() {
    ProgressHooks hooks(link_, *this);
    OperationEnd end(link_, view_);
    view_.SetMessage("Checking Programmer");
    view_.SetCaption("Erasing Programmer");
    view_.Show();
    try {
        link_.IdentifyProgrammer();
        RequirePageSizeInUse(link_);
        if (link_.Geometry.ProgrammerType == 3) {
            link_.ReadHeldTag();
        }
        if (const auto waiting = JournalWaitingFor(link_)) {
            // An erase would leave the journal describing pages that are gone.
            throw ProgrammerError("Nothing was erased: " + *waiting +
                                  ". Read the programmer to repair it first");
        }
        view_.SetMessage("Erasing Programmer");
        return link_.EraseUnit();
    } catch (const std::exception& e) {
        view_.ShowFailure(e.what());
        throw ProgrammerError(e.what());
    }
}

}  // namespace velto
