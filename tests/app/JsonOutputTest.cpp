/*
 * Checks that `--json` turns each command's output into a single JSON document on stdout and that
 * named fields hold the expected values. Each parameter case gives a command, its expected status
 * and a list of JSON pointers with values. The shared setup builds the same type-3 programmer with
 * two slots, a slot file and a unit file copied from the programmer. The last test checks that a
 * fingerprint in the JSON document matches the one printed as text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "SlotToolFixture.h"

namespace velto::cli {
namespace {

using Json = nlohmann::json;
using testing::CliResult;

// One field a document must hold: where (a JSON pointer) and its value.
struct Field {
    // A JSON pointer such as "/slots/0/number".
    const char* pointer;
    // The exact expected value; JSON null stands for a null field, and the string "#fingerprint"
    // accepts any 8-character string.
    Json value;
};

struct DocumentCase {
    const char* name;
    cli::Args args;  // "@slot" stands for the slot file, "@unit" for the unit file
    // The expected exit status; a failing command must still print a document, as in FindNothing.
    int status;
    std::vector<Field> fields;
};

class JsonDocuments : public testing::SlotTool,
                      public ::testing::WithParamInterface<DocumentCase> {};

// A type-3 programmer with two slots: 001 Blink 4550 (limit 7) and 002 Blink 877A, a slot file
// built from the first and a unit file copied from the programmer.
TEST_P(JsonDocuments, AreOneDocumentWithNamedFields) {
    const DocumentCase& c = GetParam();
    // Type 3 has 1024-byte pages and 258-page slots, so slot 1 starts at page 0 and slot 2 at page
    // 258.
    InitSim(3);
    New(Blink18(), "PIC18F4550", "Blink 4550", {"--limit", "7", "--yes"});
    New(Blink16(), "PIC16F877A", "Blink 877A", {"--ops", "code", "--yes"});
    ASSERT_EQ(Run({"slot", "build", Blink18(), "--device", "PIC18F4550", "--description",
                   "Blink 4550", "--limit", "7", "--yes", "-o", Path("blink.slot.hex")})
                  .status,
              kExitOk);
    ASSERT_EQ(Run({"copy-unit", Path("unit.prg"), "--yes"}).status, kExitOk);

    // Works on a copy so the shared parameter is left unchanged; the placeholders are replaced in
    // place through the reference.
    cli::Args args = c.args;
    for (std::string& arg : args) {
        if (arg == "@slot") {
            arg = Path("blink.slot.hex");
        } else if (arg == "@unit") {
            arg = Path("unit.prg");
        }
    }
    // Added after the placeholders are resolved, so every case runs with `--json` last.
    args.push_back("--json");
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    Json document;
    // Parsing throws if stdout holds anything besides the one document, such as text lines.
    ASSERT_NO_THROW(document = Json::parse(r.out)) << "only the document goes to stdout:\n"
                                                   << r.out;
    for (const Field& field : c.fields) {
        const Json::json_pointer pointer(field.pointer);
        // Stops the case before `at` would throw on a missing pointer.
        ASSERT_TRUE(document.contains(pointer)) << field.pointer << "\n" << document.dump(2);
        if (field.value.is_string() && field.value.get<std::string>() == "#fingerprint") {
            const Json& value = document.at(pointer);
            ASSERT_TRUE(value.is_string()) << field.pointer;
            EXPECT_EQ(value.get<std::string>().size(), 8u) << field.pointer;
        } else {
            // Compares whole values, so an object such as the count must match in every member.
            EXPECT_EQ(document.at(pointer), field.value) << field.pointer;
        }
    }
}

// Each test takes its name from `name`, so names must be unique identifiers. The List numbers
// follow from type 3: 8192 pages in all, two slots of 258 use 516, and 8192 − 516 = 7676 are free.
// Identify's block size is 258 × 1024 = 264192 bytes.
INSTANTIATE_TEST_SUITE_P(
    Commands, JsonDocuments,
    ::testing::Values(
        DocumentCase{"List",
                     {"list"},
                     kExitOk,
                     {{"/programmerType", 3},
                      {"/slots/0/number", 1},
                      {"/slots/0/description", "Blink 4550"},
                      {"/slots/0/empty", false},
                      {"/slots/0/device", "PIC18F4550"},
                      {"/slots/0/startPage", 0},
                      {"/slots/0/pages", 258},
                      {"/slots/0/count", Json{{"programmed", 0}, {"limit", 7}}},
                      {"/slots/0/fingerprint", nullptr},
                      {"/slots/1/filename", "pic16f877a_blink.hex"},
                      {"/slots/1/startPage", 258},
                      {"/slots/1/count", nullptr},
                      {"/usage/slotsUsed", 2},
                      {"/usage/maxSlots", 31},
                      {"/usage/pagesUsed", 516},
                      {"/usage/pagesFree", 7676},
                      {"/usage/pagesTotal", 8192}}},
        DocumentCase{
            "ListWithFingerprints",
            {"list", "--fingerprints"},
            kExitOk,
            {{"/slots/0/fingerprint", "#fingerprint"}, {"/slots/1/fingerprint", "#fingerprint"}}},
        DocumentCase{"Identify",
                     {"identify"},
                     kExitOk,
                     {{"/type", 3},
                      {"/typeName", "Portable Programmer - RM-L4 (With LCD)"},
                      {"/dataFlashSizeBytes", 8388608},
                      {"/pageSizeBytes", 1024},
                      {"/pages", 8192},
                      {"/maxSlots", 31},
                      {"/slotBlockSizeBytes", 264192},
                      {"/slotPages", 258},
                      {"/firmwareVersionExpected", 0x82},
                      {"/firmwareVersionReported", 0x82}}},
        DocumentCase{"Details",
                     {"details", "1"},
                     kExitOk,
                     {{"/number", 1},
                      {"/description", "Blink 4550"},
                      {"/fingerprint", "#fingerprint"},
                      {"/settings/family", "PIC18F"},
                      {"/settings/device", "PIC18F4550"},
                      {"/settings/countLimit", 7},
                      {"/settings/currentCount", 0},
                      {"/settings/operation", nullptr},
                      {"/settings/mode", "high-voltage"},
                      {"/profile", nullptr}}},
        DocumentCase{"DetailsOfAPic16Slot",
                     {"details", "2"},
                     kExitOk,
                     {{"/settings/family", "PIC16F-PIC12F"},
                      {"/settings/operation", "code"},
                      {"/settings/countLimit", nullptr}}},
        DocumentCase{"SlotShowOfTheProgrammer",
                     {"slot", "show", "--slot", "2"},
                     kExitOk,
                     {{"/programmerType", 3},
                      {"/pages", 258},
                      {"/fingerprint", "#fingerprint"},
                      {"/header/Device name", "PIC16F877A"}}},
        DocumentCase{
            "SlotShowOfASlotFile",
            {"slot", "show", "@slot"},
            kExitOk,
            {{"/fingerprint", "#fingerprint"}, {"/header/File name", "pic18f4550_blink.hex"}}},
        DocumentCase{"SlotShowOfAUnitFile",
                     {"slot", "show", "@unit", "--slot", "2"},
                     kExitOk,
                     {{"/header/Device name", "PIC16F877A"}}},
        DocumentCase{"Find",
                     {"find", "877a"},
                     kExitOk,
                     {{"/text", "877a"},
                      {"/matches/0/number", 2},
                      {"/matches/0/description", "Blink 877A"}}},
        DocumentCase{
            "FindNothing", {"find", "nothing"}, kExitFailure, {{"/matches", Json::array()}}},
        DocumentCase{"VerifyUnit",
                     {"verify-unit", "@unit"},
                     kExitOk,
                     {{"/matches", true}, {"/firstDifferentPage", nullptr}, {"/slot", nullptr}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The documents' fingerprints are those of the text output, so either can be compared.
class JsonText : public testing::SlotTool {};

// Uses a type-2 programmer, unlike the documents above, and compares the text line `Fingerprint:
// X` with the JSON field.
TEST_F(JsonText, FingerprintsAreTheTextOnes) {
    InitSim(2);
    New(Blink18(), "PIC18F4550", "Blink", {"--yes"});
    const CliResult text = Run({"details", "1"});
    const CliResult json = Run({"list", "--fingerprints", "--json"});
    ASSERT_EQ(json.status, kExitOk) << json.err;
    // `at` with a pointer throws if the field is absent, and `get` throws if it is not a string.
    const std::string fingerprint =
        Json::parse(json.out).at("/slots/0/fingerprint"_json_pointer).get<std::string>();
    EXPECT_NE(text.out.find("Fingerprint: " + fingerprint + "\n"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace velto::cli
