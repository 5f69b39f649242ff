#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "CliTestSupport.h"
#include "app/cli/CliCommand.h"
#include "support/TempDir.h"

namespace velto::cli {
namespace {

using testing::ReadTextFile;
using testing::TempDir;
using testing::WriteTextFile;

const std::string kSample = std::string(VELTO_TEST_DATA) + "/hex/sample.hex";
// Big enough for the sample; the default 16 MiB image only slows the tests down.
const std::string kSmall = "0x20000";

using Result = testing::CliResult;

class HexCommands : public ::testing::Test {
  protected:
    Result Run(Args args) {
        args.insert(args.begin(), "hex");
        return testing::RunCli(dir_ / "velto", args);
    }

    std::string P(const std::string& name) const { return (dir_ / name).string(); }

    TempDir dir_;
};

constexpr const char* kSampleInfo =
    "Format:    3 (Intel HEX, linear)\n"
    "Last used: 0x0001000F\n"
    "Non-blank: 21 bytes\n"
    "CRC-32:    0xD99ED209 (0x00000000..0x0001000F)\n";

TEST_F(HexCommands, InfoReportsFormatLastAddressBytesAndCrc) {
    const Result r = Run({"info", kSample});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, "File:      " + kSample + "\n" + kSampleInfo);
    EXPECT_EQ(r.err, "");
}

TEST_F(HexCommands, InfoOfABlankImage) {
    WriteTextFile(dir_ / "end.hex", ":00000001FF\n");
    const Result r = Run({"info", P("end.hex"), "--size=0x10"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.out.find("Format:    1 (Intel HEX, plain)\nLast used: none\n"
                         "Non-blank: 0 bytes\nCRC-32:    0x00000000"),
              std::string::npos)
        << r.out;
}

TEST_F(HexCommands, CrcStopsAtTheEndOfAnImageSmallerThanTheLastLine) {
    // Last used address 0x0F lies beyond an image of 9 bytes: the CRC covers 0..8.
    WriteTextFile(dir_ / "b.txt", "0008:00\n");
    const Result r = Run({"info", P("b.txt"), "--size", "9"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.out.find("Last used: 0x0000000F\n"), std::string::npos) << r.out;
    // zlib.crc32(b"\xff" * 8 + b"\x00")
    EXPECT_NE(r.out.find("CRC-32:    0xC622F71D (0x00000000..0x00000008)"), std::string::npos)
        << r.out;
}

TEST_F(HexCommands, ConvertedFilesDescribeTheSameImage) {
    for (const std::string to : {"intel", "srec", "exttek", "words"}) {
        const Result c = Run({"convert", kSample, P("out." + to), "--to", to, "--size", kSmall});
        ASSERT_EQ(c.status, kExitOk) << to << ": " << c.err;
        EXPECT_NE(c.out.find("to " + P("out." + to)), std::string::npos) << c.out;
        const Result i = Run({"info", P("out." + to), "--size", kSmall});
        ASSERT_EQ(i.status, kExitOk) << to << ": " << i.err;
        EXPECT_NE(i.out.find("CRC-32:    0xD99ED209"), std::string::npos) << to << i.out;
        EXPECT_NE(i.out.find("Non-blank: 21 bytes"), std::string::npos) << to << i.out;
    }
    EXPECT_EQ(ReadTextFile(dir_ / "out.intel").substr(0, 17), ":020000040000FA\r\n");
    EXPECT_EQ(Run({"convert", kSample, P("default.hex"), "--size=131072"}).status, kExitOk);
    EXPECT_EQ(ReadTextFile(dir_ / "default.hex"), ReadTextFile(dir_ / "out.intel"));
}

struct FailureCase {
    const char* name;
    std::string content;  // written to the input file; "-" = no file at all
    Args extra;
    const char* reason;
};

std::string Binary() {
    std::string bytes(300, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    return bytes;
}

class HexFailures : public HexCommands, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HexFailures, ExitOneWithOneLineNamingTheFile) {
    const FailureCase& c = GetParam();
    const std::string in = P("input.hex");
    if (c.content != "-") {
        WriteTextFile(in, c.content);
    }
    for (const std::string command : {"info", "convert"}) {
        Args args{command, in};
        if (command == "convert") {
            args.push_back(P("out.hex"));
        }
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Result r = Run(args);
        EXPECT_EQ(r.status, kExitFailure) << command;
        EXPECT_EQ(r.out, "") << command;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("velto hex " + command + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(in), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "out.hex"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, HexFailures,
    ::testing::Values(FailureCase{"Missing", "-", {}, "No such file"},
                      FailureCase{"Empty", "", {}, "empty"},
                      FailureCase{"Binary", Binary(), {}, "Not a recognised hex format"},
                      FailureCase{"BeyondSize",
                                  ":01001000559A\n:00000001FF\n",
                                  {"--size", "16"},
                                  "does not fit the image of 16 bytes"},
                      FailureCase{"DamagedChecksum",
                                  ":0100000055AA\n:0400000080EF00F09E\n:00000001FF\n",
                                  {},
                                  ", line 2: expected 9D, found 9E"},
                      FailureCase{"SRecordCountMismatch",
                                  "S10500101122B7\nS5030002FA\nS9030000FC\n",
                                  {},
                                  ", line 2: the S5 record counts 2 data records, 1 were read"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(HexCommands, DamagedRecordIsOneLineNamingFileLineAndBothChecksums) {
    WriteTextFile(dir_ / "bad.hex", ":0400000080EF00F09E\n");
    const Result r = Run({"info", P("bad.hex"), "--size", "16"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_EQ(r.err, "velto hex info: Checksum error in " + P("bad.hex") +
                         ", line 1: expected 9D, found 9E\n");
}

// A hex file of the image can hold 20 characters a byte and a little more; a larger file (or
// one that never ends) is refused once that much is read.
TEST_F(HexCommands, FileWithAHundredMegabyteLineIsRefusedAsTooLarge) {
    {
        std::ofstream out(dir_ / "long.hex", std::ios::binary);
        const std::string chunk(1 << 20, 'A');
        out << ':';
        for (int i = 0; i < 100; ++i) {
            out << chunk;
        }
        out << "\r\n:00000001FF\r\n";
    }
    const Result r = Run({"info", P("long.hex"), "--size", kSmall});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_EQ(r.err, "velto hex info: " + P("long.hex") +
                         " is larger than 2686976 bytes, the most a hex file of this memory "
                         "can hold\n");
}

TEST_F(HexCommands, AnEndlessInputIsRefusedAtItsLimit) {
    const Result r = Run({"info", "/dev/zero", "--size", "16"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_EQ(r.err,
              "velto hex info: /dev/zero is larger than 65856 bytes, the most a hex file of "
              "this memory can hold\n");
}

TEST_F(HexCommands, ConvertFailureKeepsAnEarlierOutput) {
    WriteTextFile(dir_ / "out.tek", "earlier");
    const Result r = Run({"convert", kSample, P("out.tek"), "--to", "tek", "--size", kSmall});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("cannot be written as Tektronix"), std::string::npos) << r.err;
    EXPECT_EQ(ReadTextFile(dir_ / "out.tek"), "earlier");
    const Result w = Run({"convert", kSample, P("no-folder/out.hex"), "--size", kSmall});
    EXPECT_EQ(w.status, kExitFailure);
    EXPECT_NE(w.err.find("no-folder/out.hex"), std::string::npos) << w.err;
}

class HexUsage : public HexCommands, public ::testing::WithParamInterface<Args> {};

TEST_P(HexUsage, ExitTwo) {
    const Result r = Run(GetParam());
    EXPECT_EQ(r.status, kExitUsage) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Args, HexUsage,
    ::testing::Values(Args{}, Args{"dump"}, Args{"info"}, Args{"info", "a", "b"},
                      Args{"info", "a", "--bogus"}, Args{"info", "a", "-x"},
                      Args{"info", "a", "--to", "srec"}, Args{"info", "a", "--size"},
                      Args{"info", "a", "--size", "12x"}, Args{"info", "a", "--size", "0"},
                      Args{"info", "a", "--size", "-5"}, Args{"info", "a", "--size", "0x"},
                      Args{"info", "a", "--size", "99999999999999999999"},
                      Args{"info", "a", "--size", "0x10000001"}, Args{"convert", "a"},
                      Args{"convert", "a", "b", "--to", "elf"}, Args{"convert", "a", "b", "--to"}),
    // The words, joined by '_' with what is not a letter or digit left out ("-5" gives "Minus5").
    [](const ::testing::TestParamInfo<Args>& param) {
        std::string name = param.param.empty() ? "NoWords" : "";
        for (const std::string& word : param.param) {
            if (!name.empty()) {
                name += '_';
            }
            if (word.size() > 1 && word[0] == '-' && word[1] != '-') {
                name += "Minus";
            }
            for (const char c : word) {
                if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
                    name += c;
                }
            }
        }
        return name;
    });

TEST_F(HexCommands, HelpDescribesEveryCommandAndOption) {
    const Result group = Run({"--help"});
    EXPECT_EQ(group.status, kExitOk);
    for (const char* word : {"info FILE", "convert IN OUT", "--size", "--to", "srec", "exttek",
                             "tek", "words", "bytes", "Exit status"}) {
        EXPECT_NE(group.out.find(word), std::string::npos) << word;
    }
    const Result info = Run({"info", "--help"});
    EXPECT_EQ(info.status, kExitOk);
    EXPECT_NE(info.out.find("--size"), std::string::npos);
    EXPECT_NE(info.out.find("CRC-32"), std::string::npos);
    const Result convert = Run({"convert", "-h"});
    EXPECT_EQ(convert.status, kExitOk);
    EXPECT_NE(convert.out.find("--to FORMAT"), std::string::npos);
}

}  // namespace
}  // namespace velto::cli
