// DataFlash page commands on an identified simulated programmer: reads, whole and split
// writes, the blank-page rule, erase, the 'V' check of WriteUnitImage, the tag, and a link
// that goes away in the middle of a write.
#include <gtest/gtest.h>

#include "LinkFixture.h"
#include "hex/HexText.h"

namespace velto::linktest {
namespace {

class PageAccess : public LinkFixture {
  protected:
    void Identified(int type, sim::SimFaults faults = {}) {
        Make(type, ExpectedVersion(type), faults);
        prog_->IdentifyProgrammer();
        clock_.ClearWaits();
        prog_->SetProgressHandler([this](std::int32_t position, std::int32_t max) {
            progress_.emplace_back(position, max);
        });
    }
    std::vector<std::uint8_t> FlashPage(std::int32_t page) const {
        const auto size = static_cast<std::size_t>(prog_->Geometry.PageSize);
        const auto& flash = sim_->State().dataFlash;
        const auto start = flash.begin() + static_cast<std::ptrdiff_t>(page * size);
        return {start, start + static_cast<std::ptrdiff_t>(size)};
    }
    void FillFlashPage(std::int32_t page, std::uint8_t value) {
        const auto size = static_cast<std::size_t>(prog_->Geometry.PageSize);
        auto& flash = sim_->State().dataFlash;
        std::fill_n(flash.begin() + static_cast<std::ptrdiff_t>(page * size), size, value);
    }
    MemoryImage SlotImage() const {
        return MemoryImage(static_cast<std::uint32_t>(prog_->Geometry.SlotBlockSize));
    }
    static void Pattern(MemoryImage& image, std::uint32_t from, std::uint32_t count,
                        std::uint8_t seed) {
        for (std::uint32_t i = 0; i < count; ++i) {
            image.SetValue(from + i, static_cast<std::uint8_t>(seed + i * 13));
        }
    }
    std::vector<std::uint8_t> ImageBytes(const MemoryImage& image, std::uint32_t from,
                                         std::uint32_t count) const {
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t i = 0; i < count; ++i) {
            bytes.push_back(image.GetValue(from + i));
        }
        return bytes;
    }

    std::vector<std::pair<std::int32_t, std::int32_t>> progress_;
};

struct BlankCase {
    const char* name;
    std::uint8_t fill;
    int changedByte;  // -1: the whole page is `fill`; otherwise this byte (at most the last) is
                      // 0x00
    std::int32_t pageInSlot;
    std::int32_t flashSize;
    std::int32_t eepromSize;
    bool eraseWholeSlot;
    bool written;
};

class BlankPageRule : public PageAccess, public ::testing::WithParamInterface<BlankCase> {};

TEST_P(BlankPageRule, SkipsOnlyBlankPagesBeyondCodeAndData) {
    const BlankCase& c = GetParam();
    for (const int type : {0, 3}) {
        SCOPED_TRACE(type);
        Identified(type);
        const std::int32_t pageSize = prog_->Geometry.PageSize;
        // Sizes are given in pages of 1,024 bytes; scale them to this type's pages.
        const std::int32_t flashSize = c.flashSize * pageSize / 1024;
        const std::int32_t eepromSize = c.eepromSize * pageSize / 1024;
        prog_->EraseWholeSlot = c.eraseWholeSlot;
        MemoryImage image = SlotImage();
        const std::int32_t offset = c.pageInSlot * pageSize;
        for (std::int32_t i = 0; i < pageSize; ++i) {
            image.SetValue(static_cast<std::uint32_t>(offset + i), c.fill);
        }
        if (c.changedByte >= 0) {
            const std::int32_t at = std::min(c.changedByte, pageSize - 1);
            image.SetValue(static_cast<std::uint32_t>(offset + at), 0x00);
        }
        const std::int32_t start = 4;
        FillFlashPage(start + c.pageInSlot, 0x00);
        const SlotWrite slot{image, start, c.pageInSlot + 1, flashSize, eepromSize};
        EXPECT_TRUE(prog_->WritePage(slot, start + c.pageInSlot,
                                     static_cast<std::uint16_t>(pageSize), offset));
        EXPECT_EQ(FlashPage(start + c.pageInSlot),
                  c.written ? ImageBytes(image, static_cast<std::uint32_t>(offset),
                                         static_cast<std::uint32_t>(pageSize))
                            : std::vector<std::uint8_t>(static_cast<std::size_t>(pageSize), 0));
        EXPECT_EQ(clock_.Waits(),
                  c.written ? std::vector<std::uint32_t>{40} : std::vector<std::uint32_t>{});
    }
}

// The page commands that matter most run over the real bridge's code too.
using PageAccessOverBothPaths = OverBothPaths<PageAccess>;
INSTANTIATE_TEST_SUITE_P(Paths, PageAccessOverBothPaths, kBothPaths, PathCaseName);

// Code and data sizes in 1,024ths of a page: 1000 + 0 + one page is below two pages, so pages
// from the third on may be skipped; 1024 + 0 + one page equals two pages and may not.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlankPageRule,
    ::testing::Values(BlankCase{"FFBeyond", 0xFF, -1, 2, 1000, 0, false, false},
                      BlankCase{"3FBeyond", 0x3F, -1, 2, 1000, 0, false, false},
                      BlankCase{"FFInside", 0xFF, -1, 1, 1000, 0, false, true},
                      BlankCase{"3FInside", 0x3F, -1, 1, 1000, 0, false, true},
                      BlankCase{"AtTheBound", 0xFF, -1, 2, 1024, 0, false, true},
                      BlankCase{"EepromCounts", 0xFF, -1, 2, 512, 512, false, true},
                      BlankCase{"EraseWholeSlot", 0xFF, -1, 2, 1000, 0, true, true},
                      BlankCase{"LastByteNotBlank", 0xFF, 1023, 2, 1000, 0, false, true},
                      BlankCase{"FirstByteNotBlank", 0x3F, 0, 3, 1000, 0, false, true}),
    [](const ::testing::TestParamInfo<BlankCase>& param) { return param.param.name; });

TEST_P(PageAccessOverBothPaths, WholePagesAreWrittenWithTheirProgressAndClosedAfter) {
    Identified(3);
    prog_->PageDelay = 25;
    std::vector<std::string> messages;
    prog_->ProgressMessageHandler = [&messages](const std::string& m) { messages.push_back(m); };
    int pumps = 0;
    prog_->ProcessMessages = [&pumps] { ++pumps; };
    MemoryImage image = SlotImage();
    Pattern(image, 0, 3 * 1024, 0x11);
    EXPECT_TRUE(prog_->WriteUnitImage(SlotWrite{image, 62, 3, 3 * 1024, 0}));
    for (std::int32_t n = 0; n < 3; ++n) {
        EXPECT_EQ(FlashPage(62 + n), ImageBytes(image, static_cast<std::uint32_t>(n) * 1024, 1024));
    }
    EXPECT_EQ(clock_.Waits(), (std::vector<std::uint32_t>{25, 25, 25}));
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(messages, std::vector<std::string>{"Loading Programmer"});
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected{
        {0, 3}, {0, 3}, {1, 3}, {2, 3}};
    EXPECT_EQ(progress_, expected);
    EXPECT_FALSE(prog_->Connected);
    EXPECT_FALSE(sim_->IsOpen());
    // Page 63 at 1,024-byte pages: MPSSE length 0x0405 (1,030 bytes less one), address
    // 63 << 10 = 0x00FC00, count 0x0400.
    const auto lines = TraceLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("put=1033: 31 05 04 57 00 FC 00 00 04 ") != std::string::npos;
    }));
}

TEST_P(PageAccessOverBothPaths, TypeTwoWritesEachPageInTwoHalves) {
    Identified(2);
    MemoryImage image = SlotImage();
    Pattern(image, 0, 2 * 512, 0x23);
    EXPECT_TRUE(prog_->WriteUnitImage(SlotWrite{image, 9, 2, 1024, 0}));
    EXPECT_EQ(FlashPage(9), ImageBytes(image, 0, 512));
    EXPECT_EQ(FlashPage(10), ImageBytes(image, 512, 512));
    EXPECT_EQ(clock_.Waits(), (std::vector<std::uint32_t>{15, 40, 15, 40}));
    // First half with the command: count 256 = 0x0100 at page 9 << 9 = 0x001200; the second
    // half alone, 256 bytes.
    const auto lines = TraceLines();
    const auto has = [&lines](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&text](const std::string& l) {
            return l.find(text) != std::string::npos;
        });
    };
    EXPECT_TRUE(has("put=265: 31 05 01 57 00 12 00 00 01 "));
    EXPECT_TRUE(has("put=259: 31 FF 00 "));
}

TEST_F(PageAccess, AFailedHalfPageIsAVerifyFailureAndClosesTheLink) {
    sim::SimFaults faults;
    faults.writeFailsAfter = 1;
    Identified(2, faults);
    MemoryImage image = SlotImage();
    Pattern(image, 0, 3 * 512, 0x5A);
    try {
        prog_->WriteUnitImage(SlotWrite{image, 0, 3, 1536, 0});
        FAIL() << "no exception";
    } catch (const ProgrammerError& e) {
        EXPECT_STREQ(e.what(), "Dataflash verify fail");
    }
    EXPECT_EQ(FlashPage(0), ImageBytes(image, 0, 512));  // written before the failure
    EXPECT_FALSE(prog_->Connected);
    EXPECT_FALSE(sim_->IsOpen());
}

TEST_F(PageAccess, WritePageInHalvesReportsTheFailureBit) {
    sim::SimFaults faults;
    faults.writeFailsAfter = 0;
    Identified(2, faults);
    MemoryImage image = SlotImage();
    Pattern(image, 0, 512, 0x01);
    const SlotWrite slot{image, 0, 1, 512, 0};
    EXPECT_FALSE(prog_->WritePageInHalves(slot, 0, 256, 0));
    EXPECT_TRUE(prog_->Connected);  // the caller decides what a failed page means
}

// The calls that end a page write after its data went out and came back: the queue status,
// then what the programmer is asked for.
std::vector<std::string> AfterTheLastBlock(const std::vector<std::string>& lines) {
    const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
        return l.rfind("GetQueueStatus", 0) == 0;
    });
    return {last.base(), lines.end()};
}

const std::string kReceive = "Write 4 -> 0 put=4: 31 00 00 FF";
const std::string kStatus = "Write 3 -> 0 put=3: 20 00 00";

// Only the writes, without the reads between them.
std::vector<std::string> WritesOf(const std::vector<std::string>& lines) {
    std::vector<std::string> writes;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(writes),
                 [](const std::string& l) { return l.rfind("Write ", 0) == 0; });
    return writes;
}

TEST_F(PageAccess, AWholePageWriteEndsWithTwoRepliesAndAStatusRead) {
    Identified(0);
    MemoryImage image = SlotImage();
    Pattern(image, 0, 264, 0x10);
    const std::size_t before = TraceLines().size();
    EXPECT_TRUE(prog_->WritePage(SlotWrite{image, 0, 1, 264, 0}, 0, 264, 0));
    const std::vector<std::string> tail = AfterTheLastBlock(TraceSince(before));
    EXPECT_EQ(WritesOf(tail), (std::vector<std::string>{kReceive, kReceive, kStatus}));
    EXPECT_EQ(tail.size(), 6u);  // each with its one-byte read
}

TEST_F(PageAccess, AnUnacknowledgedReadReadsTheStatusThreeTimesMore) {
    sim::SimFaults faults;
    faults.pageReadAckMissingAfter = 0;
    Identified(3, faults);
    prog_->ReadImage.SetSize(1024);
    const std::size_t before = TraceLines().size();
    EXPECT_FALSE(prog_->ReadPage(0, 16, 1));
    const std::vector<std::string> calls = TraceSince(before);
    const auto data = std::find_if(calls.begin(), calls.end(), [](const std::string& l) {
        return l.rfind("Read 16 ", 0) == 0;
    });
    ASSERT_NE(data, calls.end());
    const std::vector<std::string> after(data + 1, calls.end());
    EXPECT_EQ(WritesOf(after), std::vector<std::string>(4, kStatus));
    EXPECT_EQ(after.size(), 8u);
}

TEST_F(PageAccess, AnAcknowledgedReadReadsTheStatusOnce) {
    Identified(3);
    prog_->ReadImage.SetSize(1024);
    const std::size_t before = TraceLines().size();
    EXPECT_TRUE(prog_->ReadPage(0, 16, 1));
    const std::vector<std::string> calls = TraceSince(before);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], kStatus);
    EXPECT_EQ(calls.back(), "Read 1 -> 0 got=1: 21");
}

class UnitImageEnd : public PageAccess, public ::testing::WithParamInterface<int> {};

// After the last page the status is read once more, then the link is closed (link idle first).
TEST_P(UnitImageEnd, ReadsTheStatusOnceMoreBeforeDisconnecting) {
    const int type = GetParam();
    Identified(type);
    const std::int32_t pageSize = prog_->Geometry.PageSize;
    MemoryImage image = SlotImage();
    Pattern(image, 0, static_cast<std::uint32_t>(2 * pageSize), 0x66);
    const std::size_t before = TraceLines().size();
    EXPECT_TRUE(prog_->WriteUnitImage(SlotWrite{image, 0, 2, 2 * pageSize, 0}));
    const std::vector<std::string> writes = WritesOf(AfterTheLastBlock(TraceSince(before)));
    // The page's own ending, the final status read, then DisconnectUsb's high-byte read.
    const std::vector<std::string> pageEnd =
        type == 2 ? std::vector<std::string>{kReceive, kReceive}
                  : std::vector<std::string>{kReceive, kReceive, kStatus};
    ASSERT_GE(writes.size(), pageEnd.size() + 2);
    EXPECT_EQ(std::vector<std::string>(
                  writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(pageEnd.size())),
              pageEnd);
    EXPECT_EQ(writes[pageEnd.size()], kStatus);
    EXPECT_EQ(writes[pageEnd.size() + 1], "Write 1 -> 0 put=1: 83");
}

INSTANTIATE_TEST_SUITE_P(Types, UnitImageEnd, ::testing::Values(0, 2, 3),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "Type" + std::to_string(param.param);
                         });

struct HalfBlankCase {
    const char* name;
    bool firstHalfBlank;
    bool secondHalfBlank;
    bool written;
};

class HalfPageBlankRule : public PageAccess, public ::testing::WithParamInterface<HalfBlankCase> {};

// A split page is skipped only when the whole page is blank, not when one half is.
TEST_P(HalfPageBlankRule, LooksAtTheWholePage) {
    const HalfBlankCase& c = GetParam();
    Identified(2);
    MemoryImage image = SlotImage();
    const std::uint32_t offset = 3 * 512;  // page 3 of the slot, beyond code and data
    Pattern(image, offset, 512, 0x01);
    if (c.firstHalfBlank) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            image.SetValue(offset + i, 0xFF);
        }
    }
    if (c.secondHalfBlank) {
        for (std::uint32_t i = 256; i < 512; ++i) {
            image.SetValue(offset + i, 0x3F);
        }
    }
    FillFlashPage(7, 0x00);
    EXPECT_TRUE(prog_->WritePageInHalves(SlotWrite{image, 4, 4, 100, 0}, 7, 256,
                                         static_cast<std::int32_t>(offset)));
    EXPECT_EQ(FlashPage(7),
              c.written ? ImageBytes(image, offset, 512) : std::vector<std::uint8_t>(512, 0x00));
}

INSTANTIATE_TEST_SUITE_P(Halves, HalfPageBlankRule,
                         ::testing::Values(HalfBlankCase{"FirstHalfBlank", true, false, true},
                                           HalfBlankCase{"SecondHalfBlank", false, true, true},
                                           HalfBlankCase{"BothHalvesBlank", true, true, false},
                                           HalfBlankCase{"NeitherBlank", false, false, true}),
                         [](const ::testing::TestParamInfo<HalfBlankCase>& param) {
                             return param.param.name;
                         });

struct VersionCase {
    bool expectedVersion;
    std::uint8_t third;
    bool passes;
};

class VersionCheck : public PageAccess, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheck, WriteUnitImageChecksTheVersionOrTheAcknowledgement) {
    Identified(0);
    sim_->State().hardwareVersion = GetParam().third;
    if (!GetParam().expectedVersion) {
        prog_->Geometry.ExpectedFirmwareVersion = 0x10;
    }
    MemoryImage image = SlotImage();
    Pattern(image, 0, 264, 0x40);
    const SlotWrite slot{image, 0, 1, 264, 0};
    if (GetParam().passes) {
        EXPECT_TRUE(prog_->WriteUnitImage(slot));
        EXPECT_EQ(FlashPage(0), ImageBytes(image, 0, 264));
    } else {
        try {
            prog_->WriteUnitImage(slot);
            FAIL() << "no exception";
        } catch (const ProgrammerError& e) {
            EXPECT_STREQ(e.what(), "Programmer not detected");
        }
        EXPECT_EQ(FlashPage(0), std::vector<std::uint8_t>(264, 0xFF));
    }
    EXPECT_FALSE(prog_->Connected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionCheck,
    ::testing::Values(VersionCase{true, 0x02, true}, VersionCase{true, '!', true},
                      VersionCase{false, '!', true}, VersionCase{false, 0x02, false}),
    [](const ::testing::TestParamInfo<VersionCase>& param) {
        return std::string(param.param.expectedVersion ? "ExpectedVersion" : "OtherVersion") +
               "Reply" + image::HexText(param.param.third, 2);
    });

TEST_P(PageAccessOverBothPaths, UnpluggedInTheMiddleOfAPageWriteEndsWithAClearError) {
    Identified(3);
    MemoryImage image = SlotImage();
    Pattern(image, 0, 4 * 1024, 0x77);
    sim_->Faults().unplugAfterBytes = sim_->BytesWritten() + 1500;
    try {
        prog_->WriteUnitImage(SlotWrite{image, 0, 4, 4096, 0});
        FAIL() << "no exception";
    } catch (const ProgrammerError& e) {
        EXPECT_STREQ(e.what(), "Programmer not responding - USB read timed out");
    }
    EXPECT_TRUE(sim_->Unplugged());
    EXPECT_FALSE(prog_->Connected);
}

TEST_P(PageAccessOverBothPaths, AfterALostLinkTheBridgeIsClosedSoThePluggedBackOneOpensAgain) {
    Identified(3);
    MemoryImage image = SlotImage();
    Pattern(image, 0, 4 * 1024, 0x77);
    // The fault comes from outside, as `velto sim fault` sets it for a window left open.
    sim::SimFaults outside = sim_->Faults();
    outside.unplugAfterBytes = sim_->BytesWritten() + 1500;
    sim_->Faults() = outside;
    sim_->SetFaultSource([&outside] { return outside; });
    EXPECT_THROW(prog_->WriteUnitImage(SlotWrite{image, 0, 4, 4096, 0}), ProgrammerError);
    EXPECT_FALSE(sim_->IsOpen());

    outside = {};  // the cable is back
    EXPECT_TRUE(prog_->ConnectUsb());
    EXPECT_TRUE(prog_->Connected);
    prog_->DisconnectUsb();
}

TEST_P(PageAccessOverBothPaths, EraseIsAcknowledgedPerBlockOfEightPages) {
    Identified(0);
    FillFlashPage(0, 0x00);
    FillFlashPage(1023, 0x00);
    EXPECT_TRUE(prog_->EraseUnit());
    ASSERT_EQ(progress_.size(), 129u);
    for (std::size_t i = 0; i < progress_.size(); ++i) {
        EXPECT_EQ(progress_[i], std::make_pair(static_cast<std::int32_t>(i * 8), 1024));
    }
    EXPECT_EQ(clock_.Waits(), std::vector<std::uint32_t>(128, 100));
    EXPECT_EQ(FlashPage(0), std::vector<std::uint8_t>(264, 0xFF));
    EXPECT_EQ(FlashPage(1023), std::vector<std::uint8_t>(264, 0xFF));
}

TEST_F(PageAccess, EraseStopsAtTheFirstBlockWithoutAcknowledgement) {
    sim::SimFaults faults;
    faults.eraseAckMissingAfter = 2;
    Identified(2, faults);
    try {
        prog_->EraseUnit();
        FAIL() << "no exception";
    } catch (const ProgrammerError& e) {
        // The link's "cannot be used now", not a request for new firmware.
        EXPECT_STREQ(e.what(), "Erase Failed");
    }
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected{
        {0, 4096}, {8, 4096}, {16, 4096}};
    EXPECT_EQ(progress_, expected);
}

TEST_P(PageAccessOverBothPaths, ReadsLandAtTheStartOrAtThePagePosition) {
    Identified(2);
    MemoryImage image = SlotImage();
    Pattern(image, 0, 512, 0x31);
    sim_->State().dataFlash.assign(sim_->State().dataFlash.size(), 0xFF);
    std::copy_n(image.DataPointer(0), 512, sim_->State().dataFlash.begin() + 3 * 512);

    prog_->ReadImage.SetSize(static_cast<std::uint32_t>(prog_->Geometry.DataFlashSize));
    prog_->ReadIntoPagePosition = true;
    EXPECT_TRUE(prog_->ReadPage(3, 256, 1));
    EXPECT_TRUE(prog_->ReadPage(3, 256, 2));
    EXPECT_EQ(ImageBytes(prog_->ReadImage, 3 * 512, 512), ImageBytes(image, 0, 512));
    EXPECT_EQ(clock_.Waits(), (std::vector<std::uint32_t>{50, 10, 50, 10}));

    clock_.ClearWaits();
    prog_->ReadImage.SetSize(1024);
    prog_->ReadIntoPagePosition = false;
    EXPECT_TRUE(prog_->ReadPage(3, 128, 2));
    EXPECT_EQ(ImageBytes(prog_->ReadImage, 0, 128), ImageBytes(image, 256, 128));
    EXPECT_EQ(clock_.Waits(), (std::vector<std::uint32_t>{50, 5}));
}

TEST_F(PageAccess, AnUnacknowledgedReadLeavesDferrorHexBehind) {
    sim::SimFaults faults;
    faults.pageReadAckMissingAfter = 0;
    Identified(3, faults);
    prog_->ReadImage.SetSize(1024);
    EXPECT_FALSE(prog_->ReadPage(0, 128, 1));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "dferror.hex"));
    EXPECT_TRUE(prog_->Connected);
}

// Hands out scripted tags.
class ScriptedTagProg : public ProgrammerLink {
  public:
    using ProgrammerLink::ProgrammerLink;
    std::vector<std::uint16_t> tags;
    std::uint16_t Draw() { return ProgrammerLink::DrawTag(); }

  protected:
    std::uint16_t DrawTag() override {
        if (tags.empty()) {
            return ProgrammerLink::DrawTag();
        }
        const std::uint16_t tag = tags.front();
        tags.erase(tags.begin());
        return tag;
    }
};

TEST_P(PageAccessOverBothPaths, TheTagTellsWhetherTheSameProgrammerIsStillThere) {
    Identified(3);
    // Told by the commands the programmer carried out: a random tag byte of 0x4E looks like
    // 'N' in the byte trace.
    const auto asked = [this] { return sim_->FirmwareCommandsRun('N'); };
    const auto set = [this] { return sim_->FirmwareCommandsRun('n'); };
    const std::uint64_t askedBefore = asked();
    const std::uint64_t setBefore = set();
    EXPECT_TRUE(prog_->CheckSameProgrammer());  // fresh run: sets a tag, asks nothing
    EXPECT_EQ(asked(), askedBefore);
    EXPECT_EQ(set(), setBefore + 1);
    EXPECT_NE(prog_->ProgrammerTag, 0);
    EXPECT_EQ(sim_->ProgrammerTag(), prog_->ProgrammerTag);
    EXPECT_TRUE(prog_->CheckSameProgrammer());
    EXPECT_EQ(asked(), askedBefore + 1);
    EXPECT_EQ(set(), setBefore + 1);

    sim_->PowerCycle();  // another programmer, or the same one after losing power
    EXPECT_FALSE(prog_->CheckSameProgrammer());
    EXPECT_EQ(sim_->ProgrammerTag(), prog_->ProgrammerTag);
    EXPECT_TRUE(prog_->CheckSameProgrammer());
}

TEST_F(PageAccess, ADrawnTagOfZeroIsDrawnAgainNextTime) {
    Make(3, 0x82);
    ScriptedTagProg prog(*tracer_, clock_, prompter_);
    prog.ProgramFolder = dir_.Path();
    prog.IdentifyProgrammer();
    prog.tags = {0, 0x1234};
    const std::uint64_t asked = sim_->FirmwareCommandsRun('N');
    EXPECT_TRUE(prog.CheckSameProgrammer());
    EXPECT_EQ(prog.ProgrammerTag, 0);
    EXPECT_TRUE(prog.CheckSameProgrammer());
    EXPECT_EQ(prog.ProgrammerTag, 0x1234);
    EXPECT_EQ(sim_->FirmwareCommandsRun('N'), asked);
}

TEST(ProgrammerTags, NeitherZeroNorABadCommandMarkerIsUsable) {
    const std::pair<std::uint16_t, bool> cases[] = {
        {0x0000, false}, {0x00FA, false}, {0xFA00, false}, {0xFAFA, false},
        {0x0001, true},  {0x1234, true},  {0xFBF9, true},  {0xFFFE, true},
    };
    for (const auto& [tag, usable] : cases) {
        EXPECT_EQ(IsUsableTag(tag), usable) << tag;
    }
}

TEST_F(PageAccess, DrawnTagsAreUsableAndBelowFFFF) {
    Make(3, 0x82);
    ScriptedTagProg prog(*tracer_, clock_, prompter_);
    for (int i = 0; i < 20000; ++i) {
        const std::uint16_t tag = prog.Draw();
        ASSERT_TRUE(IsUsableTag(tag)) << tag;
        ASSERT_NE(tag, 0xFFFF);
    }
}

}  // namespace
}  // namespace velto::linktest
