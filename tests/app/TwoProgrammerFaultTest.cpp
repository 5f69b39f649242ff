// Two programmers share one settings folder. A write to the first fails at its first, middle or
// last page; then the second is read, written or erased, and the first is read. The second
// ends exactly as that command alone leaves it and hears of no interrupted write; the first
// keeps every slot the command did not touch, and its unfinished write is reported on it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SlotToolFixture.h"

namespace velto::cli {
namespace {

using testing::CliResult;
using testing::Contains;

enum class Operation { New, Replace, Delete, LoadUnit };
enum class Where { First, Middle, Last };
enum class Then { Read, Write, Erase };

struct Scenario {
    Operation operation;
    Where where;
    Then then;
};

std::string Name(const ::testing::TestParamInfo<Scenario>& info) {
    static const char* operations[] = {"New", "Replace", "Delete", "LoadUnit"};
    static const char* places[] = {"First", "Middle", "Last"};
    static const char* thens[] = {"ThenRead", "ThenWrite", "ThenErase"};
    return std::string(operations[static_cast<int>(info.param.operation)]) + "_" +
           places[static_cast<int>(info.param.where)] + "_" +
           thens[static_cast<int>(info.param.then)];
}

class TwoProgrammerFaults : public testing::SlotTool,
                            public ::testing::WithParamInterface<Scenario> {
  protected:
    std::vector<std::uint8_t> FlashOf(const char* serial) const {
        return sim::LoadSimState(dir_ / "sim" / serial).dataFlash;
    }
    std::vector<std::uint8_t> FirstFlash() const { return Flash(); }

    // Both programmers (type 3) hold One, Two and Three.
    void SetUpProgrammers() {
        InitSim(3);
        ASSERT_EQ(Run({"sim", "init", "--type", "3", "--serial", "P2A"}).status, kExitOk);
        for (const char* serial : {"ZRMA", "P2A"}) {
            for (const auto& [hex, device, description] :
                 {std::tuple{Blink18(), "PIC18F4550", "One"},
                  std::tuple{Blink16(), "PIC16F877A", "Two"},
                  std::tuple{Blink18(), "PIC18F4550", "Three"}}) {
                ASSERT_EQ(Run({"--programmer", serial, "new", hex, "--device", device,
                               "--description", description, "--yes"})
                              .status,
                          kExitOk);
            }
        }
        if (GetParam().operation == Operation::LoadUnit) {
            ASSERT_EQ(Run({"--programmer", "P2A", "copy-unit", Path("unit.prg"), "--yes"}).status,
                      kExitOk);
        }
    }

    Args Command() const {
        switch (GetParam().operation) {
            case Operation::New:
                return {"--programmer", "ZRMA",          "new",   Blink16(), "--device",
                        "PIC16F877A",   "--description", "Added", "--yes"};
            case Operation::Replace:
                return {"--programmer", "ZRMA",       "replace",       "2",     Blink18(),
                        "--device",     "PIC18F4550", "--description", "Again", "--yes"};
            case Operation::Delete:
                return {"--programmer", "ZRMA", "delete", "2", "--yes"};
            case Operation::LoadUnit:
                return {"--programmer", "ZRMA", "load-unit", Path("unit.prg"), "--yes"};
        }
        return {};
    }

    Args OtherCommand() const {
        switch (GetParam().then) {
            case Then::Read:
                return {"--programmer", "P2A", "list"};
            case Then::Write:
                return {"--programmer", "P2A",           "new",   Blink16(), "--device",
                        "PIC16F877A",   "--description", "Other", "--yes"};
            case Then::Erase:
                return {"--programmer", "P2A", "erase-unit", "--yes"};
        }
        return {};
    }
};

TEST_P(TwoProgrammerFaults, TheOtherProgrammerIsUntouchedAndTheFirstKeepsItsSlots) {
    const Scenario& s = GetParam();
    SetUpProgrammers();
    const sim::SimState start = Sim();
    const sim::SimState otherStart = sim::LoadSimState(dir_ / "sim" / "P2A");

    // What the other command alone does to P2A.
    ASSERT_EQ(Run(OtherCommand()).status, kExitOk);
    const auto otherAlone = FlashOf("P2A");
    sim::SaveSimState(dir_ / "sim" / "P2A", otherStart);

    // The pages the command writes, fault-free.
    ASSERT_EQ(Run(Command()).status, kExitOk);
    const auto clean = FirstFlash();
    const std::int32_t pageSize = Row(3).PageSize;
    std::vector<std::int32_t> changed;
    for (std::size_t p = 0; p * pageSize < clean.size(); ++p) {
        const auto at = static_cast<std::ptrdiff_t>(p) * pageSize;
        if (!std::equal(clean.begin() + at, clean.begin() + at + pageSize,
                        start.dataFlash.begin() + at)) {
            changed.push_back(static_cast<std::int32_t>(p));
        }
    }
    ASSERT_FALSE(changed.empty());
    sim::SaveSimState(dir_ / "sim", start);
    const std::size_t index = s.where == Where::First  ? 0
                              : s.where == Where::Last ? changed.size() - 1
                                                       : changed.size() / 2;
    ASSERT_EQ(Run({"--programmer", "ZRMA", "sim", "fault", "fail-write-page",
                   std::to_string(changed[index])})
                  .status,
              kExitOk);
    const CliResult faulty = Run(Command());
    ASSERT_EQ(Run({"--programmer", "ZRMA", "sim", "fault", "--clear"}).status, kExitOk);

    const CliResult other = Run(OtherCommand());
    EXPECT_EQ(other.status, kExitOk) << other.err;
    EXPECT_FALSE(Contains(other.err + other.out, "interrupted")) << other.err;
    EXPECT_TRUE(FlashOf("P2A") == otherAlone) << "P2A changed by ZRMA's journal\n" << other.err;

    const CliResult first = Run({"--programmer", "ZRMA", "list", "--tsv"});
    ASSERT_EQ(first.status, kExitOk) << first.err;
    if (Contains(faulty.err, "could not be repaired yet")) {
        EXPECT_TRUE(Contains(first.err + first.out, "interrupted")) << first.err;
    }
    // Slots 1 and 3 (and 2 for a New) are neither lost nor changed.
    const auto now = FirstFlash();
    const std::int32_t slotBytes = Row(3).SlotBlockSize;
    for (int slot : {0, 1, 2}) {
        if (s.operation == Operation::LoadUnit || (s.operation != Operation::New && slot == 1)) {
            continue;
        }
        const auto at = static_cast<std::ptrdiff_t>(slot) * slotBytes;
        EXPECT_TRUE(std::equal(now.begin() + at, now.begin() + at + slotBytes,
                               start.dataFlash.begin() + at))
            << "slot " << slot + 1 << " changed\n"
            << faulty.err;
        EXPECT_TRUE(Contains(first.out, slot == 0   ? "One"
                                        : slot == 1 ? "Two"
                                                    : "Three"))
            << first.out;
    }
}

std::vector<Scenario> AllScenarios() {
    std::vector<Scenario> all;
    for (Operation operation :
         {Operation::New, Operation::Replace, Operation::Delete, Operation::LoadUnit}) {
        for (Where where : {Where::First, Where::Middle, Where::Last}) {
            for (Then then : {Then::Read, Then::Write, Then::Erase}) {
                all.push_back({operation, where, then});
            }
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Writes, TwoProgrammerFaults, ::testing::ValuesIn(AllScenarios()), Name);

}  // namespace
}  // namespace velto::cli
