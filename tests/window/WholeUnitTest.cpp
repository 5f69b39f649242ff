#include <gtest/gtest.h>

#include <functional>

#include "dataflash/DataFlashOperations.h"
#include "dataflash/UnitFile.h"
#include "hex/HexFile.h"
#include "window/UnitCommandsFixture.h"

namespace velto {
namespace {

using testing::LinkPath;
using testing::PagesPerSlot;
using testing::PutBytes;
using testing::PutSlots;
using testing::ReadTextFile;
using testing::UnitCommandsFixture;
using testing::WriteTextFile;
using V = std::vector<std::string>;

constexpr const char* kLoadQuestion =
    "This Operation will replace ALL existing programs\r\rDo you want to continue?";
constexpr const char* kEraseQuestion = "Are you sure you want to erase ALL programs?";

template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

std::string CopyQuestion(const std::string& duration) {
    return "This Operation can take up to " + duration + "\r\rDo you want to continue?";
}

// The whole-unit image a copy of `slots` slots of such a programmer should give.
MemoryImage ExpectedCopy(const sim::SimState& state, int slots) {
    const sim::DataFlashKind& kind = sim::DataFlashOf(state.type);
    MemoryImage image(kind.size);
    const std::uint32_t bytes =
        static_cast<std::uint32_t>(slots) * PagesPerSlot(state.type) * kind.pageSize;
    std::copy(state.dataFlash.begin(), state.dataFlash.begin() + bytes, image.DataPointer(0));
    if (state.type >= 2) {
        const std::uint32_t slotBytes = PagesPerSlot(state.type) * kind.pageSize;
        for (std::uint32_t k = static_cast<std::uint32_t>(slots); k < kind.size / slotBytes; ++k) {
            std::fill_n(image.DataPointer(k * slotBytes), 128, std::uint8_t{0xFE});
        }
    }
    return image;
}

MemoryImage LoadUnitFile(const std::filesystem::path& file, std::uint32_t size) {
    MemoryImage image(size);
    EXPECT_EQ(HexFile::LoadFromFile(file, image, HexFormat::Unknown), 0);
    return image;
}

// Page reads of a copy: each waits 10 ms before its data.
std::size_t CopyPageReads(const VirtualClock& clock) {
    return static_cast<std::size_t>(std::count(clock.Waits().begin(), clock.Waits().end(), 10u));
}

bool SameBytes(const MemoryImage& a, const MemoryImage& b) {
    return a.Size() == b.Size() &&
           std::equal(a.DataPointer(0), a.DataPointer(0) + a.Size(), b.DataPointer(0));
}

// A fixture that has read its programmer, as the main window has before any command.
class WholeUnit : public UnitCommandsFixture {
  public:
    WholeUnit(int type, int slots, sim::SimFaults faults = {}, LinkPath path = LinkPath::Sim)
        : UnitCommandsFixture(type, faults, path) {
        PutSlots(bridge.State(), slots, 3);
        ReadOk();
        window.calls.clear();
        clock.ClearWaits();
    }
    std::filesystem::path File(const std::string& name) const { return dir / name; }
};

// The whole-unit commands that matter most run over the real bridge's code too.
class OverBothPaths : public ::testing::TestWithParam<LinkPath> {};
INSTANTIATE_TEST_SUITE_P(Paths, OverBothPaths, ::testing::Values(LinkPath::Sim, LinkPath::Ftdi),
                         [](const ::testing::TestParamInfo<LinkPath>& param) {
                             return testing::LinkPathName(param.param);
                         });

// ---------------------------------------------------------------------------------------------
// Copy Unit

TEST_P(OverBothPaths, CopyUnitOfTypeTwoWithThreeSlotsReadsTheirPagesAndMarksTheEmptyPositions) {
    WholeUnit f(2, 3, {}, GetParam());
    const std::string file = f.File("unit.prg").string();
    f.prompter
        .Expect(MsgKind::Warning, "", CopyQuestion("10 minutes"), MsgButtons::YesNo, MsgResult::Yes)
        .ExpectFile(file)
        .Expect(MsgKind::Information, "", "Programmer Copied successfully\r" + file, MsgButtons::Ok,
                MsgResult::Ok);
    EXPECT_EQ(f.Commands().CopyUnit(), CommandOutcome::Done);
    EXPECT_TRUE(f.prompter.AllShown());

    // Pages 0 to 1,535, each in two halves.
    EXPECT_EQ(CopyPageReads(f.clock), 2u * 1536);
    const MemoryImage copy = LoadUnitFile(file, 2097152);
    EXPECT_TRUE(SameBytes(copy, ExpectedCopy(f.bridge.State(), 3)));
    for (std::uint32_t offset : {786432u, 1048576u, 1310720u, 1572864u, 1835008u}) {
        EXPECT_EQ(copy.GetValue(offset), 0xFE);
        EXPECT_EQ(copy.GetValue(offset + 127), 0xFE);
        EXPECT_EQ(copy.GetValue(offset + 128), 0xFF);
    }
    EXPECT_EQ(f.state.HexFolder, f.dir.Path() / "");
    EXPECT_EQ(f.state.Entries.EntryCount(), 3) << "the list stays as it was";

    const testing::ProgressRecord& r = f.progress.record;
    EXPECT_EQ(r.opened, 1);
    EXPECT_EQ(r.closed, 1);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.progress.front(), std::make_pair(0, 1536));
    EXPECT_EQ(r.progress.back(), std::make_pair(1535, 1536));
    EXPECT_EQ(r.events, (V{"caption:Update Programmer", "caption:Copying Programmer",
                           "message:Checking Programmer", "show", "message:Reading Programmer....",
                           "close"}));
    EXPECT_FALSE(f.bridge.IsOpen());
    EXPECT_EQ(f.link.ReadImage.Size(), 0u);
}

TEST(CopyUnit, SingleSlotTypesReadTheWholeDataFlashAndAddNoMarks) {
    for (int type : {0, 1}) {
        WholeUnit f(type, 1);
        const std::string file = f.File("one.prg").string();
        f.prompter
            .Expect(MsgKind::Warning, "", CopyQuestion("10 minutes"), MsgButtons::YesNo,
                    MsgResult::Yes)
            .ExpectFile(file)
            .Expect(MsgKind::Information, "", "Programmer Copied successfully\r" + file,
                    MsgButtons::Ok, MsgResult::Ok);
        EXPECT_EQ(f.Commands().CopyUnit(), CommandOutcome::Done);
        EXPECT_EQ(CopyPageReads(f.clock), 1024u);
        const MemoryImage copy = LoadUnitFile(file, 270336);
        EXPECT_TRUE(SameBytes(copy, ExpectedCopy(f.bridge.State(), 1)));
        EXPECT_EQ(std::count(copy.DataPointer(0), copy.DataPointer(0) + copy.Size(), 0xFE), 0);
    }
}

TEST(CopyUnit, AsksBeforeItStartsAndStopsWhenTold) {
    struct Case {
        const char* name;
        int type;
        int slots;
        MsgResult answer;  // to the duration question
        bool chooseFile;
        std::string emptyMessage;
    };
    const Case cases[] = {
        {"empty", 2, 0, MsgResult::Yes, true, "Cannot copy as the Programmer is empty"},
        {"no", 3, 2, MsgResult::No, true, ""},
        {"cancelled file", 3, 2, MsgResult::Yes, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeUnit f(c.type, c.slots);
        if (!c.emptyMessage.empty()) {
            f.prompter.Expect(MsgKind::Information, "", c.emptyMessage, MsgButtons::Ok,
                              MsgResult::Ok);
        } else {
            f.prompter.Expect(MsgKind::Warning, "", CopyQuestion("20 minutes"), MsgButtons::YesNo,
                              c.answer);
            if (c.answer == MsgResult::Yes) {
                f.prompter.ExpectFile(std::nullopt);
            }
        }
        EXPECT_NE(f.Commands().CopyUnit(), CommandOutcome::Done);
        EXPECT_TRUE(f.prompter.AllShown());
        EXPECT_EQ(f.PageReads(), 0u);
        EXPECT_EQ(f.progress.record.opened, 0);
    }
}

// A copy that fails leaves no file, and an earlier file of that name as it was.
TEST(CopyUnit, AFailedCopyLeavesNoPartialFile) {
    struct Case {
        const char* name;
        bool unplug;  // else the programmer stops acknowledging page reads
        std::string message;
    };
    const Case cases[] = {
        {"read not acknowledged", false, "Programmer Read Error"},
        {"unplugged", true, "Programmer not responding - USB read timed out"},
    };
    for (const Case& c : cases) {
        for (bool earlierFile : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (earlierFile ? ", earlier file" : ""));
            WholeUnit f(3, 2);
            const std::filesystem::path file = f.File("unit.prg");
            if (earlierFile) {
                WriteTextFile(file, ":00000001FF\r\n");
            }
            if (c.unplug) {
                // Well into the page reads: identification and about 100 pages.
                f.bridge.Faults().unplugAfterBytes = f.bridge.BytesWritten() + 400000;
            } else {
                f.bridge.Faults().pageReadAckMissingAfter = 100;
            }
            f.prompter
                .Expect(MsgKind::Warning, "", CopyQuestion("20 minutes"), MsgButtons::YesNo,
                        MsgResult::Yes)
                .ExpectFile(file.string())
                .Expect(MsgKind::Error, "", c.message, MsgButtons::Ok, MsgResult::Ok);
            EXPECT_EQ(f.Commands().CopyUnit(), CommandOutcome::Failed);
            EXPECT_TRUE(f.prompter.AllShown());
            EXPECT_GT(CopyPageReads(f.clock), 50u);
            EXPECT_EQ(std::filesystem::exists(f.settingsFolder / "dferror.hex"), !c.unplug);
            EXPECT_EQ(std::filesystem::exists(file), earlierFile);
            if (earlierFile) {
                EXPECT_EQ(ReadTextFile(file), ":00000001FF\r\n");
            }
            std::size_t others = 0;
            for (const auto& entry : std::filesystem::directory_iterator(f.dir.Path())) {
                others += entry.path().filename().string().find("unit") != std::string::npos;
            }
            EXPECT_EQ(others, earlierFile ? 1u : 0u) << "no temporary file is left";
            EXPECT_EQ(f.progress.record.closed, 1);
            EXPECT_TRUE(f.progress.record.finished);
            EXPECT_EQ(f.state.Entries.EntryCount(), 2);
            EXPECT_FALSE(f.link.Connected);
        }
    }
}

// An output the copy could never write is refused before the programmer is read at all.
struct OutputCase {
    const char* name;
    const char* file;  // in the test's folder, where "plain" is a file and "folder" a folder
    const char* reason;
};

class CopyToUnwritableOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(CopyToUnwritableOutput, FailsAtOnceNamingTheReason) {
    const OutputCase& c = GetParam();
    WholeUnit f(3, 2);
    WriteTextFile(f.File("plain"), "keep\r\n");
    std::filesystem::create_directories(f.File("folder"));
    const std::string file = f.File(c.file).string();
    const std::uint64_t written = f.bridge.BytesWritten();
    f.prompter
        .Expect(MsgKind::Warning, "", CopyQuestion("20 minutes"), MsgButtons::YesNo, MsgResult::Yes)
        .ExpectFile(file)
        .Expect(MsgKind::Error, "", "Cannot write " + file + ": " + c.reason, MsgButtons::Ok,
                MsgResult::Ok);
    EXPECT_EQ(f.Commands().CopyUnit(), CommandOutcome::Failed);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.bridge.BytesWritten(), written) << "the link was not opened";
    EXPECT_EQ(ReadTextFile(f.File("plain")), "keep\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(f.File("folder")));
    EXPECT_TRUE(f.progress.record.finished);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, CopyToUnwritableOutput,
    ::testing::Values(OutputCase{"MissingFolder", "missing/u.prg", "No such file or directory"},
                      OutputCase{"FolderIsAFile", "plain/u.prg", "Not a directory"},
                      OutputCase{"FileIsAFolder", "folder", "Is a directory"}),
    CaseName<OutputCase>);

// A progress window during which the output folder goes away (a USB stick pulled, say).
class FolderRemovingView : public testing::RecordingProgressView {
  public:
    FolderRemovingView(testing::ProgressRecord& record, std::filesystem::path folder)
        : RecordingProgressView(record), folder_(std::move(folder)) {}
    void SetProgress(std::int32_t position, std::int32_t max) override {
        RecordingProgressView::SetProgress(position, max);
        if (position == 100) {
            std::filesystem::remove_all(folder_);
        }
    }

  private:
    std::filesystem::path folder_;
};

TEST(CopyUnitToFile, AFailedSaveNamesTheReasonAndLeavesNoFile) {
    WholeUnit f(3, 2);
    const std::filesystem::path folder = f.File("stick");
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "u.prg";
    testing::ProgressRecord record;
    FolderRemovingView view(record, folder);
    DataFlashOperations form(f.link, view);
    try {
        form.CopyUnitToFile(file, 2);
        ADD_FAILURE() << "saved";
    } catch (const ProgrammerError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write " + file.string() +
                                             ": cannot create a temporary file (No such file "
                                             "or directory)");
    }
    EXPECT_EQ(CopyPageReads(f.clock), 516u) << "every page was read";
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(f.link.Connected);
}

// The slot count comes from the last Read: a copy of another programmer is refused before any
// page is read, and no file is written.
TEST(CopyUnit, RefusesAProgrammerThatChangedSinceTheRead) {
    struct Case {
        const char* name;
        int type;
        std::function<void(WholeUnit&)> change;
        std::string message;
    };
    const Case cases[] = {
        {"restarted", 3, [](WholeUnit& f) { f.bridge.PowerCycle(); },
         "Programmer has changed. Please use Read button before deleting or programming"},
        {"swapped for a portable", 2,
         [](WholeUnit& f) {
             f.bridge.State() = sim::MakeState(3, UnitCommandsFixture::VersionFor(3));
             PutSlots(f.bridge.State(), 31, 3);
         },
         "Programmer type has changed. Please use Read button before Programming"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeUnit f(c.type, 2);
        c.change(f);
        const std::filesystem::path file = f.File("unit.prg");
        f.prompter
            .Expect(MsgKind::Warning, "", CopyQuestion(c.type == 3 ? "20 minutes" : "10 minutes"),
                    MsgButtons::YesNo, MsgResult::Yes)
            .ExpectFile(file.string())
            .Expect(MsgKind::Error, "", c.message, MsgButtons::Ok, MsgResult::Ok);
        EXPECT_EQ(f.Commands().CopyUnit(), CommandOutcome::Failed);
        EXPECT_TRUE(f.prompter.AllShown());
        EXPECT_EQ(CopyPageReads(f.clock), 0u);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_FALSE(f.bridge.IsOpen());
        EXPECT_EQ(f.progress.record.closed, 1);
    }
}

// Both halves of a type-2 page must arrive: a missing second half is a failed copy, not a
// file with blank half pages.
TEST(CopyUnit, TypeTwoFailsWhenOnlyTheSecondHalfIsNotAcknowledged) {
    WholeUnit f(2, 3);
    f.bridge.Faults().secondHalfReadAckMissing = true;
    const std::filesystem::path file = f.File("unit.prg");
    f.prompter
        .Expect(MsgKind::Warning, "", CopyQuestion("10 minutes"), MsgButtons::YesNo, MsgResult::Yes)
        .ExpectFile(file.string())
        .Expect(MsgKind::Error, "", "Programmer Read Error", MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.Commands().CopyUnit(), CommandOutcome::Failed);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(CopyPageReads(f.clock), 2u) << "the first page's two halves, then it stops";
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(f.link.Connected);
}

// ---------------------------------------------------------------------------------------------
// Load Unit

// Writes the whole-unit file of a programmer of `type` holding `slots` slots.
std::filesystem::path MakeUnitFile(const std::filesystem::path& file, int type, int slots) {
    sim::SimState source = sim::MakeState(type, 0xC1);
    PutSlots(source, slots, 3);
    EXPECT_EQ(HexFile::SaveToFile(file, ExpectedCopy(source, slots), HexFormat::IntelPlain), 0);
    return file;
}

TEST_P(OverBothPaths, LoadUnitReplacesEveryProgramAndRereadsTheList) {
    WholeUnit f(2, 6, {}, GetParam());
    const std::vector<std::uint8_t> before = f.bridge.State().dataFlash;
    const std::string file = MakeUnitFile(f.File("three.prg"), 2, 3).string();
    f.prompter.Expect(MsgKind::Warning, "", kLoadQuestion, MsgButtons::YesNo, MsgResult::Yes)
        .ExpectFile(file)
        .Expect(MsgKind::Information, "", "Programmer Loaded successfully\r" + file, MsgButtons::Ok,
                MsgResult::Ok);
    EXPECT_EQ(f.Commands().LoadUnit(), CommandOutcome::Done);
    EXPECT_TRUE(f.prompter.AllShown());
    // Enter on the question must not replace every program.
    EXPECT_EQ(f.prompter.ShownBoxes().front().defaultButton, MsgResult::No);

    // Pages 0 to the page of the last 0xFE byte (1,835,008 / 512 = 3,584) are written; the
    // slots behind the copied ones have lost their headers.
    const std::vector<std::uint8_t>& after = f.bridge.State().dataFlash;
    const MemoryImage expected = ExpectedCopy(f.bridge.State(), 3);
    const std::size_t written = 3585u * 512;
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + written, expected.DataPointer(0)));
    EXPECT_TRUE(std::equal(after.begin() + written, after.end(), before.begin() + written));
    EXPECT_EQ(f.state.Entries.EntryCount(), 3);
    EXPECT_EQ(f.window.calls, V{"ShowSlotList:3"});
    EXPECT_EQ(f.progress.record.progress.back(), std::make_pair(3584, 3585));
    // The window names each step; the page writes name theirs too ("Loading Programmer"), and
    // so do the read-back and the directory page written last.
    const V steps{"caption:Update Programmer",      "caption:Loading Programmer",
                  "message:Checking Programmer",    "message:Checking Programmer",
                  "caption:Loading Programmer",     "show",
                  "message:Loading Programmer",     "message:Loading Programmer",
                  "message:Verifying Programmer",   "message:Updating Programmer Directory",
                  "message: Updating Program List", "close"};
    EXPECT_EQ(f.progress.record.events, steps);
    EXPECT_EQ(f.progress.record.closed, 1);
}

TEST(LoadUnit, ADataEndWithinTheFirstPageWritesPageZeroOnly) {
    WholeUnit f(3, 2);
    const std::filesystem::path file = f.File("lone.prg");
    MemoryImage image(8388608);
    // The chain ends at the header: its next page lies beyond the DataFlash.
    const SlotHeaderBytes h = testing::MakeHeader(0xFFFF, 1, "001 lone", "lone.hex", "PIC16F84");
    std::copy(h.begin(), h.end(), image.DataPointer(0));
    ASSERT_EQ(HexFile::SaveToFile(file, image, HexFormat::IntelPlain), 0);
    const std::vector<std::uint8_t> before = f.bridge.State().dataFlash;
    f.prompter.Expect(MsgKind::Warning, "", kLoadQuestion, MsgButtons::YesNo, MsgResult::Yes)
        .ExpectFile(file.string())
        .Expect(MsgKind::Information, "", "Programmer Loaded successfully\r" + file.string(),
                MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.Commands().LoadUnit(), CommandOutcome::Done);
    const std::vector<std::uint8_t>& after = f.bridge.State().dataFlash;
    EXPECT_TRUE(std::equal(h.begin(), h.end(), after.begin()));
    EXPECT_TRUE(std::all_of(after.begin() + 128, after.begin() + 1024,
                            [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_TRUE(std::equal(after.begin() + 1024, after.end(), before.begin() + 1024));
    EXPECT_EQ(std::count(f.clock.Waits().begin(), f.clock.Waits().end(), 40u), 1)
        << "one page write";
    EXPECT_EQ(f.state.Entries.EntryCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Load Unit refuses a file that cannot stand for a whole unit, before the link is opened.

std::string IncompleteText(const std::string& file, const std::string& why) {
    return "Programmer file " + file + " is incomplete: " + why;
}

// Offers `file` to Load Unit, which must refuse it with `text` and leave the DataFlash as it
// was.
void ExpectRefused(WholeUnit& f, const std::string& file, const std::string& text) {
    const std::vector<std::uint8_t> before = f.bridge.State().dataFlash;
    const std::uint64_t written = f.bridge.BytesWritten();
    f.prompter.Expect(MsgKind::Warning, "", kLoadQuestion, MsgButtons::YesNo, MsgResult::Yes)
        .ExpectFile(file)
        .Expect(MsgKind::Warning, "File Format Warning", text, MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.Commands().LoadUnit(), CommandOutcome::Failed);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.bridge.State().dataFlash, before);
    EXPECT_EQ(f.bridge.BytesWritten(), written) << "the link was not opened";
    EXPECT_EQ(f.progress.record.opened, 0);
    EXPECT_FALSE(f.window.busy);
}

const std::filesystem::path kThreeSlots =
    std::filesystem::path(VELTO_TEST_DATA) / "unit" / "type2-three-slots.prg";

std::string JoinLines(const V& lines, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count && i < lines.size(); ++i) {
        text += lines[i] + "\r\n";
    }
    return text;
}

// The fixture's lines: 0 a base record; 1-72 slot 1 (pages 0-2); 77-148 slot 2 (pages
// 512-514); 153-224 slot 3 (pages 1024-1026); 229-284 the empty-slot marks of positions 4 to
// 8; 285 the end record. Every slot's header names the next slot position.
struct CutCase {
    const char* name;
    HexFormat format;  // the fixture as Intel HEX, or rewritten in this format
    std::size_t kept;  // lines kept from the start
    bool appendEnd;    // an end record put back after them
    const char* why;
};

class CutUnitFile : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutUnitFile, IsRefusedAndTheProgrammerKeepsItsPrograms) {
    const CutCase& c = GetParam();
    WholeUnit f(2, 6);
    V lines = SplitTextLines(ReadTextFile(kThreeSlots));
    ASSERT_EQ(lines.size(), 286u);
    ASSERT_EQ(lines.back(), ":00000001FF");
    if (c.format != HexFormat::IntelPlain) {
        MemoryImage image(2097152);
        ASSERT_EQ(LoadHexLines(image, lines), HexFormat::IntelLinear);
        lines = SplitTextLines(FormatHexText(image, c.format));
    }
    const std::size_t kept = c.kept == 0 ? lines.size() - 1 : c.kept;
    const std::string file = f.File("cut.prg").string();
    WriteTextFile(file, JoinLines(lines, kept) + (c.appendEnd ? ":00000001FF\r\n" : ""));
    ExpectRefused(f, file, IncompleteText(file, c.why));
}

constexpr const char* kNoEnd = "it ends without its end record";

INSTANTIATE_TEST_SUITE_P(
    Fixture, CutUnitFile,
    ::testing::Values(CutCase{"InSlotOneHeader", HexFormat::IntelPlain, 4, false,
                              "slot 001 ends beyond the file's data"},
                      CutCase{"InSlotOneHeaderEnded", HexFormat::IntelPlain, 4, true,
                              "slot 001 ends beyond the file's data"},
                      CutCase{"InSlotTwo", HexFormat::IntelPlain, 100, false,
                              "slot 002 ends beyond the file's data"},
                      CutCase{"BeforeSlotThreeEnded", HexFormat::IntelPlain, 153, true,
                              "slot 002 ends beyond the file's data"},
                      CutCase{"InSlotThreeEnded", HexFormat::IntelPlain, 200, true,
                              "slot 003 ends beyond the file's data"},
                      CutCase{"BeforeTheMarksEnded", HexFormat::IntelPlain, 229, true,
                              "slot 003 ends beyond the file's data"},
                      CutCase{"InTheMarks", HexFormat::IntelPlain, 245, false, kNoEnd},
                      CutCase{"BeforeTheEndRecord", HexFormat::IntelPlain, 0, false, kNoEnd},
                      CutCase{"SRecordsBeforeTheirEnd", HexFormat::SRec32, 0, false, kNoEnd}),
    CaseName<CutCase>);

TEST(LoadUnit, TheWholeFixtureLoads) {
    WholeUnit f(2, 6);
    const std::string file = kThreeSlots.string();
    f.prompter.Expect(MsgKind::Warning, "", kLoadQuestion, MsgButtons::YesNo, MsgResult::Yes)
        .ExpectFile(file)
        .Expect(MsgKind::Information, "", "Programmer Loaded successfully\r" + file, MsgButtons::Ok,
                MsgResult::Ok);
    EXPECT_EQ(f.Commands().LoadUnit(), CommandOutcome::Done);
    EXPECT_TRUE(f.prompter.AllShown());
    const MemoryImage expected = LoadUnitFile(kThreeSlots, 2097152);
    const std::vector<std::uint8_t>& after = f.bridge.State().dataFlash;
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 3585 * 512, expected.DataPointer(0)));
    EXPECT_EQ(f.state.Entries.EntryCount(), 3);
}

// A slot whose code the file does not hold whole. The page holding the file's last byte is
// written whole, so blank code bytes the file leaves out on that page are still written.
struct CodeCase {
    const char* name;
    std::uint16_t nextPage;
    std::uint32_t codeLength;  // header bytes 38-40
    bool loads;
    // The refusal after "Programmer file FILE is "; empty: the slot ends beyond the data.
    std::string refusal;
};

class LoneHeader : public ::testing::TestWithParam<CodeCase> {};

TEST_P(LoneHeader, LoadsOnlyWhenTheFileHoldsItsSlot) {
    const CodeCase& c = GetParam();
    WholeUnit f(3, 2);
    const std::string file = f.File("lone.prg").string();
    MemoryImage image(8388608);
    SlotHeaderBytes h = testing::MakeHeader(c.nextPage, 1, "001 lone", "lone.hex", "PIC16F84");
    h[38] = static_cast<std::uint8_t>(c.codeLength & 0xFF);
    h[39] = static_cast<std::uint8_t>(c.codeLength >> 8 & 0xFF);
    h[40] = static_cast<std::uint8_t>(c.codeLength >> 16);
    std::copy(h.begin(), h.end(), image.DataPointer(0));
    image.SetValue(128, 0x12);  // the first code byte
    ASSERT_EQ(HexFile::SaveToFile(file, image, HexFormat::IntelPlain), 0);
    if (!c.loads) {
        ExpectRefused(f, file,
                      c.refusal.empty()
                          ? IncompleteText(file, "slot 001 ends beyond the file's data")
                          : "Programmer file " + file + " is " + c.refusal);
        return;
    }
    f.prompter.Expect(MsgKind::Warning, "", kLoadQuestion, MsgButtons::YesNo, MsgResult::Yes)
        .ExpectFile(file)
        .Expect(MsgKind::Information, "", "Programmer Loaded successfully\r" + file, MsgButtons::Ok,
                MsgResult::Ok);
    EXPECT_EQ(f.Commands().LoadUnit(), CommandOutcome::Done);
    EXPECT_TRUE(std::equal(h.begin(), h.end(), f.bridge.State().dataFlash.begin()));
}

INSTANTIATE_TEST_SUITE_P(
    Slots, LoneHeader,
    ::testing::Values(CodeCase{"NoCode", 0xFFFF, 0xFFFFFF, true, ""},
                      CodeCase{"CodeWithinTheWrittenPage", 0xFFFF, 896, true, ""},
                      CodeCase{"CodeBeyondTheWrittenPage", 0xFFFF, 897, false, ""},
                      CodeCase{"CodeLongerThanAnySlot", 0xFFFF, 264192, true, ""},
                      CodeCase{"ChainGoesOnIntoTheDataFlash", 258, 0, false, ""},
                      CodeCase{"ChainLeavesTheDataFlash", 8192, 0, false,
                               "damaged: slot 001 names page 8192 as the "
                               "next slot, beyond the programmer's 8192 "
                               "pages"}),
    CaseName<CodeCase>);

// A directory chain the programmer could not follow: a header that names itself or an earlier
// slot (the list used to show slot 1 thirty-one times) or a page beyond the DataFlash. Refused
// before the link is opened, naming the slot.
struct ChainCase {
    const char* name;
    std::uint32_t slotAt;  // image offset of the header whose next page is changed
    std::uint16_t nextPage;
    const char* why;
};

class BrokenChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(BrokenChain, IsRefusedBeforeAnythingIsWritten) {
    const ChainCase& c = GetParam();
    WholeUnit f(2, 6);
    MemoryImage image = LoadUnitFile(kThreeSlots, 2097152);
    image.SetValue(c.slotAt, static_cast<std::uint8_t>(c.nextPage & 0xFF));
    image.SetValue(c.slotAt + 1, static_cast<std::uint8_t>(c.nextPage >> 8));
    const std::string file = f.File("chain.prg").string();
    ASSERT_EQ(HexFile::SaveToFile(file, image, HexFormat::IntelPlain), 0);
    ExpectRefused(f, file, "Programmer file " + file + " is damaged: " + c.why);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, BrokenChain,
    ::testing::Values(
        ChainCase{"SlotOneNamesItself", 0, 0,
                  "slot 001 names slot 001 as the next slot, so the programmer's list would "
                  "never end"},
        ChainCase{"SlotThreeNamesSlotTwo", 1024 * 512, 512,
                  "slot 003 names slot 002 as the next slot, so the programmer's list would "
                  "never end"},
        ChainCase{"SlotOneNamesAPageBeyondTheDataFlash", 0, 60000,
                  "slot 001 names page 60000 as the next slot, beyond the programmer's 4096 "
                  "pages"},
        ChainCase{"SlotTwoNamesTheFirstPageBeyond", 512 * 512, 4096,
                  "slot 002 names page 4096 as the next slot, beyond the programmer's 4096 "
                  "pages"}),
    CaseName<ChainCase>);

// Blank pages inside a slot are written too: the file stands for the whole unit.
TEST(LoadUnit, BlankPagesOfTheFileOverwriteOldData) {
    WholeUnit f(3, 1);
    const std::string file = MakeUnitFile(f.File("gap.prg"), 3, 2).string();
    // Old data where the file's second slot has blank pages.
    const std::vector<std::uint8_t> old(1024, 0x5A);
    PutBytes(f.bridge.State(), 258 + 100, 0, old.data(), old.size());
    f.prompter.Expect(MsgKind::Warning, "", kLoadQuestion, MsgButtons::YesNo, MsgResult::Yes)
        .ExpectFile(file)
        .Expect(MsgKind::Information, "", "Programmer Loaded successfully\r" + file, MsgButtons::Ok,
                MsgResult::Ok);
    EXPECT_EQ(f.Commands().LoadUnit(), CommandOutcome::Done);
    const auto& flash = f.bridge.State().dataFlash;
    EXPECT_TRUE(std::all_of(flash.begin() + 358 * 1024, flash.begin() + 359 * 1024,
                            [](std::uint8_t b) { return b == 0xFF; }));
}

TEST(LoadUnit, RefusesFilesThatDoNotFitWithoutTouchingTheProgrammer) {
    WholeUnit f(2, 2);
    const std::filesystem::path big = MakeUnitFile(f.File("type3.prg"), 3, 9);
    const std::filesystem::path junk = f.File("junk.prg");
    WriteTextFile(junk, "hello\r\n");
    const std::filesystem::path empty = f.File("empty.prg");
    WriteTextFile(empty, "");
    const std::filesystem::path lineEnds = f.File("line-ends.prg");
    WriteTextFile(lineEnds, "\r\n\r\n\n\r");
    const std::filesystem::path endOnly = f.File("end-only.prg");
    WriteTextFile(endOnly, ":00000001FF\r\n");
    const std::filesystem::path damaged = f.File("damaged.prg");
    WriteTextFile(damaged, ":0100000055AB\r\n:00000001FF\r\n");
    const std::filesystem::path missing = f.File("missing.prg");
    std::string missingText;
    try {
        MemoryImage probe(16);
        HexFile::LoadFromFile(missing, probe, HexFormat::Unknown);
    } catch (const std::exception& e) {
        missingText = e.what();
    }
    ASSERT_FALSE(missingText.empty());

    struct Case {
        std::filesystem::path file;
        MsgKind kind;
        std::string title;
        std::string text;
    };
    const Case cases[] = {
        {big, MsgKind::Warning, "File Format Warning", "Error in Programmer file\rQuitting"},
        {junk, MsgKind::Warning, "File Format Warning", "Error in Programmer file\rQuitting"},
        {empty, MsgKind::Warning, "File Format Warning", "Error in Programmer file\rQuitting"},
        {lineEnds, MsgKind::Warning, "File Format Warning", "Error in Programmer file\rQuitting"},
        {endOnly, MsgKind::Warning, "File Format Warning", "Error in Programmer file\rQuitting"},
        {damaged, MsgKind::Warning, "File Format Warning", "Error in Programmer file\rQuitting"},
        {missing, MsgKind::Error, "", missingText + "\r\rClosing... "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const std::uint64_t written = f.bridge.BytesWritten();
        f.prompter.Expect(MsgKind::Warning, "", kLoadQuestion, MsgButtons::YesNo, MsgResult::Yes)
            .ExpectFile(c.file.string())
            .Expect(c.kind, c.title, c.text, MsgButtons::Ok, MsgResult::Ok);
        EXPECT_EQ(f.Commands().LoadUnit(), CommandOutcome::Failed);
        EXPECT_TRUE(f.prompter.AllShown());
        EXPECT_EQ(f.bridge.BytesWritten(), written);
        EXPECT_FALSE(f.window.busy);
    }
}

TEST(LoadUnit, RefusesAProgrammerThatChangedSinceTheRead) {
    struct Case {
        const char* name;
        int type;
        std::function<void(WholeUnit&)> change;
        std::string message;
    };
    const Case cases[] = {
        {"restarted", 3, [](WholeUnit& f) { f.bridge.PowerCycle(); },
         "Programmer has changed. Please use Read button before deleting or programming"},
        {"other type", 2, [](WholeUnit& f) { f.link.Geometry.SavedProgrammerType = 3; },
         "Programmer type has changed. Please use Read button before Programming"},
        {"needs firmware", 2, [](WholeUnit& f) { sim::SetFirmwareVersion(f.bridge.State(), 0xB0); },
         "Programmer needs Update or Flat Battery. Please use Read button before programming"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeUnit f(c.type, 2);
        const std::string file = MakeUnitFile(f.File("u.prg"), c.type, 1).string();
        c.change(f);
        const std::vector<std::uint8_t> before = f.bridge.State().dataFlash;
        f.prompter.Expect(MsgKind::Warning, "", kLoadQuestion, MsgButtons::YesNo, MsgResult::Yes)
            .ExpectFile(file)
            .Expect(MsgKind::Error, "", c.message, MsgButtons::Ok, MsgResult::Ok);
        EXPECT_EQ(f.Commands().LoadUnit(), CommandOutcome::Failed);
        EXPECT_TRUE(f.prompter.AllShown());
        EXPECT_EQ(f.bridge.State().dataFlash, before);
        EXPECT_EQ(f.state.Entries.EntryCount(), 2);
        EXPECT_FALSE(f.bridge.IsOpen());
        EXPECT_TRUE(f.progress.record.finished);
    }
}

// A load that fails while writing shows why; the programmer is left partly written.
TEST(LoadUnit, AFailureWhileWritingShowsItsText) {
    struct Case {
        const char* name;
        bool unplug;
        std::string message;
    };
    const Case cases[] = {
        // Every later write fails too, the repair's included: the next Read repairs it.
        {"page write failed", false,
         "Dataflash verify fail\rThe programmer was not written completely and could not be "
         "repaired yet: the next Read of the programmer repairs it"},
        {"unplugged", true,
         "Programmer not responding - USB read timed out\rThe programmer was not written "
         "completely and could not be repaired yet: the next Read of the programmer repairs it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeUnit f(2, 1);
        const std::string file = MakeUnitFile(f.File("u.prg"), 2, 3).string();
        if (c.unplug) {
            f.bridge.Faults().unplugAfterBytes = f.bridge.BytesWritten() + 200000;
        } else {
            f.bridge.Faults().writeFailsAfter = 100;
        }
        f.prompter.Expect(MsgKind::Warning, "", kLoadQuestion, MsgButtons::YesNo, MsgResult::Yes)
            .ExpectFile(file)
            .Expect(MsgKind::Error, "", c.message, MsgButtons::Ok, MsgResult::Ok);
        EXPECT_EQ(f.Commands().LoadUnit(), CommandOutcome::Failed);
        EXPECT_TRUE(f.prompter.AllShown());
        // Page 0 no longer lists the slot read before, and what it lists is not known until the
        // next Read: the window shows no list.
        EXPECT_EQ(f.state.Entries.EntryCount(), 0);
        EXPECT_TRUE(f.state.ListUnknown);
        EXPECT_EQ(f.window.calls, (V{"ClearSlotRows"}));
        const V& events = f.progress.record.events;
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(V(events.end() - 2, events.end()), (V{"message:" + c.message, "close"}));
        EXPECT_EQ(f.progress.record.closed, 1);
        EXPECT_FALSE(f.link.Connected);
        EXPECT_FALSE(f.window.busy);
    }
}

TEST(LoadUnit, UnattendedTakesItsFileAndDoesNotReread) {
    // Started with the file as second parameter, and the command line's Load Unit of it: the
    // file is not asked for.
    for (const bool started : {true, false}) {
        SCOPED_TRACE(started ? "started with the file" : "ReadAndLoadUnit");
        UnitCommandsFixture f(2);
        const std::string file = MakeUnitFile(f.dir / "u.prg", 2, 3).string();
        f.prompter.Expect(MsgKind::Warning, "", kLoadQuestion, MsgButtons::YesNo, MsgResult::Yes)
            .Expect(MsgKind::Information, "", "Programmer Loaded successfully\r" + file,
                    MsgButtons::Ok, MsgResult::Ok);
        if (started) {
            f.state.Parameters = {"/auto", file};
        }
        const ReadOutcome outcome =
            started ? f.Commands().Read() : f.Commands().ReadAndLoadUnit(file);
        EXPECT_TRUE(f.prompter.AllShown());
        EXPECT_EQ(outcome.State, ReadState::Unattended);
        EXPECT_EQ(outcome.Load, CommandOutcome::Done);
        EXPECT_TRUE(f.state.QuitRequested);
        EXPECT_EQ(f.state.Entries.EntryCount(), 0) << "the list of the Read, not re-read";
        EXPECT_EQ(f.window.calls, (V{"ShowSlotList:0", "ShowSlotList:0", "Close"}));
        EXPECT_EQ(f.bridge.State().dataFlash[0], 0x00);
        EXPECT_EQ(f.state.HexFolder, f.dir / "");
    }
}

// ---------------------------------------------------------------------------------------------
// Erase Unit

TEST_P(OverBothPaths, EraseUnitErasesEverythingAndEmptiesTheList) {
    WholeUnit f(2, 3, {}, GetParam());
    f.prompter.Expect(MsgKind::Warning, "", kEraseQuestion, MsgButtons::YesNo, MsgResult::Yes)
        .Expect(MsgKind::Information, "", "Programmer Erased", MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.Commands().EraseUnit(), CommandOutcome::Done);
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.prompter.ShownBoxes()[0].defaultButton, MsgResult::No);
    const auto& flash = f.bridge.State().dataFlash;
    EXPECT_TRUE(std::all_of(flash.begin(), flash.end(), [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(f.state.Entries.EntryCount(), 0);
    EXPECT_EQ(f.window.calls, (V{"ShowSlotList:0", "TitleRowOnly"}));
    const auto& progress = f.progress.record.progress;
    ASSERT_EQ(progress.size(), 513u);
    EXPECT_EQ(progress[1], std::make_pair(8, 4096));
    EXPECT_EQ(progress.back(), std::make_pair(4096, 4096));
    EXPECT_EQ(f.progress.record.events,
              (V{"caption:Update Programmer", "message:Checking Programmer",
                 "message:Checking Programmer", "caption:Erasing Programmer", "show",
                 "message:Erasing Programmer", "close"}));
}

TEST(EraseUnit, FailuresLeaveTheListAsItWas) {
    struct Case {
        const char* name;
        std::function<void(WholeUnit&)> fault;
        std::string message;
    };
    const Case cases[] = {
        {"erase not acknowledged", [](WholeUnit& f) { f.bridge.Faults().eraseAckMissingAfter = 3; },
         "Erase Failed"},
        {"needs firmware", [](WholeUnit& f) { sim::SetFirmwareVersion(f.bridge.State(), 0xB0); },
         "Programmer Needs Firmware update\rPress OK to Update"},
        {"unplugged",
         [](WholeUnit& f) { f.bridge.Faults().unplugAfterBytes = f.bridge.BytesWritten() + 3000; },
         "Programmer not responding - USB read timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeUnit f(3, 2);
        c.fault(f);
        f.prompter.Expect(MsgKind::Warning, "", kEraseQuestion, MsgButtons::YesNo, MsgResult::Yes)
            .Expect(MsgKind::Error, "", c.message, MsgButtons::Ok, MsgResult::Ok);
        EXPECT_EQ(f.Commands().EraseUnit(), CommandOutcome::Failed);
        EXPECT_TRUE(f.prompter.AllShown());
        EXPECT_EQ(f.state.Entries.EntryCount(), 2);
        EXPECT_TRUE(f.window.calls.empty());
        EXPECT_EQ(f.progress.record.events.back(), "close");
        EXPECT_FALSE(f.link.Connected);
    }
}

TEST(EraseUnit, NoStopsBeforeTheLink) {
    WholeUnit f(2, 1);
    const std::uint64_t written = f.bridge.BytesWritten();
    f.prompter.Expect(MsgKind::Warning, "", kEraseQuestion, MsgButtons::YesNo, MsgResult::No);
    EXPECT_EQ(f.Commands().EraseUnit(), CommandOutcome::Declined);
    EXPECT_EQ(f.bridge.BytesWritten(), written);
}

// ---------------------------------------------------------------------------------------------
// A type-2 programmer told to use power-of-two pages keeps its old page size until it is
// switched off and on: nothing is written to it before that.

constexpr const char* kCyclePower = "Cycle Programmer power to Set Binary Mode";
constexpr const char* kCycleFirst =
    "Cycle Programmer power to Set Binary Mode, then use Read button before Programming";

enum class DataFlashWrite { LoadUnit, EraseUnit, SlotWrite };

struct PowerCycleCase {
    const char* name;
    DataFlashWrite write;
};

class AwaitingPowerCycle : public ::testing::TestWithParam<PowerCycleCase> {};

TEST_P(AwaitingPowerCycle, RefusesTheWriteAndLeavesTheDataFlash) {
    UnitCommandsFixture f(2);
    PutSlots(f.bridge.State(), 2, 3);
    f.bridge.State().binaryPageMode = false;
    f.bridge.PowerCycle();
    f.prompter.Expect(MsgKind::Information, "", kCyclePower, MsgButtons::Ok, MsgResult::Ok);
    f.ReadOk();
    const std::vector<std::uint8_t> before = f.bridge.State().dataFlash;
    const std::string file = MakeUnitFile(f.dir / "u.prg", 2, 3).string();

    switch (GetParam().write) {
        case DataFlashWrite::LoadUnit:
            f.prompter
                .Expect(MsgKind::Warning, "", kLoadQuestion, MsgButtons::YesNo, MsgResult::Yes)
                .ExpectFile(file)
                .Expect(MsgKind::Information, "", kCyclePower, MsgButtons::Ok, MsgResult::Ok)
                .Expect(MsgKind::Error, "", kCycleFirst, MsgButtons::Ok, MsgResult::Ok);
            EXPECT_EQ(f.Commands().LoadUnit(), CommandOutcome::Failed);
            break;
        case DataFlashWrite::EraseUnit:
            f.prompter
                .Expect(MsgKind::Warning, "", kEraseQuestion, MsgButtons::YesNo, MsgResult::Yes)
                .Expect(MsgKind::Information, "", kCyclePower, MsgButtons::Ok, MsgResult::Ok)
                .Expect(MsgKind::Error, "", kCycleFirst, MsgButtons::Ok, MsgResult::Ok);
            EXPECT_EQ(f.Commands().EraseUnit(), CommandOutcome::Failed);
            EXPECT_EQ(f.state.Entries.EntryCount(), 2);
            break;
        case DataFlashWrite::SlotWrite: {
            f.prompter.Expect(MsgKind::Information, "", kCyclePower, MsgButtons::Ok, MsgResult::Ok);
            const std::unique_ptr<ProgressView> view = f.progress.OpenProgressView();
            DataFlashOperations form(f.link, *view);
            MemoryImage slot(262144);
            slot.SetValue(0, 0x00);
            try {
                form.WriteImageWithProgress(WritePlan(SlotWrite{slot, 1024, 512, 4096, 0}));
                ADD_FAILURE() << "written";
            } catch (const ProgrammerError& e) {
                EXPECT_STREQ(e.what(), kCycleFirst);
            }
            EXPECT_FALSE(f.bridge.IsOpen());
            break;
        }
    }
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.bridge.State().dataFlash, before);

    // Switched off and on, the programmer takes the same write.
    f.bridge.PowerCycle();
    if (GetParam().write == DataFlashWrite::EraseUnit) {
        f.prompter.Expect(MsgKind::Warning, "", kEraseQuestion, MsgButtons::YesNo, MsgResult::Yes)
            .Expect(MsgKind::Information, "", "Programmer Erased", MsgButtons::Ok, MsgResult::Ok);
        EXPECT_EQ(f.Commands().EraseUnit(), CommandOutcome::Done);
        EXPECT_NE(f.bridge.State().dataFlash, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, AwaitingPowerCycle,
                         ::testing::Values(PowerCycleCase{"LoadUnit", DataFlashWrite::LoadUnit},
                                           PowerCycleCase{"EraseUnit", DataFlashWrite::EraseUnit},
                                           PowerCycleCase{"SlotWrite", DataFlashWrite::SlotWrite}),
                         CaseName<PowerCycleCase>);

// ---------------------------------------------------------------------------------------------
// The file layout helpers

TEST(UnitFile, LoadPageCountCoversTheLastUsedLine) {
    struct Case {
        std::int64_t lastByte;  // -1: blank image
        std::int32_t pageSize;
        std::int32_t pages;
    };
    const Case cases[] = {{-1, 512, 1},       {0, 512, 1},   {127, 1024, 1},
                          {511, 512, 1},      {512, 512, 2}, {1835008 + 127, 512, 3585},
                          {270335, 264, 1024}};
    for (const Case& c : cases) {
        MemoryImage image(2097152);
        if (c.lastByte >= 0) {
            image.SetValue(static_cast<std::uint32_t>(c.lastByte), 0);
        }
        EXPECT_EQ(LoadPageCount(image, c.pageSize), c.pages) << c.lastByte;
    }
}

// Only the marks behind the chain's last slot stand for empty positions; one the chain passes
// over is data of the file like any other.
TEST(UnitFile, EmptySlotMarksLieBehindTheChain) {
    sim::SimState source = sim::MakeState(2, 0xC1);
    PutSlots(source, 3, 3);
    MemoryImage image = ExpectedCopy(source, 3);
    ProgrammerGeometry geometry;
    geometry.DataFlashSize = 2097152;
    geometry.SlotBlockSize = 262144;
    geometry.PageSize = 512;
    geometry.MaxSlots = 8;
    const std::vector<std::uint32_t> behind{786432, 1048576, 1310720, 1572864, 1835008};
    EXPECT_EQ(EmptySlotMarks(image, geometry), behind);

    // Slot 1 now leads straight to slot 3, over a mark at position 2.
    image.SetValue(1, 1024 >> 8);
    std::fill_n(image.DataPointer(262144), 128, kEmptySlotMark);
    EXPECT_EQ(EmptySlotMarks(image, geometry), behind);
}

}  // namespace
}  // namespace velto
