#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "slot/ConvertHex.h"
#include "slot/SlotAssembly.h"
#include "slot/SlotBuildFixture.h"

namespace velto::testing {
namespace {

using Bytes8 = std::vector<std::uint8_t>;

// A header as a list of byte runs over 128 bytes of 0xFF.
struct HeaderBuilder {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(128, 0xFF);
    HeaderBuilder& At(std::size_t offset, const Bytes8& run) {
        std::copy(run.begin(), run.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        return *this;
    }
    HeaderBuilder& Text(std::size_t offset, const std::string& text, std::size_t length) {
        return At(offset, TextBytes(text, length));
    }
};

void ExpectImage(const MemoryImage& image, const std::vector<std::uint8_t>& expected) {
    ASSERT_EQ(image.Size(), expected.size());
    for (std::uint32_t a = 0; a < image.Size(); ++a) {
        if (image.GetValue(a) != expected[a]) {
            ADD_FAILURE() << "slot byte " << a << " is " << int(image.GetValue(a)) << ", expected "
                          << int(expected[a]);
            return;
        }
    }
}

void Place(std::vector<std::uint8_t>& image, std::size_t offset, const Bytes8& run) {
    std::copy(run.begin(), run.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
}

class UploadBuildTest : public ::testing::Test {
  protected:
    // What the option handlers leave for the default controls: bulk erase, match ID and
    // program ID on, verify on.
    void Handlers() {
        f.data.SupplyFlag = 1;
        f.data.MatchId = 1;
        f.data.ProgramId = 1;
        f.data.VerifyConfigFlag = 1;
    }
    BuildFixture f;
};

TEST_F(UploadBuildTest, Pic18ProgramFromTheAssemblerBecomesThisSlot) {
    f.Device("PIC18F4550", PicFamily::Pic18F, BuildData("pic18f4550_blink.hex"));
    Handlers();
    const SlotBuildResult built = f.Build();
    ASSERT_EQ(built.Outcome, CommandOutcome::Done);
    EXPECT_TRUE(f.prompter.AllShown());

    // Type 3: a slot is 258 pages of 1024 bytes. The code (272 bytes) of an "A" device is
    // padded to 8 KiB; the data EEPROM starts at page 33 (32768 + 128 rounded up).
    const HeaderBuilder h = HeaderBuilder()
                                .At(0, {0x02, 0x01, 0x00, 0x02, 0x01, 0x00})
                                .Text(6, "001 Blink", 32)
                                .At(38, {0x00, 0x20, 0x00, 0x00, 0x01, 0x12, 0x00})
                                .At(45, {0xE0, 0xA9, 0x00})
                                .At(48, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88})
                                // masked: CONFIG3L and CONFIG4H blank in the file become 0x00
                                .At(56, {0x24, 0x0E, 0x3E, 0x1E, 0x00, 0x81, 0x81, 0x00, 0x0F, 0xC0,
                                         0x0F, 0xE0, 0x0F, 0x40})
                                .At(71, {0x00, 0x40, 0x20, 0x3F, 0x8F})
                                .At(77, {0x00, 0x04, 0x14, 0xFF, 0xA9, 0x00, 0x00, 0xFF, 0xFF, 0x0A,
                                         0x00, 0x80, 0x00, 0x21, 0x00, 0x00})
                                .At(94, {0x00})
                                .Text(95, "pic18f4550_blink.hex", 20)
                                .Text(116, "PIC18F4550", 12);
    std::vector<std::uint8_t> slot(264192, 0xFF);
    Place(slot, 0, h.bytes);
    Place(slot, 128, {0x93, 0x6A, 0x8A, 0x70, 0xFE, 0xD7});
    Place(slot, 128 + 0x100, {0xDE, 0xAD, 0xBE, 0xEF});
    Place(slot, 33792, {0x5A, 0xA5, 0x01, 0x02});
    ExpectImage(built.SlotImage, slot);

    ASSERT_TRUE(built.Entry);
    EXPECT_EQ(built.Entry->StartPage(), 0);
    EXPECT_EQ(built.Entry->NextPage(), 258);
    EXPECT_EQ(built.Entry->PageCount(), 258);
    EXPECT_EQ(built.Entry->Description(), "001 Blink                       ");
    EXPECT_EQ(built.Entry->Filename(), "pic18f4550_blink.hex");
    EXPECT_EQ(built.Entry->Device(), "PIC18F4550");
    EXPECT_TRUE(std::equal(h.bytes.begin(), h.bytes.end(), built.Entry->Header().begin()));
}

TEST_F(UploadBuildTest, Pic16ProgramFromTheAssemblerBecomesThisSlot) {
    f.Device("PIC16F877A", PicFamily::Pic16F, BuildData("pic16f877a_blink.hex"));
    Handlers();
    f.options.ProgramUserId = true;
    const SlotBuildResult built = f.Build("Blink16");
    ASSERT_EQ(built.Outcome, CommandOutcome::Done);

    // Code ends in word 5: 16 bytes, a multiple of the buffer size 8. The data EEPROM
    // starts at page 17 (16384 + 128 rounded up).
    const HeaderBuilder h =
        HeaderBuilder()
            .At(0, {0x02, 0x01, 0x00, 0x02, 0x01, 0x00})
            .Text(6, "001 Blink16", 32)
            .At(38, {0x10, 0x00, 0x00, 0x00, 0x01, 0x0E, 0x20})
            // bulk erase cleared by "Program All" with algorithm 0
            .At(45, {0xE4, 0xDF, 0x00})
            .At(48, {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00})
            .At(56, {0x72, 0x3F})
            .At(70, {0x02})
            .At(76, {0x00, 0x00})
            .At(82, {0x00, 0x00, 0xFF, 0xFF, 0x0A, 0x00, 0x40, 0x00, 0x11, 0x00, 0x00})
            .At(94, {0x00})
            .Text(95, "pic16f877a_blink.hex", 20)
            .Text(116, "PIC16F877A", 12);
    std::vector<std::uint8_t> slot(264192, 0xFF);
    Place(slot, 0, h.bytes);
    for (std::size_t w = 0; w < 8192; ++w) {
        slot[128 + 2 * w + 1] = 0x3F;  // blank words read 0x3FFF
    }
    Place(slot, 128, {0x83, 0x16, 0x86, 0x01, 0x83, 0x12, 0x55, 0x30, 0x86, 0x00, 0x03, 0x28});
    Place(slot, 17408, {0x10, 0x20, 0x30});
    ExpectImage(built.SlotImage, slot);
}

// What the check of a PIC18 file without configuration asks before a build.
const std::string kCodeOnlyReview =
    "code.s19 for PIC18F4550 (PIC18F)\r"
    "Program memory: 4 of 32768 bytes used\r"
    "Data EEPROM: 0 of 256 bytes used\r"
    "Configuration: none in the file\r"
    "ID locations: none in the file\r"
    "Checksum: 0x823D\r\r"
    "Warning: code.s19 holds no configuration bytes for PIC18F4550 (0x300000-0x30000D): the "
    "defaults of DEVICES.INI will be programmed\r\r"
    "Build the slot anyway?";

TEST_F(UploadBuildTest, CodeOnlySRecordFileTakesTheDatabaseDefaultsAfterYes) {
    f.Device("PIC18F4550", PicFamily::Pic18F,
             f.WriteHex("code.s19", "S107000012345678E4\r\nS9030000FC\r\n"));
    // The check asks; the conversion then takes the defaults without asking again.
    f.prompter.Expect(MsgKind::Warning, "Program Check", kCodeOnlyReview, MsgButtons::YesNo,
                      MsgResult::Yes);
    const SlotBuildResult built = f.Build();
    ASSERT_EQ(built.Outcome, CommandOutcome::Done);
    EXPECT_EQ(Bytes(built.SlotImage, 48, 22),
              (Bytes8{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x05, 0x1F,
                      0x1F, 0xFF, 0x83, 0x85, 0xFF, 0x0F, 0xC0, 0x0F, 0xE0, 0x0F, 0x40}));
    EXPECT_EQ(Bytes(built.SlotImage, 128, 5), (Bytes8{0x12, 0x34, 0x56, 0x78, 0xFF}));
    // No data EEPROM in the file: length 0, nothing at the EEPROM start.
    EXPECT_EQ(Bytes(built.SlotImage, 41, 2), (Bytes8{0x00, 0x00}));
    EXPECT_EQ(built.SlotImage.GetValue(33792), 0xFF);
}

TEST_F(UploadBuildTest, CodeOnlyFileDeclinedBuildsNothing) {
    f.Device("PIC18F4550", PicFamily::Pic18F,
             f.WriteHex("code.s19", "S107000012345678E4\r\nS9030000FC\r\n"));
    f.prompter.Expect(MsgKind::Warning, "Program Check", kCodeOnlyReview, MsgButtons::YesNo,
                      MsgResult::No);
    const SlotBuildResult built = f.Build();
    EXPECT_EQ(built.Outcome, CommandOutcome::Declined);
    EXPECT_FALSE(built.Entry);
}

struct CodeLengthCase {
    const char* name;
    PicFamily family;
    const char* deviceType;
    std::uint8_t bufferSize;
    std::int64_t length;
    std::int64_t padded;
};

class CodeLength : public ::testing::TestWithParam<CodeLengthCase> {};

TEST_P(CodeLength, IsPaddedForTheDevice) {
    SlotBuildRecord d;
    d.Family = GetParam().family;
    d.DeviceType = GetParam().deviceType;
    d.BufferSize = GetParam().bufferSize;
    EXPECT_EQ(PaddedCodeLength(GetParam().length, d), GetParam().padded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodeLength,
    ::testing::Values(
        CodeLengthCase{"Pic18TypeAIn8KiBBlocks", PicFamily::Pic18F, "A", 32, 112, 8192},
        CodeLengthCase{"Pic18TypeAOnABlock", PicFamily::Pic18F, "A", 32, 16384, 16384},
        CodeLengthCase{"K22InBuffers", PicFamily::Pic18K, "K22", 64, 112, 128},
        CodeLengthCase{"TypeAOfFamilyKInBuffers", PicFamily::Pic18K, "A", 64, 112, 128},
        CodeLengthCase{"Pic16InBuffers", PicFamily::Pic16F, "A", 8, 16, 16},
        CodeLengthCase{"NoCode", PicFamily::Pic18F, "B", 8, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

struct EepromStartCase {
    const char* name;
    std::int32_t flashSize;
    std::int32_t pageSize;
    std::int32_t start;
};

class EepromStartOf : public ::testing::TestWithParam<EepromStartCase> {};

TEST_P(EepromStartOf, IsThePageAfterTheCode) {
    EXPECT_EQ(EepromStart(GetParam().flashSize, GetParam().pageSize), GetParam().start);
}

INSTANTIATE_TEST_SUITE_P(Cases, EepromStartOf,
                         ::testing::Values(EepromStartCase{"Pages1024", 32768, 1024, 33792},
                                           EepromStartCase{"Pages264", 32768, 264, 33000},
                                           EepromStartCase{"OnABoundary", 896, 1024, 2048}),
                         [](const auto& p) { return std::string(p.param.name); });

// Code and data EEPROM land by their addresses whichever segment the file writes first.
struct SegmentOrderCase {
    const char* name;
    std::string hex;
};

class SegmentOrder : public ::testing::TestWithParam<SegmentOrderCase> {};

TEST_P(SegmentOrder, PutsCodeAndEepromWhereTheyBelong) {
    BuildFixture f;
    f.Device("PIC18F4550", PicFamily::Pic18F, f.WriteHex("order.hex", GetParam().hex));
    const SlotBuildResult built = f.Build();
    ASSERT_EQ(built.Outcome, CommandOutcome::Done);
    EXPECT_TRUE(f.prompter.AllShown());
    // Code of a type "A" device is programmed in whole 8 KiB blocks.
    EXPECT_EQ(Bytes(built.SlotImage, 38, 3), (Bytes8{0x00, 0x20, 0x00}));
    EXPECT_EQ(Bytes(built.SlotImage, 128, 6), (Bytes8{0x80, 0xEF, 0x00, 0xF0, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(built.SlotImage, 41, 2), (Bytes8{0x00, 0x01}));
    const auto e = static_cast<std::uint32_t>(EepromStart(32768, f.geometry.PageSize));
    EXPECT_EQ(Bytes(built.SlotImage, e, 4), (Bytes8{0x11, 0x22, 0x33, 0xFF}));
}

// Configuration bytes the test database's PIC18F4550 implements: CONFIG3L and CONFIG4H stay 0.
const std::string kConfigBlock =
    ":020000040030CA\r\n" + HexRecord(0, {1, 2, 3, 4, 0, 6, 0x85, 0}) + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentOrder,
    ::testing::Values(
        SegmentOrderCase{"CodeFirst",
                         JoinLines({HexRecord(0, {0x80, 0xEF, 0x00, 0xF0}), ":0200000400F00A",
                                    HexRecord(0, {0x11, 0x22, 0x33})}) +
                             kConfigBlock + ":00000001FF\r\n"},
        SegmentOrderCase{
            "EepromBeforeTheCode",
            kConfigBlock +
                JoinLines({":0200000400F00A", HexRecord(0, {0x11, 0x22, 0x33}), ":020000040000FA",
                           HexRecord(0, {0x80, 0xEF, 0x00, 0xF0}), ":00000001FF"})},
        SegmentOrderCase{"CodeOnBothSides",
                         JoinLines({HexRecord(0, {0x80, 0xEF}), ":0200000400F00A",
                                    HexRecord(0, {0x11, 0x22, 0x33}), ":020000040000FA",
                                    HexRecord(2, {0x00, 0xF0})}) +
                             kConfigBlock + ":00000001FF\r\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(UploadBuildTest, EepromBeyondTheDeviceIsRefusedInTheUsersFile) {
    const auto hex = f.WriteHex(
        "big-eeprom.hex",
        kConfigBlock + JoinLines({":0200000400F00A", HexRecord(0x100, {1, 2}), ":00000001FF"}));
    f.Device("PIC18F4550", PicFamily::Pic18F, hex);
    f.prompter.Expect(MsgKind::Error, "Program Check",
                      "The slot is not built.\r"
                      "Refused: big-eeprom.hex holds data EEPROM from 0xF00100 to 0xF00101, "
                      "beyond the 256 bytes of PIC18F4550 (0xF00000-0xF000FF)\r\r"
                      "big-eeprom.hex for PIC18F4550 (PIC18F)\r"
                      "Program memory: 0 of 32768 bytes used\r"
                      "Data EEPROM: 0 of 256 bytes used\r"
                      "Configuration: 0x300000-0x30000D = 01 02 03 04 00 06 85 00 -- -- -- -- -- "
                      "--\r"
                      "ID locations: none in the file\r"
                      "Checksum: 0x82A2",
                      MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.Build().Outcome, CommandOutcome::Failed);
    EXPECT_TRUE(f.prompter.AllShown());
}

// 0x3F is the high byte of a blank 14-bit word, and blank only there.
struct CodeEndCase {
    const char* name;
    PicFamily family;
    std::int64_t end;
};

class CodeEndOf : public ::testing::TestWithParam<CodeEndCase> {};

TEST_P(CodeEndOf, IgnoresOnlyTheFamilysBlankBytes) {
    MemoryImage image(0x100);
    EXPECT_EQ(CodeEnd(image, GetParam().family), -1);
    image.SetValue(0x20, 0x12);
    image.SetValue(0x41, 0x3F);
    EXPECT_EQ(CodeEnd(image, GetParam().family), GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(Cases, CodeEndOf,
                         ::testing::Values(CodeEndCase{"Pic18F", PicFamily::Pic18F, 0x4F},
                                           CodeEndCase{"Pic16", PicFamily::Pic16F, 0x2F},
                                           CodeEndCase{"Pic18J", PicFamily::Pic18J, 0x4F},
                                           CodeEndCase{"Pic18K", PicFamily::Pic18K, 0x4F}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(UploadBuildTest, Pic18LastLineOfOnly3FBytesIsKept) {
    f.Device("PIC18F45K22", PicFamily::Pic18K,
             f.WriteHex(
                 "k.hex",
                 JoinLines({HexRecord(0, {0x12, 0x34}),
                            HexRecord(0x40, std::vector<std::uint8_t>(16, 0x3F)), ":020000040030CA",
                            HexRecord(0, {1, 2, 3, 4, 5, 6, 0x85, 8}), ":00000001FF"})));
    const SlotBuildResult built = f.Build();
    ASSERT_EQ(built.Outcome, CommandOutcome::Done);
    // 0x50 bytes, padded to the 64-byte write buffer.
    EXPECT_EQ(Bytes(built.SlotImage, 38, 3), (Bytes8{0x80, 0x00, 0x00}));
    EXPECT_EQ(Bytes(built.SlotImage, 128 + 0x4F, 1), (Bytes8{0x3F}));
}

// E in the header: bytes for single-program programmers, pages for the others.
struct EepromFieldCase {
    const char* name;
    std::uint8_t programmerType;
    Bytes8 field;
    Bytes8 nextPage;
    Bytes8 pageCount;
};

class EepromField : public ::testing::TestWithParam<EepromFieldCase> {};

TEST_P(EepromField, FollowsTheProgrammerType) {
    BuildFixture f(GetParam().programmerType);
    f.Device("PIC18F4550", PicFamily::Pic18F, BuildData("pic18f4550_blink.hex"));
    const SlotBuildResult built = f.Build();
    ASSERT_EQ(built.Outcome, CommandOutcome::Done);
    EXPECT_EQ(Bytes(built.SlotImage, 90, 3), GetParam().field);
    EXPECT_EQ(Bytes(built.SlotImage, 0, 3), GetParam().nextPage);
    EXPECT_EQ(Bytes(built.SlotImage, 3, 3), GetParam().pageCount);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EepromField,
    ::testing::Values(
        EepromFieldCase{
            "Type0InBytes", 0, {0xE8, 0x80, 0x00}, {0xFF, 0xFF, 0x00}, {0x00, 0x04, 0x00}},
        EepromFieldCase{
            "Type2InPages", 2, {0x41, 0x00, 0x00}, {0x00, 0x02, 0x00}, {0x00, 0x02, 0x00}},
        EepromFieldCase{
            "Type3InPages", 3, {0x21, 0x00, 0x00}, {0x02, 0x01, 0x00}, {0x02, 0x01, 0x00}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(UploadBuildTest, NewSlotStartsAtTheLastSlotsNextPage) {
    SlotHeaderBytes header{};
    f.entries.Add(std::make_unique<SlotEntry>(0, 258, 258, "001 First", "a.hex", "X", header));
    f.entries.Add(std::make_unique<SlotEntry>(258, 516, 258, "002 Second", "b.hex", "X", header));
    f.Device("PIC18F4550", PicFamily::Pic18F, BuildData("pic18f4550_blink.hex"));
    const SlotBuildResult built = f.Build();
    ASSERT_EQ(built.Outcome, CommandOutcome::Done);
    EXPECT_EQ(built.Entry->StartPage(), 516);
    EXPECT_EQ(built.Entry->NextPage(), 774);
    EXPECT_EQ(Bytes(built.SlotImage, 0, 6), (Bytes8{0x06, 0x03, 0x00, 0x02, 0x01, 0x00}));
    EXPECT_EQ(built.Entry->Description().substr(0, 4), "003 ");
}

TEST_F(UploadBuildTest, FileEndingAtTheDeviceSizePassesOneLineMoreAsks) {
    f.Device("PIC18F45K22", PicFamily::Pic18K,
             f.WriteHex("end.hex",
                        JoinLines({HexRecord(0x7FF0, {0x12}), ":020000040030CA",
                                   HexRecord(0, {1, 2, 3, 4, 5, 6, 0x85, 8}), ":00000001FF"})));
    f.data.FlashSize = 0x8000;
    ASSERT_EQ(f.Build().Outcome, CommandOutcome::Done);

    // One line more is code beyond the device's program memory: the check refuses it.
    f.data.FlashSize = 0x7FF0;
    f.prompter.ExpectStartingWith(MsgKind::Error, "Program Check",
                                  "The slot is not built.\r"
                                  "Refused: end.hex holds code at 0x007FF0, beyond the program "
                                  "memory of PIC18F45K22 (0x000000-0x007FEF, 32752 bytes)\r\r",
                                  MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.Build().Outcome, CommandOutcome::Failed);
    EXPECT_TRUE(f.prompter.AllShown());
}

// Code that ends inside the device but whose write buffers reach beyond it is asked about.
TEST_F(UploadBuildTest, CodePaddedBeyondTheDeviceSizeAsks) {
    f.Device("PIC18F45K22", PicFamily::Pic18K,
             f.WriteHex("end.hex",
                        JoinLines({HexRecord(0x7FE0, {0x12}), ":020000040030CA",
                                   HexRecord(0, {1, 2, 3, 4, 5, 6, 0x85, 8}), ":00000001FF"})));
    f.data.FlashSize = 0x7FF0;
    f.prompter.Expect(MsgKind::Warning, "", "File Size is larger than Device Code Size - Continue?",
                      MsgButtons::YesNo, MsgResult::No);
    EXPECT_EQ(f.Build().Outcome, CommandOutcome::Declined);
    EXPECT_TRUE(f.prompter.AllShown());
}

TEST_F(UploadBuildTest, SlotTooSmallForNewIsRefused) {
    f.Device("PIC18F4550", PicFamily::Pic18F, BuildData("pic18f4550_blink.hex"));
    f.geometry.SlotBlockSize = 33792 + 255;
    f.prompter.Expect(MsgKind::Warning, "File Size Warning",
                      "Space needed is larger than block Size -34047", MsgButtons::Ok,
                      MsgResult::Ok);
    EXPECT_EQ(f.Build().Outcome, CommandOutcome::Failed);
}

TEST_F(UploadBuildTest, ReplaceKeepsThePagesAndChecksTheReplacedSlotsSize) {
    SlotHeaderBytes header{};
    f.entries.Add(std::make_unique<SlotEntry>(0, 258, 258, "001 A", "a.hex", "X", header));
    f.entries.Add(std::make_unique<SlotEntry>(258, 516, 34, "002 B", "b.hex", "X", header));
    f.Device("PIC18F4550", PicFamily::Pic18F, BuildData("pic18f4550_blink.hex"));
    const SlotBuildResult built = f.Build(SlotRequest{UploadMode::Replace, "New A", 0});
    ASSERT_EQ(built.Outcome, CommandOutcome::Done);
    EXPECT_EQ(built.Entry->StartPage(), 0);
    EXPECT_EQ(built.Entry->NextPage(), 258);
    EXPECT_EQ(built.Entry->PageCount(), 258);
    EXPECT_EQ(built.Entry->Description().substr(0, 9), "001 New A");

    // 34 pages hold 34816 bytes; the slot needs 33792 + 256.
    ASSERT_EQ(f.Build(SlotRequest{UploadMode::Replace, "New B", 1}).Outcome, CommandOutcome::Done);
    f.entries.Get(1).SetPageCount(33);
    f.prompter.Expect(MsgKind::Warning, "File Size Warning",
                      "Code is bigger than slot Size.\rSlot Size is 264192", MsgButtons::Ok,
                      MsgResult::Ok);
    EXPECT_EQ(f.Build(SlotRequest{UploadMode::Replace, "New B", 1}).Outcome,
              CommandOutcome::Failed);
}

struct DescriptionCase {
    const char* name;
    std::string typed;
    std::string description;  // empty: refused
};

class Description : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(Description, IsNumberedAndCutToThirtyTwoCharacters) {
    SlotDirectory entries;
    SlotBuildRecord data;
    data.HexFileName = "/some/folder/prog.hex";
    data.DeviceName = "PIC18F4550";
    ScriptedPrompter prompter;
    if (GetParam().description.empty()) {
        prompter.Expect(MsgKind::Information, "", "Please enter a Program Description",
                        MsgButtons::Ok, MsgResult::Ok);
    }
    const auto entry =
        PrepareEntry(SlotRequest{UploadMode::New, GetParam().typed, 0}, entries, data, 3, prompter);
    if (GetParam().description.empty()) {
        EXPECT_FALSE(entry);
    } else {
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->Description(), GetParam().description);
        EXPECT_EQ(entry->Filename(), "prog.hex            ");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Description,
    ::testing::Values(DescriptionCase{"Short", "Blink", "001 Blink                       "},
                      DescriptionCase{"FortyCharactersCutTo28", std::string(40, 'x'),
                                      "001 " + std::string(28, 'x')},
                      // "\xC3\xBC" is a UTF-8 "u" with umlaut; its lead byte alone would be
                      // the 32nd byte.
                      DescriptionCase{"LetterAtTheCutIsLeftOutWhole",
                                      std::string(27, 'x') + "\xC3\xBC",
                                      "001 " + std::string(27, 'x') + " "},
                      DescriptionCase{"LetterThatFitsIsKept", std::string(26, 'x') + "\xC3\xBC",
                                      "001 " + std::string(26, 'x') + "\xC3\xBC"},
                      DescriptionCase{"EmptySlotRefused", "Empty slot", ""},
                      DescriptionCase{"NothingTyped", "", ""},
                      DescriptionCase{"ThePromptItself", "*Enter Program Description *", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(UploadBuildTest, FileNameIsCutBeforeALetterThatDoesNotFitWhole) {
    const std::string name = std::string(19, 'f') + "\xC3\xBC.hex";
    f.Device("PIC18F4550", PicFamily::Pic18F,
             f.WriteHex(name, kConfigBlock + JoinLines({HexRecord(0, {0x12}), ":00000001FF"})));
    const SlotBuildResult built = f.Build();
    ASSERT_EQ(built.Outcome, CommandOutcome::Done);
    EXPECT_EQ(Bytes(built.SlotImage, 95, 20), TextBytes(std::string(19, 'f'), 20));
}

// The device's values are checked before the HEX file is read.
struct DeviceFaultCase {
    const char* name;
    const char* device;
    std::string message;
};

class DeviceFault : public ::testing::TestWithParam<DeviceFaultCase> {};

TEST_P(DeviceFault, IsRefusedNamingDeviceAndKey) {
    BuildFixture f;
    SlotBuildRecord before = f.data;
    const auto fault = ReadDeviceForUpload(f.program, GetParam().device, f.data);
    ASSERT_TRUE(fault);
    // The missing device's message goes on with the file's path.
    EXPECT_EQ(fault->substr(0, GetParam().message.size()), GetParam().message);
    EXPECT_EQ(f.data.DeviceName, before.DeviceName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceFault,
    ::testing::Values(
        DeviceFaultCase{"BufferSizeZero", "PIC18F47J53 ZERO BUFFER",
                        "DEVICES.INI, device PIC18F47J53 ZERO BUFFER: BufferSize 0 cannot be "
                        "used (1 to 255)"},
        DeviceFaultCase{"ProgTimeAbove255", "PIC18F4550 SLOW",
                        "DEVICES.INI, device PIC18F4550 SLOW: ProgTime 300 cannot be used (0 to "
                        "255)"},
        DeviceFaultCase{"DeviceIdNotHex", "PIC18F4550 BAD ID",
                        "DEVICES.INI, device PIC18F4550 BAD ID: DeviceID \"12G0\" is not 4 hex "
                        "digits"},
        DeviceFaultCase{"NoSuchDevice", "PIC18F9999",
                        "DEVICES.INI, device PIC18F9999: no such device in "}),
    [](const auto& p) { return std::string(p.param.name); });

// Every number of a device section is read as written and checked against what the slot
// header and the family's conversion can hold, before anything is sized from it.
struct DeviceNumberCase {
    const char* name;
    PicFamily family;
    std::string section;  // the lines of the device's section
    std::string message;
};

class DeviceNumber : public ::testing::TestWithParam<DeviceNumberCase> {};

TEST_P(DeviceNumber, IsRefusedNamingDeviceAndKey) {
    BuildFixture f;
    WriteTextFile(f.program / "devices.ini", "[PIC18F4550]\r\n" + GetParam().section);
    f.data.Family = GetParam().family;
    const SlotBuildRecord before = f.data;
    const auto fault = ReadDeviceForUpload(f.program, "PIC18F4550", f.data);
    ASSERT_TRUE(fault);
    EXPECT_EQ(*fault, "DEVICES.INI, device PIC18F4550: " + GetParam().message);
    EXPECT_EQ(f.data.FlashSize, before.FlashSize);
    EXPECT_EQ(f.data.EepromSize, before.EepromSize);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceNumber,
    ::testing::Values(
        DeviceNumberCase{"EepromSizeWithAComment", PicFamily::Pic18F,
                         "FlashSize=32768\r\nEEPROMSIZE=256 ; bytes\r\n",
                         "EEPROMSIZE \"256 ; bytes\" is not a number"},
        DeviceNumberCase{"FlashSizeWithAComment", PicFamily::Pic18F, "FlashSize=32768 ; bytes\r\n",
                         "FlashSize \"32768 ; bytes\" is not a number"},
        DeviceNumberCase{"FlashSizeMissing", PicFamily::Pic18F, "EEPROMSIZE=256\r\n",
                         "FlashSize 0 cannot be used (1 to 131072)"},
        DeviceNumberCase{"FlashSizeOfTheLargestInt", PicFamily::Pic18F, "FlashSize=2147483647\r\n",
                         "FlashSize 2147483647 cannot be used (1 to 131072)"},
        DeviceNumberCase{"FlashSizeBeyondPic18", PicFamily::Pic18K, "FlashSize=262144\r\n",
                         "FlashSize 262144 cannot be used (1 to 131072)"},
        DeviceNumberCase{"FlashSizeBeyondIntRange", PicFamily::Pic18F, "FlashSize=4294967296\r\n",
                         "FlashSize 4294967296 cannot be used (1 to 131072)"},
        DeviceNumberCase{"Pic16CodeIntoTheConfigurationWords", PicFamily::Pic16F,
                         "FlashSize=32768\r\n", "FlashSize 32768 cannot be used (1 to 16384)"},
        DeviceNumberCase{"EepromSizeNearTwoGiB", PicFamily::Pic18F,
                         "FlashSize=32768\r\nEEPROMSIZE=2147483000\r\n",
                         "EEPROMSIZE 2147483000 cannot be used (0 to 65535)"},
        DeviceNumberCase{"EepromSizeBeyondItsHeaderField", PicFamily::Pic18F,
                         "FlashSize=32768\r\nEEPROMSIZE=65536\r\n",
                         "EEPROMSIZE 65536 cannot be used (0 to 65535)"},
        DeviceNumberCase{"Pic16HighColumnEepromBeyondTheHexImage", PicFamily::Pic16F,
                         "FlashSize=16384\r\nColumn=12\r\nEEPROMSIZE=65535\r\n",
                         "EEPROMSIZE 65535 cannot be used (0 to 61696)"},
        DeviceNumberCase{"ColumnNoAlgorithm", PicFamily::Pic16F, "FlashSize=4096\r\nColumn=300\r\n",
                         "Column 300 cannot be used (0 to 14)"},
        DeviceNumberCase{"FuseCountNegative", PicFamily::Pic16F,
                         "FlashSize=4096\r\nFuseCount=-5\r\n",
                         "FuseCount -5 cannot be used (0 to 8)"},
        DeviceNumberCase{"BlockSizeBeyondItsHeaderField", PicFamily::Pic18F,
                         "FlashSize=32768\r\nBlockSize=70000\r\n",
                         "BlockSize 70000 cannot be used (0 to 65535)"},
        DeviceNumberCase{"EraseBlocksBeyondAByte", PicFamily::Pic18K,
                         "FlashSize=32768\r\nEraseBlocks=256\r\n",
                         "EraseBlocks 256 cannot be used (0 to 255)"},
        DeviceNumberCase{"FlagNotOneOrZero", PicFamily::Pic18F, "FlashSize=32768\r\nnoLVP=yes\r\n",
                         "noLVP \"yes\" is not 1 or 0"},
        // Each value goes into one header byte (the erase command into two).
        DeviceNumberCase{"EraseTimeBeyondAByte", PicFamily::Pic18F,
                         "FlashSize=32768\r\nEraseTime=256\r\n",
                         "EraseTime 256 cannot be used (0 to 255)"},
        DeviceNumberCase{"EraseTimeOfAWord", PicFamily::Pic18F,
                         "FlashSize=32768\r\nEraseTime=65535\r\n",
                         "EraseTime 65535 cannot be used (0 to 255)"},
        DeviceNumberCase{"ProgTimeBeyondAByte", PicFamily::Pic18K,
                         "FlashSize=32768\r\nProgTime=256\r\n",
                         "ProgTime 256 cannot be used (0 to 255)"},
        DeviceNumberCase{"BufferSizeBeyondAByte", PicFamily::Pic18F,
                         "FlashSize=32768\r\nBufferSize=256\r\n",
                         "BufferSize 256 cannot be used (1 to 255)"},
        DeviceNumberCase{"EraseCommandOfThreeBytes", PicFamily::Pic18F,
                         "FlashSize=32768\r\nEraseCMD=8B0F00\r\n",
                         "EraseCMD \"8B0F00\" is not 4 hex digits"},
        DeviceNumberCase{"EraseCommandOfOneByte", PicFamily::Pic18F,
                         "FlashSize=32768\r\nEraseCMD=8B\r\n",
                         "EraseCMD \"8B\" is not 4 hex digits"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DeviceNumbers, AtTheirLimitsAreRead) {
    BuildFixture f;
    WriteTextFile(f.program / "devices.ini",
                  "[PIC16F1939]\r\nFlashSize=$10000\r\nColumn=12\r\nEEPROMSIZE=61696\r\n"
                  "FuseCount=8\r\nBlockSize=65535\r\nnoLVP=1\r\nEraseTime=255\r\nProgTime=255\r\n"
                  "BufferSize=255\r\nEraseCMD=8B0F\r\n");
    f.data.Family = PicFamily::Pic16F;
    ASSERT_FALSE(ReadDeviceForUpload(f.program, "PIC16F1939", f.data));
    EXPECT_EQ(f.data.FlashSize, 0x10000);
    EXPECT_EQ(f.data.EepromSize, 61696);
    EXPECT_EQ(f.data.BlockSize, 65535);
    EXPECT_EQ(f.data.EraseTime, 255);
    EXPECT_EQ(f.data.ProgTime, 255);
    EXPECT_EQ(f.data.BufferSize, 255);
    EXPECT_EQ(f.data.EraseCmd, "8B0F");
    EXPECT_TRUE(f.data.NoLvp);
}

TEST_F(UploadBuildTest, DeviceValuesThatCannotBeUsedStopTheBuildBeforeTheFileIsRead) {
    // Were the file read, its damaged record would be told next.
    f.Device("PIC18F4550", PicFamily::Pic18F,
             f.WriteHex("damaged.hex", JoinLines({":04000000240E3E1E6F", ":00000001FF"})));
    f.data.BufferSize = 0;
    f.prompter.Expect(MsgKind::Error, "",
                      "DEVICES.INI, device PIC18F4550: BufferSize 0 cannot be used (1 to 255)",
                      MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.Build().Outcome, CommandOutcome::Failed);
    EXPECT_TRUE(f.prompter.AllShown());
}

TEST_F(UploadBuildTest, CodeBeyondTheCodeImageIsRefusedInTheUsersFile) {
    // Code beyond 128 KiB + 2 KiB does not fit the code image.
    const auto hex = f.WriteHex(
        "big.hex", JoinLines({":020000040003F7", HexRecord(0, {1}), ":020000040030CA",
                              HexRecord(0, {1, 2, 3, 4, 0, 6, 0x85, 0}), ":00000001FF"}));
    f.Device("PIC18F4550", PicFamily::Pic18F, hex);
    f.prompter.Expect(MsgKind::Error, "Program Check",
                      "The slot is not built.\r"
                      "Refused: big.hex holds code at 0x030000, beyond the program memory of "
                      "PIC18F4550 (0x000000-0x007FFF, 32768 bytes)\r\r"
                      "big.hex for PIC18F4550 (PIC18F)\r"
                      "Program memory: 0 of 32768 bytes used\r"
                      "Data EEPROM: 0 of 256 bytes used\r"
                      "Configuration: 0x300000-0x30000D = 01 02 03 04 00 06 85 00 -- -- -- -- -- "
                      "--\r"
                      "ID locations: none in the file\r"
                      "Checksum: 0x82A2",
                      MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.Build().Outcome, CommandOutcome::Failed);
    EXPECT_TRUE(f.prompter.AllShown());
}

// Code beyond the device is refused before anything is asked, even where the conversion would
// ask about the configuration first.
TEST_F(UploadBuildTest, CodeBeyondTheDeviceIsRefusedBeforeAnyQuestion) {
    const auto hex = f.WriteHex("big-code-only.hex",
                                JoinLines({":020000040003F7", HexRecord(0, {1}), ":00000001FF"}));
    f.Device("PIC18F4550", PicFamily::Pic18F, hex);
    f.prompter.ExpectStartingWith(
        MsgKind::Error, "Program Check",
        "The slot is not built.\r"
        "Refused: big-code-only.hex holds code at 0x030000, beyond the program memory of "
        "PIC18F4550 (0x000000-0x007FFF, 32768 bytes)\r"
        "Warning: big-code-only.hex holds no configuration bytes for PIC18F4550",
        MsgButtons::Ok, MsgResult::Ok);
    EXPECT_EQ(f.Build().Outcome, CommandOutcome::Failed);
    EXPECT_TRUE(f.prompter.AllShown());
}

TEST_F(UploadBuildTest, AnEarlierSlotsDataEepromDoesNotReachTheNextOne) {
    f.Device("PIC18F4550", PicFamily::Pic18F, BuildData("pic18f4550_blink.hex"));
    const SlotBuildResult first = f.Build();
    ASSERT_EQ(first.Outcome, CommandOutcome::Done);
    EXPECT_EQ(Bytes(first.SlotImage, 41, 2), (Bytes8{0x00, 0x01}));
    f.Device(
        "PIC18F45K22", PicFamily::Pic18K,
        f.WriteHex("k.hex", JoinLines({HexRecord(0, {0x12}), ":020000040030CA",
                                       HexRecord(0, {1, 2, 3, 4, 5, 6, 0x85, 8}), ":00000001FF"})));
    const SlotBuildResult built = f.Build();
    ASSERT_EQ(built.Outcome, CommandOutcome::Done);
    EXPECT_EQ(Bytes(built.SlotImage, 41, 2), (Bytes8{0x00, 0x00}));
}

}  // namespace
}  // namespace velto::testing
