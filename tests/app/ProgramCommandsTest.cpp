#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SlotToolFixture.h"

namespace velto::cli {
namespace {

using testing::CliResult;
using testing::Contains;
using testing::ReadTextFile;

std::string Type(const ::testing::TestParamInfo<int>& param) {
    return "Type" + std::to_string(param.param);
}

std::int32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8);
}

// New, Replace and Delete on each kind of programmer: one program (type 0) or a chain of slots.
class SlotWrites : public testing::SlotTool, public ::testing::WithParamInterface<int> {
  protected:
    std::int32_t Pages() const { return Row(GetParam()).SlotBlockSize / Row(GetParam()).PageSize; }
    std::size_t SlotBytes() const {
        return static_cast<std::size_t>(Row(GetParam()).SlotBlockSize);
    }
};

TEST_P(SlotWrites, NewWritesTheSlotThatSlotBuildMakes) {
    const int type = GetParam();
    InitSim(type);
    const std::string slot = Path("slot.hex");
    ASSERT_EQ(Run({"slot", "build", Blink18(), "--device", "PIC18F4550", "--description", "One",
                   "--type", std::to_string(type), "-o", slot})
                  .status,
              kExitOk);
    const CliResult written =
        Run({"new", Blink18(), "--device", "PIC18F4550", "--description", "One"});
    ASSERT_EQ(written.status, kExitOk) << written.err;
    EXPECT_TRUE(Contains(written.err, "Program loaded successfully"));
    EXPECT_TRUE(FlashBytes(type, 0, SlotBytes()) == SlotFileBytes(slot, type));

    // A second program: behind the first on a multi-slot programmer, in its place on type 0.
    New(Blink16(), "PIC16F877A", "Two");
    const auto rows = Rows();
    if (type == 0) {
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1][0].substr(0, 7), "001 Two");
        return;
    }
    ASSERT_EQ(rows.size(), 3u);
    const std::int32_t next = Word(FlashBytes(type, 0, 2), 0);
    EXPECT_EQ(next, Pages());
    const std::vector<std::uint8_t> second = FlashBytes(type, next, SlotBytes());
    EXPECT_EQ(std::string(second.begin() + 6, second.begin() + 13), "002 Two");
    EXPECT_EQ(Word(second, 0), 2 * Pages()) << "the chain goes on behind slot 2";
    EXPECT_EQ(rows[2][1].substr(0, 20), "pic16f877a_blink.hex");
}

TEST_P(SlotWrites, DeleteEmptiesTheSlotAndKeepsTheOnesBehindIt) {
    const int type = GetParam();
    if (type == 0) {
        GTEST_SKIP() << "one program only";
    }
    InitSim(type);
    for (const char* text : {"One", "Two", "Three", "Four"}) {
        New(Blink18(), "PIC18F4550", text, {"--yes"});
    }
    const auto before = Rows();
    ASSERT_EQ(before.size(), 5u);
    const std::vector<std::uint8_t> slot4 = FlashBytes(type, 3 * Pages(), SlotBytes());

    EXPECT_EQ(Run({"delete", "2"}).status, kExitFailure) << "no terminal, no --yes: No";
    const CliResult deleted = Run({"delete", "2", "--yes"});
    ASSERT_EQ(deleted.status, kExitOk) << deleted.err;
    EXPECT_TRUE(Contains(deleted.err, "Are you sure you want to delete entry 2"));
    EXPECT_TRUE(Contains(deleted.err, "Program deleted successfully"));

    const auto after = Rows();
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[2],
              (std::vector<std::string>{"Empty" + std::string(27, ' ') + " 002", "", ""}));
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[3], before[3]);
    EXPECT_EQ(after[4], before[4]);
    EXPECT_TRUE(FlashBytes(type, 3 * Pages(), SlotBytes()) == slot4);
    // The emptied slot keeps its place in the chain; its header and code are gone.
    const std::vector<std::uint8_t> slot2 = FlashBytes(type, Pages(), SlotBytes());
    EXPECT_EQ(Word(slot2, 0), 2 * Pages());
    EXPECT_EQ(Word(slot2, 3), Pages());
    EXPECT_TRUE(std::all_of(slot2.begin() + 38, slot2.begin() + 128 + 32768,
                            [](auto b) { return b == 0xFF; }));

    // Replace fills it again, in the same pages.
    const CliResult replaced = Run(
        {"replace", "2", Blink16(), "--device", "PIC16F877A", "--description", "Again", "--yes"});
    ASSERT_EQ(replaced.status, kExitOk) << replaced.err;
    EXPECT_TRUE(Contains(replaced.err, "Program replaced successfully"));
    const auto again = Rows();
    EXPECT_EQ(again[2][0].substr(0, 9), "002 Again");
    EXPECT_EQ(again[2][2], "PIC16F877A");
    EXPECT_EQ(Word(FlashBytes(type, Pages(), 2), 0), 2 * Pages());
    EXPECT_TRUE(FlashBytes(type, 3 * Pages(), SlotBytes()) == slot4);
}

// A page the programmer fails to write: type 2 reports it in the write's reply, which ends the
// command with the link's message; the other types' reply is not examined, so only --verify
// finds the page. Either way the command fails and the slots written before stay as they were.
TEST_P(SlotWrites, AWriteThatFailsPartWayEndsTheCommand) {
    const int type = GetParam();
    InitSim(type);
    New(Blink16(), "PIC16F877A", "Kept");
    const std::vector<std::uint8_t> kept = FlashBytes(type, 0, SlotBytes());
    const std::int32_t start = type == 0 ? 0 : Pages();
    ASSERT_EQ(Run({"sim", "fault", "fail-write-page", std::to_string(start + 3)}).status, kExitOk);

    const CliResult failed = Run(
        {"new", Blink18(), "--device", "PIC18F4550", "--description", "Lost", "--yes", "--verify"});
    EXPECT_EQ(failed.status, kExitFailure);
    const std::string message =
        type == 2 ? "Dataflash verify fail" : "Verify failed at page " + std::to_string(start + 3);
    EXPECT_TRUE(Contains(failed.err, message)) << failed.err;
    EXPECT_FALSE(Contains(failed.err, "successfully"));
    if (type != 0) {
        EXPECT_TRUE(FlashBytes(type, 0, SlotBytes()) == kept);
    }
}

// --verify reads every written page back: a page the programmer stored wrongly although it
// acknowledged it is named.
TEST_P(SlotWrites, VerifyNamesAPageStoredWrongly) {
    const int type = GetParam();
    InitSim(type);
    New(Blink16(), "PIC16F877A", "First");
    if (type != 0) {
        New(Blink18(), "PIC18F4550", "Second");
    }
    const std::int32_t start = type == 0 ? 0 : Pages();
    const std::string page = std::to_string(start + 2);
    const std::string replaced = type == 0 ? "1" : "2";
    ASSERT_EQ(Run({"sim", "fault", "store-wrong-page", page}).status, kExitOk);
    const Args commands[] = {
        {"replace", replaced, Blink18(), "--device", "PIC18F4550", "--description", "Again",
         "--yes", "--verify"},
        {"delete", replaced, "--yes", "--verify"},
    };
    for (const Args& args : commands) {
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, kExitFailure) << args[0];
        EXPECT_TRUE(Contains(r.err, "Verify failed at page " + page)) << args[0] << "\n" << r.err;
    }
    ASSERT_EQ(Run({"sim", "fault", "--clear"}).status, kExitOk);
    EXPECT_EQ(Run({"delete", replaced, "--yes", "--verify"}).status, kExitOk);
}

INSTANTIATE_TEST_SUITE_P(Types, SlotWrites, ::testing::Values(0, 2, 3), Type);

class ProgramCommands : public testing::SlotTool {};

// A one-program programmer has no Replace: once its slot is deleted, New must fill it again.
TEST_F(ProgramCommands, NewFillsTheEmptiedSlotOfAOneProgramProgrammer) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        InitSim(type);
        New(Blink18(), "PIC18F4550", "One");
        ASSERT_EQ(Run({"delete", "1", "--yes"}).status, kExitOk);
        const CliResult again =
            Run({"new", Blink16(), "--device", "PIC16F877A", "--description", "Two"});
        EXPECT_EQ(again.status, kExitOk) << again.err;
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1][0].substr(0, 7), "001 Two");
    }
}

TEST_F(ProgramCommands, NewVerifiedOnAPortableProgrammer) {
    InitSim(3);
    ASSERT_EQ(Run({"sim", "fault", "store-wrong-page", "5"}).status, kExitOk);
    const CliResult r =
        Run({"new", Blink18(), "--device", "PIC18F4550", "--description", "V", "--verify"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_TRUE(Contains(r.err, "Verify failed at page 5")) << r.err;
}

TEST_F(ProgramCommands, ReplaceIntoASlotTooSmallIsRefused) {
    InitSim(2);
    const std::string unit =
        (std::filesystem::path(VELTO_TEST_DATA) / "unit" / "type2-three-slots.prg").string();
    ASSERT_EQ(Run({"load-unit", unit, "--yes"}).status, kExitOk);
    const std::vector<std::uint8_t> before = Flash();
    // Its slots hold 3 pages each; a PIC18F4550 slot needs 65.
    const CliResult r = Run(
        {"replace", "1", Blink18(), "--device", "PIC18F4550", "--description", "Too big", "--yes"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_TRUE(Contains(r.err, "Code is bigger than slot Size.\nSlot Size is 262144")) << r.err;
    EXPECT_TRUE(Flash() == before);

    // The same file passes as a check against the unit, right after the load.
    const CliResult verified = Run({"verify-unit", unit});
    EXPECT_EQ(verified.status, kExitOk) << verified.err;
}

TEST_F(ProgramCommands, VerifyUnitFollowsLoadUnitAndNamesAChangedPage) {
    InitSim(2);
    const std::string unit =
        (std::filesystem::path(VELTO_TEST_DATA) / "unit" / "type2-three-slots.prg").string();
    ASSERT_EQ(Run({"load-unit", unit, "--yes", "--verify"}).status, kExitOk);
    EXPECT_EQ(Run({"verify-unit", unit}).status, kExitOk);

    sim::SimState state = Sim();
    state.dataFlash[512 * 512 + 700] ^= 0x01;  // slot 2, page 513
    sim::SaveSimState(dir_ / "sim", state);
    const CliResult r = Run({"verify-unit", unit});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_TRUE(Contains(r.err, "513")) << r.err;
}

template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

// A copy marks every slot position behind its slots with a header of 0xFE bytes; a programmer
// filled by `new` holds blank bytes there, which end its directory just as well. Only a header
// there that goes on with the directory differs.
struct CopyVerifyCase {
    const char* name;
    std::int32_t page;  // the byte changed in the programmer after the copy
    std::size_t byte;
    std::uint8_t value;
    const char* failure;  // empty: verify-unit passes
};

class VerifyAfterCopy : public testing::SlotTool,
                        public ::testing::WithParamInterface<CopyVerifyCase> {};

TEST_P(VerifyAfterCopy, ComparesTheSlotsAndWhereTheDirectoryEnds) {
    const CopyVerifyCase& c = GetParam();
    InitSim(3);
    for (const char* description : {"One", "Two", "Three"}) {
        New(Blink18(), "PIC18F4550", description, {"--yes"});
    }
    const std::string unit = Path("u.prg");
    ASSERT_EQ(Run({"copy-unit", unit, "--yes"}).status, kExitOk);
    const CliResult same = Run({"verify-unit", unit});
    ASSERT_EQ(same.status, kExitOk) << same.err;

    sim::SimState state = Sim();
    state.dataFlash[static_cast<std::size_t>(c.page) * 1024 + c.byte] = c.value;
    sim::SaveSimState(dir_ / "sim", state);
    const CliResult r = Run({"verify-unit", unit});
    if (*c.failure == '\0') {
        EXPECT_EQ(r.status, kExitOk) << r.err;
    } else {
        EXPECT_EQ(r.status, kExitFailure);
        EXPECT_TRUE(Contains(r.err, c.failure)) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, VerifyAfterCopy,
    ::testing::Values(
        CopyVerifyCase{"CodeOfSlotTwo", 258 + 1, 10, 0x5A, "Verify failed at page 259 (slot 002)"},
        CopyVerifyCase{"BlankHeaderBytesBehindTheSlots", 774, 40, 0x12, ""},
        CopyVerifyCase{"ErasedHeaderBehindTheSlots", 1032, 2, 0x7E, ""},
        CopyVerifyCase{"DirectoryGoesOn", 774, 2, 0x00, "Verify failed at page 774 (slot 004)"},
        CopyVerifyCase{"DataBehindAMark", 774, 200, 0x00, "Verify failed at page 774 (slot 004)"}),
    CaseName<CopyVerifyCase>);

// On the portable programmer a file name or description that another slot uses asks first;
// without a terminal and without --yes the answer is No.
struct DuplicateCase {
    const char* name;
    Args command;      // "new" or "replace" and its slot
    const char* file;  // a test fixture, or "other.hex": a file no slot names
    const char* device;
    const char* description;
    const char* question;  // empty: no question
};

class Duplicates : public testing::SlotTool, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(Duplicates, AskBeforeWriting) {
    const DuplicateCase& c = GetParam();
    InitSim(3);
    New(Blink18(), "PIC18F4550", "Alpha");
    New(Blink16(), "PIC16F877A", "Beta");
    const std::vector<std::uint8_t> before = Flash();
    std::filesystem::copy_file(Blink16(), Path("other.hex"));
    const std::string file = std::string(c.file) == "other.hex" ? Path(c.file) : Fixture(c.file);
    Args args = c.command;
    args.insert(args.end(), {file, "--device", c.device, "--description", c.description});

    const CliResult refused = Run(args);
    if (std::string(c.question).empty()) {
        EXPECT_EQ(refused.status, kExitOk) << refused.err;
        EXPECT_FALSE(Contains(refused.err, "already exists")) << refused.err;
        return;
    }
    EXPECT_EQ(refused.status, kExitFailure);
    EXPECT_TRUE(Contains(refused.err, c.question)) << refused.err;
    EXPECT_TRUE(Flash() == before);

    args.push_back("--yes");
    EXPECT_EQ(Run(args).status, kExitOk);
    EXPECT_FALSE(Flash() == before);
}

INSTANTIATE_TEST_SUITE_P(
    Portable, Duplicates,
    ::testing::Values(
        DuplicateCase{"NewWithAFileNameInUse",
                      {"new"},
                      "pic18f4550_blink.hex",
                      "PIC18F4550",
                      "Gamma",
                      "This filename already exists\nSlot number 001\n\nDo you want to continue?"},
        DuplicateCase{"NewWithADescriptionInUse",
                      {"new"},
                      "other.hex",
                      "PIC16F877A",
                      "alpha",
                      "This Description already exists\nSlot number 001\n\nDo you want to "
                      "continue?"},
        DuplicateCase{"ReplaceWithTheFileOfAnotherSlot",
                      {"replace", "2"},
                      "pic18f4550_blink.hex",
                      "PIC18F4550",
                      "Gamma",
                      "This filename already exists\nSlot number 001"},
        DuplicateCase{"ReplaceWithItsOwnFileAndDescription",
                      {"replace", "2"},
                      "pic16f877a_blink.hex",
                      "PIC16F877A",
                      "Beta",
                      ""}),
    [](const ::testing::TestParamInfo<DuplicateCase>& param) { return param.param.name; });

// Headers of `count` slots of the type's size, chained from page 0, put straight into the
// simulated DataFlash; the last one names `lastNext` as its next page when given.
void PutSlots(sim::SimState& state, int count, std::int32_t pages, std::int32_t pageSize,
              std::int32_t lastNext = -1) {
    for (int k = 0; k < count; ++k) {
        const auto at = static_cast<std::size_t>(k) * static_cast<std::size_t>(pages * pageSize);
        std::uint8_t* h = state.dataFlash.data() + at;
        std::fill_n(h, 128, std::uint8_t{' '});
        const std::int32_t next = k + 1 == count && lastNext >= 0 ? lastNext : (k + 1) * pages;
        const std::int32_t pageCount = next - k * pages;
        const std::uint8_t fields[] = {static_cast<std::uint8_t>(next & 0xFF),
                                       static_cast<std::uint8_t>(next >> 8),
                                       0,
                                       static_cast<std::uint8_t>(pageCount & 0xFF),
                                       static_cast<std::uint8_t>(pageCount >> 8),
                                       0};
        std::copy(std::begin(fields), std::end(fields), h);
        std::string number = std::to_string(k + 1);
        number.insert(0, 3 - number.size(), '0');
        const std::string description = number + " Program";
        std::copy(description.begin(), description.end(), h + 6);
        h[115] = 0xFF;
    }
}

struct FullCase {
    const char* name;
    int type;
    int slots;
    std::int32_t lastNext;  // -1: the type's own slot size
};

class FullProgrammer : public testing::SlotTool, public ::testing::WithParamInterface<FullCase> {};

TEST_P(FullProgrammer, TakesNoNewSlot) {
    const FullCase& c = GetParam();
    InitSim(c.type);
    sim::SimState state = Sim();
    const ProgrammerTypeInfo& row = Row(c.type);
    PutSlots(state, c.slots, row.SlotBlockSize / row.PageSize, row.PageSize, c.lastNext);
    sim::SaveSimState(dir_ / "sim", state);
    ASSERT_EQ(Rows().size(), static_cast<std::size_t>(c.slots + 1));

    const CliResult r =
        Run({"new", Blink16(), "--device", "PIC16F877A", "--description", "More", "--yes"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_TRUE(Contains(r.err, "Programmer is full")) << r.err;
    EXPECT_TRUE(Flash() == state.dataFlash);
}

INSTANTIATE_TEST_SUITE_P(Slots, FullProgrammer,
                         ::testing::Values(
                             // The eighth slot ends at the DataFlash's last page.
                             FullCase{"EightSlotsFillType2", 2, 8, -1},
                             FullCase{"ThirtyOneSlotsOfType3", 3, 31, -1},
                             // Two slots of a hand-made chain leave fewer pages than a slot needs.
                             FullCase{"NoRoomForAWholeSlot", 3, 2, 8192 - 100}),
                         [](const ::testing::TestParamInfo<FullCase>& param) {
                             return param.param.name;
                         });

TEST_F(ProgramCommands, SevenSlotsOfType2LeaveRoomForAnEighth) {
    InitSim(2);
    sim::SimState state = Sim();
    PutSlots(state, 7, 512, 512);
    sim::SaveSimState(dir_ / "sim", state);
    New(Blink16(), "PIC16F877A", "Eighth");
    EXPECT_EQ(Rows()[8][0].substr(0, 10), "008 Eighth");
}

// Find lists every slot whose file name or description holds the text.
struct FindCase {
    const char* name;
    Args args;
    std::string out;  // empty: "TEXT Not Found"
};

class Find : public testing::SlotTool, public ::testing::WithParamInterface<FindCase> {};

TEST_P(Find, ListsTheMatchingSlots) {
    const FindCase& c = GetParam();
    InitSim(3);
    New(Blink18(), "PIC18F4550", "Blink Alpha");
    New(Blink16(), "PIC16F877A", "Beta");
    New(Blink18(), "PIC18F4550", "Gamma", {"--yes"});
    Args args{"find"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = Run(args);
    if (c.out.empty()) {
        EXPECT_EQ(r.status, kExitFailure);
        EXPECT_EQ(r.err, c.args[0] + " Not Found\n");
        EXPECT_EQ(r.out, "");
    } else {
        EXPECT_EQ(r.status, kExitOk) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

const std::string kSlot1 = "001 Blink Alpha\tpic18f4550_blink.hex\n";
const std::string kSlot2 = "002 Beta\tpic16f877a_blink.hex\n";
const std::string kSlot3 = "003 Gamma\tpic18f4550_blink.hex\n";

INSTANTIATE_TEST_SUITE_P(
    Texts, Find,
    ::testing::Values(
        FindCase{"InAFileName", {"877A"}, kSlot2},
        FindCase{"InFileNamesAndDescriptions", {"blink"}, kSlot1 + kSlot2 + kSlot3},
        FindCase{"InADescription", {"gamma"}, kSlot3},
        FindCase{"MatchCaseMisses", {"gamma", "--match-case"}, ""},
        FindCase{"MatchCaseHits", {"Gamma", "--match-case"}, kSlot3},
        FindCase{"WholeWordNeedsTheWholeField", {"blink", "--whole-word"}, ""},
        FindCase{"WholeWordFileName", {"PIC18F4550_BLINK.HEX", "--whole-word"}, kSlot1 + kSlot3},
        FindCase{"WholeWordDescription", {"002 beta", "--whole-word"}, kSlot2},
        FindCase{"Nothing", {"delta"}, ""}),
    [](const ::testing::TestParamInfo<FindCase>& param) { return param.param.name; });

// Show Slot Details saved as a profile gives back the settings the slot was built with: a New
// from that profile writes the same slot bytes, and its details save the same profile.
TEST_F(ProgramCommands, DetailsSavedAsAProfileRebuildTheSameSlot) {
    InitSim(3);
    std::filesystem::create_directories(dir_ / "job");
    const std::string hex = Path("job/pic18f4550_blink.hex");
    std::filesystem::copy_file(Blink18(), hex);
    New(hex, "PIC18F4550", "Profiled",
        {"--no-match-id", "--program-id", "--verify-config", "--limit", "100", "--led-repeat",
         "3"});

    const std::string first = Path("job/first.prj");
    const CliResult details = Run({"details", "1", "--save-profile", first});
    ASSERT_EQ(details.status, kExitOk) << details.err;
    for (const char* line :
         {"Device: PIC18F4550", "Match Device ID: off", "Program User ID: on",
          "Verify Configuration Bytes: on", "Count Limit: 100", "LED (Error) Repeat No.: 3"}) {
        EXPECT_TRUE(Contains(details.out, line)) << line << "\n" << details.out;
    }
    const CliResult shown = Run({"profile", "show", first});
    ASSERT_EQ(shown.status, kExitOk) << shown.err;
    EXPECT_TRUE(Contains(shown.out, hex)) << shown.out;

    New(hex, "PIC18F4550", "Profiled", {"--profile", first, "--yes"});
    const std::int32_t pages = 258;
    std::vector<std::uint8_t> slot1 = FlashBytes(3, 0, 264192);
    std::vector<std::uint8_t> slot2 = FlashBytes(3, pages, 264192);
    EXPECT_EQ(Word(slot2, 0), 2 * pages);
    EXPECT_EQ(std::string(slot2.begin() + 6, slot2.begin() + 9), "002");
    // Apart from the next page and the slot number the bytes are the same.
    for (std::size_t i : {0u, 1u, 6u, 7u, 8u}) {
        slot1[i] = slot2[i] = 0;
    }
    EXPECT_TRUE(slot1 == slot2);

    const std::string second = Path("job/second.prj");
    ASSERT_EQ(Run({"details", "2", "--save-profile", second}).status, kExitOk);
    EXPECT_EQ(ReadTextFile(second), ReadTextFile(first));
}

// A description typed with blanks around it is stored without them, in the slot and in a
// profile saved from its details.
TEST_F(ProgramCommands, DescriptionWithOuterBlanksIsTrimmedAndSavesAsAProfile) {
    InitSim(3);
    New(Blink18(), "PIC18F4550", " Board ");
    const std::string profile = Path("board.prj");
    const CliResult details = Run({"details", "1", "--save-profile", profile});
    ASSERT_EQ(details.status, kExitOk) << details.err;
    EXPECT_TRUE(Contains(ReadTextFile(profile), "Description=Board\n")) << ReadTextFile(profile);
    const CliResult listed = Run({"list"});
    EXPECT_TRUE(Contains(listed.out, "001 Board")) << listed.out;
}

TEST_F(ProgramCommands, DetailsOfAnEmptyOrMissingSlotFail) {
    InitSim(3);
    New(Blink16(), "PIC16F877A", "One");
    New(Blink16(), "PIC16F877A", "Two", {"--yes"});
    ASSERT_EQ(Run({"delete", "1", "--yes"}).status, kExitOk);
    const CliResult empty = Run({"details", "1"});
    EXPECT_EQ(empty.status, kExitFailure);
    EXPECT_TRUE(Contains(empty.err, "slot 1 is empty")) << empty.err;
    const CliResult missing = Run({"details", "3"});
    EXPECT_EQ(missing.status, kExitFailure);
    EXPECT_TRUE(Contains(missing.err, "no slot 3")) << missing.err;
}

}  // namespace
}  // namespace velto::cli
