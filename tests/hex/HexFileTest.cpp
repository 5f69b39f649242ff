#include "hex/HexFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include <optional>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace velto {
namespace {

using Lines = std::vector<std::string>;
using testing::ReadTextFile;
using testing::TempDir;
using testing::WriteTextFile;

// ---------------------------------------------------------------------------------------------
// Detection

struct DetectCase {
    const char* name;
    Lines lines;
    std::optional<HexFormat> format;  // nothing for no lines at all
};

class Detect : public ::testing::TestWithParam<DetectCase> {};

TEST_P(Detect, GivesTheFamilyCode) {
    EXPECT_EQ(HexFile::DetectFormat(GetParam().lines), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Detect,
    ::testing::Values(
        DetectCase{"NoLines", {}, std::nullopt},
        DetectCase{"OnlyEmptyLinesAreAnEmptyWordListing", {"", ""}, HexFormat::WordListing},
        DetectCase{"IntelEndOnly", {":00000001FF"}, HexFormat::IntelPlain},
        DetectCase{"IntelPlain", {":01001000559A", "", ":00000001FF"}, HexFormat::IntelPlain},
        DetectCase{"IntelLowerCase", {":01001000559a", ":00000001ff"}, HexFormat::IntelPlain},
        DetectCase{"IntelWithoutEnd", {":01001000559A"}, HexFormat::IntelPlain},
        DetectCase{"IntelSegmented",
                   {":020000021000EC", ":01001000559A", ":00000001FF"},
                   HexFormat::IntelSegmented},
        DetectCase{"IntelLinear",
                   {":020000040001F9", ":01001000559A", ":00000001FF"},
                   HexFormat::IntelLinear},
        DetectCase{
            "IntelStartLinear", {":0400000500000000F7", ":00000001FF"}, HexFormat::IntelLinear},
        DetectCase{
            "IntelStartSegment", {":0400000300000000F9", ":00000001FF"}, HexFormat::IntelLinear},
        DetectCase{"IntelSegmentAfterLinearStaysLinear",
                   {":020000040001F9", ":020000021000EC", ":00000001FF"},
                   HexFormat::IntelLinear},
        DetectCase{"IntelLinesAfterTheEndAreNotExamined",
                   {":00000001FF", "garbage"},
                   HexFormat::IntelPlain},
        DetectCase{"IntelTenCharacterLineFailsTheFile",
                   {":01001000559A", ":000000FF0"},
                   HexFormat::Unknown},
        DetectCase{"IntelUnknownType", {":00000006FA", ":00000001FF"}, HexFormat::Unknown},
        DetectCase{"IntelWrongCount", {":02001000559A", ":00000001FF"}, HexFormat::Unknown},
        DetectCase{"IntelNonHexDigit", {":01001000G59A", ":00000001FF"}, HexFormat::Unknown},
        DetectCase{
            "SRecords16", {"S00600004844521B", "S10500101122B7", "S9030000FC"}, HexFormat::SRec16},
        DetectCase{"SRecordsLowerCase", {"s10500101122b7", "s9030000fc"}, HexFormat::SRec16},
        DetectCase{"SRecords24", {"S205012345335E", "S804000000FB"}, HexFormat::SRec24},
        DetectCase{"SRecords24ByEndOnly", {"S10500101122B7", "S804000000FB"}, HexFormat::SRec24},
        DetectCase{"SRecords32",
                   {"S10500101122B7", "S3060100000044B4", "S70500000000FA"},
                   HexFormat::SRec32},
        DetectCase{"SRecordCountRecordIsPartOfTheFile",
                   {"S10500101122B7", "S5030001FB", "S9030000FC"},
                   HexFormat::SRec16},
        DetectCase{"SRecordS4FailsTheFile",
                   {"S10500101122B7", "S4030001FB", "S9030000FC"},
                   HexFormat::Unknown},
        DetectCase{"SRecordWrongCount", {"S10600101122B7", "S9030000FC"}, HexFormat::Unknown},
        DetectCase{
            "ExtendedTektronix", {"%0D62350001055", "%0E81E800000000"}, HexFormat::ExtTektronix},
        DetectCase{"ExtendedTektronixSkipsSymbols",
                   {"%1234ANY SYMBOL TEXT", "%0D62350001055", "%0E81E800000000"},
                   HexFormat::ExtTektronix},
        DetectCase{"ExtendedTektronixWrongLength", {"%0C62350001055"}, HexFormat::Unknown},
        DetectCase{"ExtendedTektronixUnknownType", {"%0D72350001055"}, HexFormat::Unknown},
        DetectCase{"Tektronix", {"/00100102550A", "/00000000"}, HexFormat::Tektronix},
        DetectCase{"TektronixWithoutEnd", {"/00100102550A"}, HexFormat::Tektronix},
        DetectCase{
            "TektronixBadHeaderChecksum", {"/00100103550A", "/00000000"}, HexFormat::Unknown},
        DetectCase{"TektronixWrongCount", {"/00100203550A"}, HexFormat::Unknown},
        DetectCase{"WordListing", {"000010:1234", "", "000011:ABcd"}, HexFormat::WordListing},
        DetectCase{"ByteListing", {"0020:34", "0021:12"}, HexFormat::ByteListing},
        DetectCase{"MixedListings", {"0020:34", "000010:1234"}, HexFormat::Unknown},
        DetectCase{"ListingColonMisplaced", {"00:0:34", "0021:12"}, HexFormat::Unknown},
        DetectCase{"ListingNonHex", {"0020:3G"}, HexFormat::Unknown},
        DetectCase{"Text", {"hello world"}, HexFormat::Unknown}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DetectFormat, TurnsDownAHugeLineQuickly) {
    // Every family looks at a record's length field before scanning its digits.
    for (const char lead : {':', 'S', '%', '/', '0'}) {
        Lines lines{std::string(1, lead) + std::string(4'000'000, '0')};
        EXPECT_EQ(HexFile::DetectFormat(lines), HexFormat::Unknown) << lead;
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

struct StoredByte {
    std::uint32_t address;
    std::uint8_t value;
};

struct ReadCase {
    const char* name;
    Lines lines;
    std::vector<StoredByte> bytes;  // every other address must stay blank
};

class Read : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Read, StoresExactlyTheRecordsBytes) {
    MemoryImage image(0x20000);
    ASSERT_EQ(HexFile::LoadFromLines(image, GetParam().lines, HexFormat::Unknown), 0);
    std::vector<std::uint8_t> expected(image.Size(), 0xFF);
    for (const StoredByte& b : GetParam().bytes) {
        expected[b.address] = b.value;
    }
    for (std::uint32_t a = 0; a < image.Size(); ++a) {
        ASSERT_EQ(image.GetValue(a), expected[a]) << "address " << std::hex << a;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Read,
    ::testing::Values(
        ReadCase{"IntelEndOnlyStoresNothing", {":00000001FF"}, {}},
        ReadCase{"IntelLinearBase", {":020000040001F9", ":0100000055AA"}, {{0x10000, 0x55}}},
        ReadCase{"IntelSegmentBase", {":020000021000EC", ":01001000559A"}, {{0x10010, 0x55}}},
        ReadCase{"IntelBasesAddUp",
                 {":020000040001F9", ":020000020800F4", ":01001000559A"},
                 {{0x18010, 0x55}}},
        ReadCase{"IntelStopsAtTheEnd", {":00000001FF", ":01001000559A"}, {}},
        ReadCase{"IntelLowerCase",
                 {":04001e0001020304d4"},
                 {{0x1E, 1}, {0x1F, 2}, {0x20, 3}, {0x21, 4}}},
        ReadCase{"SRecordsSkipTheHeader",
                 {"S00600004844521B", "S10500101122B7", "S205012345335E", "S9030000FC"},
                 {{0x10, 0x11}, {0x11, 0x22}, {0x12345, 0x33}}},
        ReadCase{"SRecordsStopAtS8",
                 {"S10500101122B7", "S804000000FB", "S10500201122A7"},
                 {{0x10, 0x11}, {0x11, 0x22}}},
        ReadCase{"ExtendedTektronix",
                 {"%1234ANY SYMBOL", "%0D62350001055", "%0E81E800000000"},
                 {{0x10, 0x55}}},
        ReadCase{"ExtendedTektronixFourDigitAddress", {"%0C6454FFF011"}, {{0xFFF0, 0x11}}},
        ReadCase{"Tektronix", {"/00100102550A", "/00000000"}, {{0x10, 0x55}}},
        ReadCase{"SRecordCountsStoreNothing",
                 {"S10500101122B7", "S5030001FB", "S10500201122A7", "S604000002F9", "S9030000FC"},
                 {{0x10, 0x11}, {0x11, 0x22}, {0x20, 0x11}, {0x21, 0x22}}},
        ReadCase{"WordListingHighByteFirst", {"000010:1234"}, {{0x21, 0x12}, {0x20, 0x34}}},
        ReadCase{"ByteListing", {"0020:34", "", "0021:12"}, {{0x20, 0x34}, {0x21, 0x12}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LoadFromLines, RecordBeyondTheImageFailsAndKeepsEarlierBytes) {
    MemoryImage image(0x20);
    const Lines lines{":01000000AA55", ":04001E0001020304D4", ":01000100BB43"};
    EXPECT_EQ(HexFile::LoadFromLines(image, lines, HexFormat::Unknown), -1);
    EXPECT_EQ(image.GetValue(0x00), 0xAA);
    EXPECT_EQ(image.GetValue(0x1E), 0x01);
    EXPECT_EQ(image.GetValue(0x1F), 0x02);
    EXPECT_EQ(image.GetValue(0x01), 0xFF);  // after the bad record: never reached
}

TEST(LoadFromLines, UnrecognisedTextLeavesTheImageCleared) {
    MemoryImage image(0x10);
    image.SetValue(3, 0x12);
    EXPECT_EQ(HexFile::LoadFromLines(image, {"not hex"}, HexFormat::Unknown), -1);
    EXPECT_EQ(HexFile::LoadFromLines(image, {}, HexFormat::IntelPlain), -1);
    EXPECT_EQ(image.GetValue(3), 0xFF);
}

TEST(LoadFromLines, AnyFormatArgumentDetects) {
    for (const int code : {-5, -1, 0, 1, 8, 99}) {
        const auto format = static_cast<HexFormat>(code);
        MemoryImage image(0x20);
        EXPECT_EQ(HexFile::LoadFromLines(image, {"0020:34"}, format), -1) << code;
        EXPECT_EQ(HexFile::LoadFromLines(image, {"001F:34"}, format), 0) << code;
        EXPECT_EQ(image.GetValue(0x1F), 0x34);
    }
}

// Records that detection accepts but that lack the fields their type needs.
TEST(LoadFromLines, RecordsTooShortForTheirFieldsAreRejected) {
    const Lines cases[] = {
        {":00000002FE"},    // segment base without its two bytes
        {":0100000401FA"},  // linear base with one byte
        {"S3030000FC"},     // 32-bit address in a three-byte record
        {"%0A600F1234"},    // fifteen address digits announced, two present
        {"%05600"},         // no address length at all
    };
    for (const Lines& lines : cases) {
        ASSERT_NE(HexFile::DetectFormat(lines).value_or(HexFormat::Unknown), HexFormat::Unknown)
            << lines[0];
        MemoryImage image(0x100);
        EXPECT_EQ(HexFile::LoadFromLines(image, lines, HexFormat::Unknown), -1) << lines[0];
        EXPECT_THROW(LoadHexLines(image, lines), HexFormatError) << lines[0];
    }
}

TEST(LoadHexLines, TellsWhyItFailed) {
    MemoryImage image(0x20);
    EXPECT_EQ(LoadHexLines(image, {":020000021000EC", ":00000001FF"}), HexFormat::IntelSegmented);
    EXPECT_THROW(LoadHexLines(image, {"text"}), HexFormatError);
    try {
        LoadHexLines(image, {":01002000AA35"});
        FAIL() << "expected the image's range error";
    } catch (const HexFormatError&) {
        FAIL() << "an address beyond the image is not a format error";
    } catch (const image::ImageError& e) {
        EXPECT_STREQ(e.what(), "Set Value of Address: 00000020 out of range");
    }
}

// ---------------------------------------------------------------------------------------------
// Line splitting and files

TEST(SplitTextLines, AcceptsEveryLineEnd) {
    EXPECT_EQ(SplitTextLines(""), Lines{});
    EXPECT_EQ(SplitTextLines("\n"), Lines{""});
    EXPECT_EQ(SplitTextLines("a"), Lines{"a"});
    EXPECT_EQ(SplitTextLines("a\r\nb\r\n"), (Lines{"a", "b"}));
    EXPECT_EQ(SplitTextLines("a\rb\rc"), (Lines{"a", "b", "c"}));
    EXPECT_EQ(SplitTextLines("a\nb\n"), (Lines{"a", "b"}));
    EXPECT_EQ(SplitTextLines("a\n\r\nb\r\r"), (Lines{"a", "", "b", ""}));
}

TEST(LoadFromFile, ReadsAFileWithMixedLineEnds) {
    TempDir dir;
    WriteTextFile(dir / "in.hex", ":020000040001F9\r:0100000055AA\n:00000001FF\r\n");
    MemoryImage image(0x20000);
    EXPECT_EQ(ReadTextLines(dir / "in.hex", 1 << 20).size(), 3u);
    EXPECT_EQ(HexFile::LoadFromFile(dir / "in.hex", image, HexFormat::Unknown), 0);
    EXPECT_EQ(image.GetValue(0x10000), 0x55);
}

TEST(LoadFromFile, FileThatCannotBeOpenedThrowsNamingIt) {
    TempDir dir;
    MemoryImage image(0x10);
    for (const auto& path : {dir / "missing.hex", dir.Path()}) {
        try {
            HexFile::LoadFromFile(path, image, HexFormat::Unknown);
            FAIL() << "expected a file error for " << path;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
    }
}

TEST(LoadFromFile, ReadsTheFixture) {
    MemoryImage image(0x20000);
    EXPECT_EQ(LoadHexFile(VELTO_TEST_DATA "/hex/sample.hex", image), HexFormat::IntelLinear);
    EXPECT_EQ(image.GetValue(0x0000), 0x0C);
    EXPECT_EQ(image.GetValue(0x10000), 0xA5);
    EXPECT_EQ(image.LastUsedAddress(), 0x1000F);
}

// ---------------------------------------------------------------------------------------------
// Writing

struct WriteCase {
    const char* name;
    std::uint32_t size;
    std::vector<StoredByte> bytes;
    HexFormat format;
    Lines lines;
};

class Write : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Write, GivesTheLines) {
    const WriteCase& c = GetParam();
    MemoryImage image(c.size);
    for (const StoredByte& b : c.bytes) {
        image.SetValue(b.address, b.value);
    }
    EXPECT_EQ(HexFile::SaveToLines(image, c.format), c.lines);
}

std::vector<StoredByte> Run(std::uint32_t from, std::uint32_t to) {
    std::vector<StoredByte> bytes;
    for (std::uint32_t a = from; a <= to; ++a) {
        bytes.push_back({a, static_cast<std::uint8_t>(a)});
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Write,
    ::testing::Values(
        WriteCase{"IntelAboveSixtyFourK",
                  0x20000,
                  {{0x10005, 0x12}},
                  HexFormat::IntelPlain,
                  {":020000040000FA", ":020000040001F9", ":06000000FFFFFFFFFF12ED", ":00000001FF"}},
        WriteCase{"IntelZeroAtZero",
                  0x100,
                  {{0, 0x00}},
                  HexFormat::IntelPlain,
                  {":0100000000FF", ":00000001FF"}},
        WriteCase{"IntelBlank", 0x100, {}, HexFormat::IntelLinear, {":00000001FF"}},
        WriteCase{"IntelTrailingBlankDropped",
                  0x100,
                  Run(0x10, 0x1E),
                  HexFormat::IntelPlain,
                  {":0F001000101112131415161718191A1B1C1D1E88", ":00000001FF"}},
        WriteCase{"IntelLeadingBlanksKept",
                  0x100,
                  {{0x2F, 0x00}},
                  HexFormat::IntelSegmented,
                  {":10002000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00DF", ":00000001FF"}},
        WriteCase{"IntelBlankLinesWithoutRecord",
                  0x100,
                  {{0x00, 0x01}, {0x40, 0x02}},
                  HexFormat::IntelPlain,
                  {":0100000001FE", ":0100400002BD", ":00000001FF"}},
        WriteCase{"IntelLastLineCutByTheSize",
                  0x108,
                  {{0x107, 0x77}},
                  HexFormat::IntelPlain,
                  {":08010000FFFFFFFFFFFFFF7787", ":00000001FF"}},
        WriteCase{
            "SRecords", 0x100, {{0, 0x55}}, HexFormat::SRec16, {"S104000055A6", "S9030000FC"}},
        WriteCase{"SRecordsAboveSixtyFourK",
                  0x20000,
                  {{0xFFF0, 0x11}, {0x12345, 0x33}},
                  HexFormat::SRec24,
                  {"S104FFF011FB", "S20A012340FFFFFFFFFF3363", "S9030000FC"}},
        WriteCase{"SRecordsBlank", 0x100, {}, HexFormat::SRec32, {"S9030000FC"}},
        WriteCase{"ExtendedTektronix",
                  0x100,
                  {{0x10, 0x55}},
                  HexFormat::ExtTektronix,
                  {"%0D62350001055", "%0E81E800000000"}},
        WriteCase{"Tektronix",
                  0x100,
                  {{0x10, 0x55}},
                  HexFormat::Tektronix,
                  {"/00100102550A", "/00000000"}},
        WriteCase{"WordListing",
                  0x100,
                  {{0x20, 0x34}, {0x21, 0x12}, {0x25, 0x00}},
                  HexFormat::WordListing,
                  {"000010:1234", "000012:00FF"}},
        WriteCase{"WordListingBlank", 0x100, {}, HexFormat::WordListing, {}},
        WriteCase{"ByteListing",
                  0x100,
                  {{0x20, 0x34}, {0x21, 0x12}, {0x25, 0x00}},
                  HexFormat::ByteListing,
                  {"0020:34", "0021:12", "0025:00"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Write, IntelMarksEverySixtyFourKBoundary) {
    MemoryImage image(0x40000);
    image.SetValue(0x00000, 0x01);
    image.SetValue(0x3FFF0, 0x02);
    EXPECT_EQ(HexFile::SaveToLines(image, HexFormat::IntelPlain),
              (Lines{":020000040000FA", ":0100000001FE", ":020000040001F9", ":020000040002F8",
                     ":020000040003F7", ":01FFF000020E", ":00000001FF"}));
}

TEST(Write, SRecordsUseThirtyTwoBitAddressesAboveSixteenMegabytes) {
    MemoryImage image(0x1000010);
    image.SetValue(0x1000000, 0x44);
    const Lines lines = HexFile::SaveToLines(image, HexFormat::SRec16);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "S3060100000044B4");
    MemoryImage back(0x1000010);
    EXPECT_EQ(LoadHexLines(back, lines), HexFormat::SRec32);
    EXPECT_EQ(back.GetValue(0x1000000), 0x44);
}

TEST(Write, ExtendedTektronixWidensAddressesBeyondFiveDigits) {
    MemoryImage image(0x100010);
    image.SetValue(0x100000, 0x55);
    const Lines lines = HexFile::SaveToLines(image, HexFormat::ExtTektronix);
    EXPECT_EQ(lines, (Lines{"%0E625610000055", "%0E81E800000000"}));
    MemoryImage back(0x100010);
    EXPECT_EQ(LoadHexLines(back, lines), HexFormat::ExtTektronix);
    EXPECT_EQ(back.GetValue(0x100000), 0x55);
}

TEST(Write, AddressesAFormatCannotHoldFail) {
    MemoryImage image(0x20000);
    image.SetValue(0x10000, 0x01);
    for (const HexFormat format : {HexFormat::Tektronix, HexFormat::ByteListing}) {
        EXPECT_THROW(HexFile::SaveToLines(image, format), HexFormatError) << HexFormatName(format);
    }
    for (const int code : {0, 11, -1}) {
        EXPECT_THROW(HexFile::SaveToLines(image, static_cast<HexFormat>(code)), HexFormatError)
            << code;
    }
}

// ---------------------------------------------------------------------------------------------
// Round trips

// Blank stretches, blank bytes inside lines, a partial last line and every byte value.
MemoryImage PatternImage(std::uint32_t size) {
    MemoryImage image(size);
    std::uint32_t state = 12345;
    for (std::uint32_t a = 0; a < size; ++a) {
        state = state * 1103515245u + 12345u;
        const bool blankStretch = (a / 0x300) % 3 == 1;
        if (!blankStretch) {
            image.SetValue(a, static_cast<std::uint8_t>(state >> 16));
        }
    }
    image.SetValue(size - 1, 0x00);
    return image;
}

void ExpectSameImage(const MemoryImage& a, const MemoryImage& b) {
    ASSERT_EQ(a.Size(), b.Size());
    for (std::uint32_t i = 0; i < a.Size(); ++i) {
        ASSERT_EQ(a.GetValue(i), b.GetValue(i)) << "address " << std::hex << i;
    }
}

class RoundTrip : public ::testing::TestWithParam<HexFormat> {};

TEST_P(RoundTrip, ReadsBackTheImageWritten) {
    const HexFormat format = GetParam();
    // Tektronix and byte listings hold 16-bit addresses; the others go past 64 KiB, and
    // an even size keeps every word of a word listing inside the image.
    const bool sixteenBit = format == HexFormat::Tektronix || format == HexFormat::ByteListing;
    const MemoryImage image = PatternImage(sixteenBit ? 0x10000 : 0x24006);
    TempDir dir;
    ASSERT_EQ(HexFile::SaveToFile(dir / "image.txt", image, format), 0);
    MemoryImage back(image.Size());
    back.SetValue(0, 0x5A);  // loading clears whatever was there
    ASSERT_EQ(HexFile::LoadFromFile(dir / "image.txt", back, HexFormat::Unknown), 0);
    ExpectSameImage(image, back);
    // The text is read back as the family it was written in.
    const std::optional<HexFormat> detected =
        HexFile::DetectFormat(ReadTextLines(dir / "image.txt", 1 << 26));
    ASSERT_TRUE(detected.has_value());
    EXPECT_EQ((HexFormatCode(*detected) - 1) / 3, (HexFormatCode(format) - 1) / 3)
        << HexFormatCode(*detected);
}

// A file cut at a line end reads without error; only its missing end record tells.
TEST_P(RoundTrip, TellsWhetherTheEndRecordWasRead) {
    const HexFormat format = GetParam();
    const bool listing = format == HexFormat::WordListing || format == HexFormat::ByteListing;
    const MemoryImage image = PatternImage(0x1000);
    TempDir dir;
    ASSERT_EQ(HexFile::SaveToFile(dir / "whole.txt", image, format), 0);
    std::vector<std::string> lines = ReadTextLines(dir / "whole.txt", 1 << 26);
    MemoryImage back(image.Size());
    HexEnding ending = HexEnding::Missing;
    ASSERT_EQ(HexFile::LoadFromFile(dir / "whole.txt", back, HexFormat::Unknown, &ending), 0);
    EXPECT_EQ(ending, listing ? HexEnding::Undefined : HexEnding::Met);

    lines.pop_back();
    std::string cut;
    for (const std::string& line : lines) {
        cut += line + "\r\n";
    }
    WriteTextFile(dir / "cut.txt", cut);
    ASSERT_EQ(HexFile::LoadFromFile(dir / "cut.txt", back, HexFormat::Unknown, &ending), 0);
    EXPECT_EQ(ending, listing ? HexEnding::Undefined : HexEnding::Missing);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, RoundTrip,
                         ::testing::Values(HexFormat::IntelPlain, HexFormat::IntelSegmented,
                                           HexFormat::IntelLinear, HexFormat::SRec16,
                                           HexFormat::SRec24, HexFormat::SRec32,
                                           HexFormat::ExtTektronix, HexFormat::Tektronix,
                                           HexFormat::WordListing, HexFormat::ByteListing),
                         [](const ::testing::TestParamInfo<HexFormat>& param) {
                             std::string name;
                             for (const char c : HexFormatName(param.param)) {
                                 if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
                                     name += c;
                                 }
                             }
                             return name;
                         });

TEST(RoundTrip, WordListingOfAnOddImageReadsBackAtTheSameSize) {
    // The last word's high byte lies beyond the image; it is written blank and not stored.
    MemoryImage image(0x101);
    image.SetValue(0x100, 0x12);
    const Lines lines = HexFile::SaveToLines(image, HexFormat::WordListing);
    EXPECT_EQ(lines, Lines{"000080:FF12"});
    MemoryImage same(0x101);
    EXPECT_EQ(HexFile::LoadFromLines(same, lines, HexFormat::Unknown), 0);
    EXPECT_EQ(same.GetValue(0x100), 0x12);
    // A high byte beyond the image that is not blank is a record beyond it.
    EXPECT_EQ(HexFile::LoadFromLines(same, {"000080:0012"}, HexFormat::Unknown), -1);
    MemoryImage larger(0x102);
    EXPECT_EQ(HexFile::LoadFromLines(larger, lines, HexFormat::Unknown), 0);
    EXPECT_EQ(larger.GetValue(0x100), 0x12);
    EXPECT_EQ(larger.GetValue(0x101), 0xFF);
}

// ---------------------------------------------------------------------------------------------
// Damaged records: every family that carries checksums has them checked, and the file is
// refused with the line and both checksums.

struct DamagedCase {
    const char* name;
    Lines lines;
    std::string message;
};

class Damaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(Damaged, IsRefusedNamingTheLineAndTheChecksums) {
    MemoryImage image(0x20000);
    try {
        LoadHexLines(image, GetParam().lines);
        ADD_FAILURE() << "loaded";
    } catch (const HexChecksumError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
    EXPECT_EQ(HexFile::LoadFromLines(image, GetParam().lines, HexFormat::Unknown), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Damaged,
    ::testing::Values(
        DamagedCase{"IntelData",
                    {":0400000080EF00F09E"},
                    "Checksum error in line 1: expected 9D, found 9E"},
        DamagedCase{"IntelBaseRecordAfterAnEmptyLine",
                    {":0100000055AA", "", ":020000040001F8"},
                    "Checksum error in line 3: expected F9, found F8"},
        DamagedCase{"IntelEndRecord",
                    {":0100000055AA", ":00000001FE"},
                    "Checksum error in line 2: expected FF, found FE"},
        DamagedCase{"SRecordData",
                    {"S10500101122B8", "S9030000FC"},
                    "Checksum error in line 1: expected B7, found B8"},
        DamagedCase{"SRecordEnd",
                    {"S10500101122B7", "S9030000FD"},
                    "Checksum error in line 2: expected FC, found FD"},
        DamagedCase{"SRecordCountTooHigh",
                    {"S10500101122B7", "S5030002FA", "S9030000FC"},
                    "Record count error in line 2: the S5 record counts 2 data records, 1 were "
                    "read"},
        DamagedCase{"SRecordCountDamaged",
                    {"S10500101122B7", "S5030001FC", "S9030000FC"},
                    "Checksum error in line 2: expected FB, found FC"},
        DamagedCase{"SRecord24BitCountTooLow",
                    {"S10500101122B7", "S10500201122A7", "S604000001FA", "S9030000FC"},
                    "Record count error in line 3: the S6 record counts 1 data records, 2 were "
                    "read"},
        DamagedCase{"ExtendedTektronixData",
                    {"%0D62450001055", "%0E81E800000000"},
                    "Checksum error in line 1: expected 23, found 24"},
        DamagedCase{"ExtendedTektronixEnd",
                    {"%0D62350001055", "%0E81F800000000"},
                    "Checksum error in line 2: expected 1E, found 1F"},
        DamagedCase{"TektronixData",
                    {"/00100102550B", "/00000000"},
                    "Checksum error in line 1: expected 0A, found 0B"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Damaged, FileMessageNamesTheFile) {
    TempDir dir;
    WriteTextFile(dir / "bad.s19", "S00600004844521B\nS10500101122B8\n");
    MemoryImage image(0x100);
    try {
        LoadHexFile(dir / "bad.s19", image);
        ADD_FAILURE() << "loaded";
    } catch (const HexChecksumError& e) {
        EXPECT_EQ(std::string(e.what()), "Checksum error in " + (dir / "bad.s19").string() +
                                             ", line 2: expected B7, found B8");
        EXPECT_EQ(e.Line(), 2u);
    }
}

// ---------------------------------------------------------------------------------------------
// Saving

TEST(SaveToFile, WritesCrLfLines) {
    TempDir dir;
    MemoryImage image(0x10);
    image.SetValue(0, 0x00);
    EXPECT_EQ(HexFile::SaveToFile(dir / "out.hex", image, HexFormat::IntelPlain), 0);
    EXPECT_EQ(ReadTextFile(dir / "out.hex"), ":0100000000FF\r\n:00000001FF\r\n");
}

TEST(SaveToFile, FailureReturnsOneAndKeepsTheEarlierFile) {
    TempDir dir;
    WriteTextFile(dir / "out.hex", "earlier");
    MemoryImage image(0x20000);
    image.SetValue(0x10000, 0x01);
    // Tektronix cannot hold the address: nothing is written.
    EXPECT_EQ(HexFile::SaveToFile(dir / "out.hex", image, HexFormat::Tektronix), 1);
    EXPECT_EQ(HexFile::SaveToFile(dir / "out.hex", image, HexFormat::Unknown), 1);
    EXPECT_EQ(ReadTextFile(dir / "out.hex"), "earlier");
    // The file cannot be created.
    EXPECT_EQ(HexFile::SaveToFile(dir / "no-folder" / "out.hex", image, HexFormat::IntelPlain), 1);
    std::filesystem::create_directory(dir / "folder");
    EXPECT_EQ(HexFile::SaveToFile(dir / "folder", image, HexFormat::IntelPlain), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 2);  // no temporary file left behind
}

TEST(HexFormatName, NamesEveryCode) {
    EXPECT_EQ(HexFormatName(HexFormat::IntelPlain), "Intel HEX, plain");
    EXPECT_EQ(HexFormatName(HexFormat::SRec24), "S-records, 24-bit");
    EXPECT_EQ(HexFormatName(HexFormat::ByteListing), "byte listing");
    EXPECT_EQ(HexFormatName(HexFormat::Unknown), "not recognised");
    EXPECT_EQ(HexFormatName(static_cast<HexFormat>(-1)), "not recognised");
    EXPECT_EQ(HexFormatName(static_cast<HexFormat>(11)), "not recognised");
}

// Runs `read` with standard input connected to a pipe holding `text`.
template <typename Read>
void WithStandardInput(const std::string& text, Read read) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends[1]);
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
    try {
        read();
    } catch (...) {
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
        std::clearerr(stdin);
        throw;
    }
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    std::clearerr(stdin);
}

// "-" reads standard input to its end: `cat prog.hex | velto hex info -`.
TEST(HexFile, DashReadsStandardInput) {
    const std::string text = ":0400000001020304F2\r\n:00000001FF\r\n";
    WithStandardInput(text, [&] { EXPECT_EQ(ReadFileText("-", 1 << 20), text); });
    MemoryImage image(16);
    WithStandardInput(text, [&] { EXPECT_EQ(LoadHexFile("-", image), HexFormat::IntelPlain); });
    EXPECT_EQ(image.GetValue(3), 0x04);
}

}  // namespace
}  // namespace velto
