#include "slot/SlotAssembly.h"

#include <string>

#include "slot/SlotDescription.h"
#include "slot/SlotHeader.h"

namespace velto {

namespace F = SlotHeaderField;

namespace {

constexpr std::int64_t kPic18BlockPadding = 0x2000;
constexpr std::uint8_t kBlankPic16HighByte = 0x3F;
// Single-program programmers: the slot is the whole DataFlash and names no next slot.
constexpr std::int32_t kNoNextSlot = 0xFFFFF;

// Used when no identification has told the page size.
constexpr std::int32_t kDefaultDataFlashSize = 8192000;
constexpr std::int32_t kDefaultSlotBlockSize = 0x8400;
constexpr std::int32_t kDefaultPageSize = 1024;

std::int64_t RoundUp(std::int64_t value, std::int64_t multiple) {
    const std::int64_t rest = value % multiple;
    return rest == 0 ? value : value + multiple - rest;
}

void PutText(MemoryImage& header, std::uint32_t offset, const std::string& text,
             std::size_t length) {
    const std::string fitted = FitSlotText(text, length);
    for (std::size_t i = 0; i < length; ++i) {
        header.SetValue(offset + static_cast<std::uint32_t>(i),
                        static_cast<std::uint8_t>(i < fitted.size() ? fitted[i] : ' '));
    }
}

bool AnyUsed(const MemoryImage& image) {
    for (std::uint32_t a = 0; a < image.Size(); ++a) {
        if (image.GetValue(a) != 0xFF) {
            return true;
        }
    }
    return false;
}

bool SingleProgram(std::uint8_t programmerType) {
    return programmerType < 2;
}

}  // namespace

std::int64_t CodeEnd(const MemoryImage& image, PicFamily family) {
    const bool pic16 = family == PicFamily::Pic16F;
    for (std::uint32_t a = image.Size(); a-- > 0;) {
        const std::uint8_t value = image.GetValue(a);
        if (value != 0xFF && !(pic16 && value == kBlankPic16HighByte)) {
            return static_cast<std::int64_t>(a | 0x0Fu);
        }
    }
    return -1;
}

std::int32_t EepromStart(std::int32_t flashSize, std::int32_t pageSize) {
    const std::int32_t end = flashSize + static_cast<std::int32_t>(kSlotHeaderSize);
    return end + pageSize - end % pageSize;
}

std::int64_t PaddedCodeLength(std::int64_t length, const SlotBuildRecord& data) {
    if (data.Family == PicFamily::Pic18F && data.DeviceType == "A") {
        return RoundUp(length, kPic18BlockPadding);
    }
    return RoundUp(length, data.BufferSize == 0 ? 1 : data.BufferSize);
}

CommandOutcome AssembleSlot(const AssemblyContext& context, const SlotEntry& prepared,
                            AssembledSlot& out) {
    SlotBuildRecord& data = context.Data;
    SlotGeometry& geometry = context.Geometry;
    MemoryImage& header = context.Header;
    const ConvertedProgram& program = context.Program;
    if (program.PlacementFault) {
        context.Prompts.Ask(MsgKind::Error, "Error", *program.PlacementFault, MsgButtons::Ok,
                            MsgResult::Ok);
        return CommandOutcome::Failed;
    }
    try {
        MemoryImage eeprom;
        bool carriesEeprom = false;
        if (data.EepromSize > 0 && program.Eeprom) {
            eeprom = *program.Eeprom;
            carriesEeprom = AnyUsed(eeprom);
        }
        if (context.Options.PreserveData) {
            carriesEeprom = true;
        }
        if (eeprom.Size() == 0 && carriesEeprom) {
            eeprom.SetSize(static_cast<std::uint32_t>(data.EepromSize) + 1);
        }

        const MemoryImage& code = program.Code;
        const std::int64_t length = PaddedCodeLength(CodeEnd(code, data.Family) + 1, data);
        if (length > data.FlashSize &&
            context.Prompts.Ask(MsgKind::Warning, "",
                                "File Size is larger than Device Code Size - Continue?",
                                MsgButtons::YesNo, MsgResult::Yes) != MsgResult::Yes) {
            return CommandOutcome::Declined;
        }

        if (geometry.PageSize == 0) {
            geometry.DataFlashSize = kDefaultDataFlashSize;
            geometry.SlotBlockSize = kDefaultSlotBlockSize;
            geometry.PageSize = kDefaultPageSize;
        }
        const std::int32_t e = EepromStart(data.FlashSize, geometry.PageSize);
        const std::int64_t needed =
            carriesEeprom ? static_cast<std::int64_t>(e) + data.EepromSize : e;
        std::string tooBig;
        if (context.Mode == UploadMode::Replace) {
            if (static_cast<std::int64_t>(prepared.PageCount()) * geometry.PageSize < needed) {
                tooBig = "Code is bigger than slot Size.\rSlot Size is " +
                         std::to_string(geometry.SlotBlockSize);
            }
        } else if (geometry.SlotBlockSize < needed) {
            tooBig =
                "Space needed is larger than block Size -" + std::to_string(geometry.SlotBlockSize);
        }
        if (!tooBig.empty()) {
            context.Prompts.Ask(MsgKind::Warning, "File Size Warning", tooBig, MsgButtons::Ok,
                                MsgResult::Ok);
            return CommandOutcome::Failed;
        }

        PutLittleEndian(header, F::CodeLength, 3, static_cast<std::uint32_t>(length));
        PutLittleEndian(header, F::DeviceCodeSize, 3, static_cast<std::uint32_t>(data.FlashSize));
        PutLittleEndian(header, F::EepromLength, 2,
                        carriesEeprom ? static_cast<std::uint32_t>(data.EepromSize) : 0u);
        if (SingleProgram(geometry.ProgrammerType)) {
            PutLittleEndian(header, F::EepromStart, 3, static_cast<std::uint32_t>(e));
        } else {
            PutLittleEndian(header, F::EepromStart, 2,
                            static_cast<std::uint32_t>(e / geometry.PageSize));
            header.SetValue(F::EepromStart + 2, 0x00);
        }

        std::int32_t startPage = prepared.StartPage();
        std::int32_t nextPage = prepared.NextPage();
        std::int32_t pageCount = prepared.PageCount();
        if (context.Mode != UploadMode::Replace) {
            const std::int32_t pagesPerSlot = geometry.SlotBlockSize / geometry.PageSize;
            if (SingleProgram(geometry.ProgrammerType)) {
                startPage = 0;
                nextPage = kNoNextSlot;
            } else {
                nextPage = startPage + pagesPerSlot;
            }
            pageCount = pagesPerSlot;
        }
        PutLittleEndian(header, F::NextPage, 2,
                        SingleProgram(geometry.ProgrammerType)
                            ? 0xFFFFu
                            : static_cast<std::uint32_t>(nextPage));
        header.SetValue(F::NextPage + 2, 0x00);
        PutLittleEndian(header, F::PageCount, 2, static_cast<std::uint32_t>(pageCount));
        header.SetValue(F::PageCount + 2, 0x00);
        PutText(header, F::Description, prepared.Description(),
                SlotHeaderLayout::DescriptionLength);
        PutText(header, F::Filename, prepared.Filename(), SlotHeaderLayout::FilenameLength);
        PutText(header, F::Device, data.DeviceName, SlotHeaderLayout::DeviceLength);

        MemoryImage image(static_cast<std::uint32_t>(geometry.SlotBlockSize));
        SlotHeaderBytes headerBytes{};
        for (std::uint32_t i = 0; i < kSlotHeaderSize; ++i) {
            headerBytes[i] = header.GetValue(i);
            image.SetValue(i, headerBytes[i]);
        }
        for (std::uint32_t a = 0; a < static_cast<std::uint32_t>(data.FlashSize); ++a) {
            image.SetValue(static_cast<std::uint32_t>(kSlotHeaderSize) + a, code.GetValue(a));
        }
        if (carriesEeprom) {
            for (std::uint32_t a = 0; a < static_cast<std::uint32_t>(data.EepromSize); ++a) {
                image.SetValue(static_cast<std::uint32_t>(e) + a, eeprom.GetValue(a));
            }
        }
        out.Image = std::move(image);
        out.Entry =
            std::make_unique<SlotEntry>(startPage, nextPage, pageCount, prepared.Description(),
                                        prepared.Filename(), prepared.Device(), headerBytes);
        return CommandOutcome::Done;
    } catch (const std::exception& e) {
        context.Prompts.Ask(MsgKind::Error, "Error", e.what(), MsgButtons::Ok, MsgResult::Ok);
        return CommandOutcome::Failed;
    }
}

}  // namespace velto
