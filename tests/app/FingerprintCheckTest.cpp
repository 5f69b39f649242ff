/*
 * Tests slot fingerprints and the `check` command against a simulated programmer, driving the tool
 * through `Run` and reading its printed output. `Built` makes a slot file offline and takes its
 * fingerprint. The parameterised tests then put the same HEX file on the programmer and require
 * `list --fingerprints`, `details` and both forms of `slot show` to print that same fingerprint.
 * `CheckAfterReplace` writes slot 1, may overwrite it with `replace`, and runs `check` twice, as
 * text and as JSON, expecting the same exit status each time. Most tests call `InitSim` before
 * anything that reads the programmer.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SlotToolFixture.h"

namespace velto::cli {
namespace {

using testing::CliResult;
using testing::Contains;
using testing::HexRecord;
using testing::WriteTextFile;

class Fingerprints : public testing::SlotTool {
  public:
    using SlotTool::Blink18;
    // The fingerprint on the line that starts with `label` ("Fingerprint: ").
    static std::string FingerprintAfter(const std::string& text, const std::string& label) {
        // Returns the empty string when no match is found, so a missing fingerprint fails the
        // comparison instead of throwing. The label is regex text: in "Fingerprint: +" the `+`
        // repeats the space, so one or more spaces may follow the colon.
        std::smatch match;
        const std::regex pattern(label + "([0-9A-F]{8})");
        return std::regex_search(text, match, pattern) ? match[1].str() : "";
    }
    // The fingerprint column of `list --fingerprints`, one per slot.
    std::vector<std::string> ListedFingerprints() {
        // The listing must succeed, but the function still returns what it found, so later size
        // checks report a failed listing.
        const CliResult listed = Run({"list", "--fingerprints"});
        EXPECT_EQ(listed.status, kExitOk) << listed.err;
        std::vector<std::string> found;
        // Eight upper-case hex digits after a space and before two spaces or the line end. Header
        // and usage lines have no such column and are skipped. Only the first match on a line is
        // taken.
        const std::regex pattern(" ([0-9A-F]{8})(  |$)");
        std::istringstream lines(listed.out);
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (std::regex_search(line, match, pattern)) {
                found.push_back(match[1].str());
            }
        }
        return found;
    }

  protected:
    // Builds `s.hex` in the test folder with `slot build`, always described "Signed", with `extra`
    // appended after the fixed arguments. It expects exit 0 and returns the fingerprint printed on
    // the "Fingerprint: " line.
    std::string Built(int type, const std::string& hex, const std::string& device,
                      const cli::Args& extra) {
        cli::Args args{"slot",          "build",  hex,      "--device",           device,
                       "--description", "Signed", "--type", std::to_string(type), "-o",
                       Path("s.hex")};
        args.insert(args.end(), extra.begin(), extra.end());
        const CliResult built = Run(args);
        EXPECT_EQ(built.status, kExitOk) << built.err;
        return FingerprintAfter(built.out, "Fingerprint: ");
    }

  public:
    // Blink18 with one line replaced.
    std::string Altered(const std::string& name, const std::string& line,
                        const std::string& replacement) {
        std::string text = testing::ReadTextFile(Blink18());
        // The line must occur in Blink18. The replacement's last character is dropped. In the
        // AnotherFile case the replacement ":020000040000FA\n" therefore becomes exactly the line
        // it replaces, and only the written file's name differs.
        text.replace(text.find(line), line.size(), replacement.substr(0, replacement.size() - 1));
        const std::string path = Path(name);
        WriteTextFile(path, text);
        return path;
    }
};

// A slot built offline has the fingerprint that the programmer's copy of it shows, on every
// programmer type and in whatever slot it lands: the bytes that say where it sits (next page,
// slot number) and the programmer's count do not count.
struct TypeCase {
    // Programmer type passed to `InitSim`, `slot build --type` and `slot show --type`.
    int type;
    const char* hex;
    const char* device;
    // Extra build and `new` options. The test appends "--yes" to a copy, so the parameter itself
    // is left unchanged.
    cli::Args options;
};

class FingerprintOnEveryType : public Fingerprints,
                               public ::testing::WithParamInterface<TypeCase> {};

TEST_P(FingerprintOnEveryType, BuildEqualsWhatTheProgrammerHoldsAfterNew) {
    const TypeCase& c = GetParam();
    const std::string hex = testing::SlotTool::Fixture(c.hex);
    InitSim(c.type);
    cli::Args extra = c.options;
    extra.push_back("--yes");
    const std::string built = Built(c.type, hex, c.device, extra);
    // A fingerprint is eight hex digits. Checking the size stops an empty string from matching an
    // empty lookup later on.
    ASSERT_EQ(built.size(), 8u);

    // On the slot-list programmers a second copy lands behind another slot, as slot 002.
    const bool severalSlots = c.type >= 2;
    // Types 2 and 3 hold a slot list. Writing Blink16 first moves the tested copy to slot 2, which
    // checks that the slot position is left out of the fingerprint.
    if (severalSlots) {
        New(Blink16(), "PIC16F877A", "Other", {"--yes"});
    }
    New(hex, c.device, "Signed", extra);
    const std::vector<std::string> listed = ListedFingerprints();
    ASSERT_EQ(listed.size(), severalSlots ? 2u : 1u);
    // Only the last row is compared, because that is the slot written from `hex`.
    EXPECT_EQ(listed.back(), built);

    const std::string slot = severalSlots ? "2" : "1";
    EXPECT_EQ(FingerprintAfter(Run({"details", slot}).out, "Fingerprint: "), built);
    // `slot show` prints the label followed by padding, hence the "Fingerprint: +" pattern.
    EXPECT_EQ(FingerprintAfter(Run({"slot", "show", "--slot", slot}).out, "Fingerprint: +"), built);
    // Reads the offline file `s.hex` that `Built` wrote, with no programmer slot involved.
    EXPECT_EQ(
        FingerprintAfter(Run({"slot", "show", Path("s.hex"), "--type", std::to_string(c.type)}).out,
                         "Fingerprint: +"),
        built);
}

INSTANTIATE_TEST_SUITE_P(
    Types, FingerprintOnEveryType,
    ::testing::Values(TypeCase{0, "pic18f4550_blink.hex", "PIC18F4550", {"--limit", "5"}},
                      TypeCase{1, "pic16f877a_blink.hex", "PIC16F877A", {"--ops", "code"}},
                      TypeCase{2, "pic18f4550_blink.hex", "PIC18F4550", {"--limit", "9"}},
                      TypeCase{3, "pic16f877a_blink.hex", "PIC16F877A", {}},
                      TypeCase{3, "pic18f4550_blink.hex", "PIC18F4550", {"--preserve-data"}}),
    [](const auto& testInfo) {
        // Test names must be unique. `substr(5)` drops the first five characters, so "PIC18F4550"
        // gives "F4550" and "PIC16F877A" gives "F877A". The results are Type0_F4550, Type1_F877A,
        // Type2_F4550, Type3_F877A and Type3_F4550.
        return "Type" + std::to_string(testInfo.param.type) + "_" +
               std::string(testInfo.param.device).substr(5);
    });

// Plain `list` prints no fingerprint column. After deleting slot 1, the summary still counts it as
// a used slot, reported as "(1 Empty)" beside 2 of 31 slots.
TEST_F(Fingerprints, ListWithoutTheFlagReadsNoSlotPagesAndEndsWithTheUsage) {
    InitSim(3);
    New(Blink18(), "PIC18F4550", "One", {"--yes"});
    New(Blink16(), "PIC16F877A", "Two", {"--yes"});
    ASSERT_EQ(Run({"delete", "1", "--yes"}).status, kExitOk);
    const CliResult listed = Run({"list"});
    ASSERT_EQ(listed.status, kExitOk) << listed.err;
    EXPECT_FALSE(Contains(listed.out, "Fingerprint"));
    EXPECT_TRUE(Contains(listed.out,
                         "\nUsed: 2 of 31 slots (1 Empty), 516 of 8192 pages (7676 "
                         "pages free)\n"))
        << listed.out;
}

// `check` passes right after New, and names the first difference after the slot was replaced.
struct CheckCase {
    // Test name suffix, taken as it is by the name generator.
    const char* name;
    // Replaces slot 1 (written from Blink18 for PIC18F4550) before the check; may be empty.
    std::function<cli::Args(Fingerprints&)> replace;
    // Builds the `check` arguments. It is called twice, the second time with "--json" appended.
    std::function<cli::Args(Fingerprints&)> check;
    // Expected exit status for both the text and the JSON run.
    int status;
    // Expected `difference.kind` in the JSON. It is ignored when the status is kExitOk.
    const char* kind;
    // A substring the text output must contain. An empty string is contained in any output.
    const char* text;
};

class CheckAfterReplace : public Fingerprints, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckAfterReplace, NamesTheFirstDifference) {
    const CheckCase& c = GetParam();
    InitSim(3);
    New(Blink18(), "PIC18F4550", "Blink", {"--yes"});
    // A null `replace` leaves slot 1 exactly as `New` wrote it.
    if (c.replace) {
        const CliResult replaced = Run(c.replace(*this));
        ASSERT_EQ(replaced.status, kExitOk) << replaced.err;
    }
    const CliResult checked = Run(c.check(*this));
    EXPECT_EQ(checked.status, c.status) << checked.out << checked.err;
    EXPECT_TRUE(Contains(checked.out, c.text)) << checked.out << checked.err;

    // The JSON run must agree with the text run. "matches" is true exactly when the status is
    // kExitOk. "difference" is null on a match, where the slot and file fingerprints must also be
    // equal; otherwise it carries the expected kind.
    cli::Args json = c.check(*this);
    json.push_back("--json");
    const CliResult document = Run(json);
    ASSERT_EQ(document.status, c.status) << document.err;
    const auto parsed = nlohmann::json::parse(document.out);
    EXPECT_EQ(parsed.at("matches").get<bool>(), c.status == kExitOk);
    EXPECT_EQ(parsed.at("slot").get<int>(), 1);
    if (c.status == kExitOk) {
        EXPECT_TRUE(parsed.at("difference").is_null());
        EXPECT_EQ(parsed.at("fingerprint"), parsed.at("fileFingerprint"));
    } else {
        EXPECT_EQ(parsed.at("difference").at("kind").get<std::string>(), c.kind);
    }
}

cli::Args CheckBlink(Fingerprints& t) {
    // Checks slot 1 against the file it was written from, giving neither device nor description.
    return {"check", "1", t.Blink18()};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckAfterReplace,
    ::testing::Values(
        CheckCase{"RightAfterNew", nullptr, CheckBlink, kExitOk, "",
                  "Slot 001 holds exactly pic18f4550_blink.hex for PIC18F4550 (fingerprint "},
        CheckCase{"CodeChanged",
                  [](Fingerprints& tool) {
                      // The replacement record at 0x0100 differs only in its fourth byte, 0xEE.
                      // The first difference is therefore reported at 0x0100 + 3 = 0x0103.
                      return cli::Args{"replace",
                                       "1",
                                       tool.Altered("pic18f4550_blink.hex", ":04010000DEADBEEFC3",
                                                    HexRecord(0x0100, {0xDE, 0xAD, 0xBE, 0xEE})),
                                       "--device",
                                       "PIC18F4550",
                                       "--description",
                                       "Blink",
                                       "--yes"};
                  },
                  CheckBlink, kExitFailure, "code",
                  "code at address 0x0103 differs: the slot holds 0xEE, the file gives 0xEF"},
        CheckCase{"EepromChanged",
                  [](Fingerprints& tool) {
                      // The replacement record at 0x0000 differs only in its fourth byte, 0x03, so
                      // the EEPROM difference is reported at 0x0003.
                      return cli::Args{"replace",
                                       "1",
                                       tool.Altered("pic18f4550_blink.hex", ":040000005AA50102FA",
                                                    HexRecord(0x0000, {0x5A, 0xA5, 0x01, 0x03})),
                                       "--device",
                                       "PIC18F4550",
                                       "--description",
                                       "Blink",
                                       "--yes"};
                  },
                  CheckBlink, kExitFailure, "eeprom", "EEPROM at address 0x0003 differs"},
        CheckCase{"AnotherFile",
                  [](Fingerprints& tool) {
                      // The content equals Blink18's, as `Altered` makes the replacement line
                      // identical. Only the source file name "other.hex" differs, so the kind is
                      // "fileName".
                      return cli::Args{
                          "replace",
                          "1",
                          tool.Altered("other.hex", ":020000040000FA", ":020000040000FA\n"),
                          "--device",
                          "PIC18F4550",
                          "--description",
                          "Blink",
                          "--yes"};
                  },
                  CheckBlink, kExitFailure, "fileName",
                  "another file: the slot was built from other.hex"},
        CheckCase{"AnotherDescription",
                  [](Fingerprints& tool) {
                      // The same file rewritten with description "Blink v2", while the check
                      // passes "Blink".
                      return cli::Args{"replace",  "1",          tool.Blink18(),
                                       "--device", "PIC18F4550", "--description",
                                       "Blink v2", "--yes"};
                  },
                  [](Fingerprints& tool) {
                      return cli::Args{"check", "1", tool.Blink18(), "--description", "Blink"};
                  },
                  kExitFailure, "description",
                  "the description differs: the slot holds \"Blink v2\", the check \"Blink\""},
        CheckCase{
            "AnotherDevice",
            [](Fingerprints& tool) {
                // The slot is rewritten for PIC18F4520. The check asks for PIC18F4550, so the
                // device is named as the difference.
                return cli::Args{"replace",       "1",     tool.Blink18(), "--device", "PIC18F4520",
                                 "--description", "Blink", "--yes"};
            },
            [](Fingerprints& tool) {
                return cli::Args{"check", "1", tool.Blink18(), "--device", "PIC18F4550"};
            },
            kExitFailure, "device", "another device: the slot is for PIC18F4520, not PIC18F4550"},
        // The slot's own options are what the rebuild uses.
        CheckCase{"OptionsComeFromTheSlot",
                  [](Fingerprints& tool) {
                      // The slot gets "--limit 12" but `CheckBlink` gives no options. The match
                      // shows that `check` rebuilds with the options stored in the slot.
                      return cli::Args{
                          "replace",       "1",     tool.Blink18(), "--device", "PIC18F4550",
                          "--description", "Blink", "--yes",        "--limit",  "12"};
                  },
                  CheckBlink, kExitOk, "", "holds exactly"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A check that cannot be made exits with 2, apart from a slot that differs (1).
TEST_F(Fingerprints, CheckThatCannotBeMadeExitsWith2) {
    // Sets up slot 1 in use, slot 2 deleted, and no slot 3.
    InitSim(3);
    New(Blink18(), "PIC18F4550", "Blink", {"--yes"});
    New(Blink16(), "PIC16F877A", "Other", {"--yes"});
    ASSERT_EQ(Run({"delete", "2", "--yes"}).status, kExitOk);
    const struct {
        cli::Args args;
        const char* message;
    } cases[] = {
        {{"check", "3", Blink18()}, "the programmer has no slot 3"},
        {{"check", "2", Blink18()}, "slot 2 is empty"},
        {{"check", "1", Path("missing.hex")}, "Cannot open"},
        {{"check", "1"}, "HEXFILE"},
    };
    // Each case must exit 2, print nothing on stdout, and name its reason on stderr. The last
    // case, which has no file argument, is expected to mention HEXFILE.
    for (const auto& c : cases) {
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace velto::cli
