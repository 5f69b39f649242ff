// Every command that writes slot pages, on the three kinds of programmer, with a page that
// fails, a page stored wrongly and a pulled cable at the first, middle and last page the
// command writes. Whatever happens, the command may only report success when the programmer
// holds exactly what a fault-free run leaves, and once the fault is gone and the programmer is
// read again, every listed slot is as before, as built, or Empty: never half of each.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "SlotToolFixture.h"

namespace velto::cli {
namespace {

using testing::CliResult;
using testing::Contains;

enum class Operation { New, Replace, Delete, LoadUnit };
enum class Fault { FailWrite, StoreWrong, Unplug };
enum class Where { First, Middle, Last };

struct Scenario {
    Operation operation;
    int type;
    Fault fault;
    Where where;
};

std::string Name(const ::testing::TestParamInfo<Scenario>& info) {
    static const char* operations[] = {"New", "Replace", "Delete", "LoadUnit"};
    static const char* faults[] = {"FailWrite", "StoreWrong", "Unplug"};
    static const char* places[] = {"First", "Middle", "Last"};
    const Scenario& s = info.param;
    return std::string(operations[static_cast<int>(s.operation)]) + "_Type" +
           std::to_string(s.type) + "_" + faults[static_cast<int>(s.fault)] + "_" +
           places[static_cast<int>(s.where)];
}

class WriteFaultSweep : public testing::SlotTool, public ::testing::WithParamInterface<Scenario> {
  protected:
    int Type() const { return GetParam().type; }
    std::int32_t PageSize() const { return Row(Type()).PageSize; }
    std::size_t SlotBytes() const { return static_cast<std::size_t>(Row(Type()).SlotBlockSize); }

    // Three slots (one on a single-program programmer), and for Load Unit a unit file of two
    // other slots copied from another programmer of the type.
    void SetUpProgrammer() {
        if (GetParam().operation == Operation::LoadUnit) {
            InitSim(Type());
            New(Blink16(), "PIC16F877A", "Unit one", {"--yes"});
            if (Type() != 0) {
                New(Blink18(), "PIC18F4550", "Unit two", {"--yes"});
            }
            const CliResult copied = Run({"copy-unit", Path("unit.prg"), "--yes"});
            ASSERT_EQ(copied.status, kExitOk) << copied.err;
        }
        InitSim(Type());
        New(Blink18(), "PIC18F4550", "One", {"--yes"});
        if (Type() != 0) {
            New(Blink16(), "PIC16F877A", "Two", {"--yes"});
            New(Blink18(), "PIC18F4550", "Three", {"--yes"});
        }
    }

    Args Command() const {
        const std::string slot = Type() == 0 ? "1" : "2";
        switch (GetParam().operation) {
            case Operation::New:
                return {"new",           Blink16(), "--device", "PIC16F877A",
                        "--description", "Added",   "--yes"};
            case Operation::Replace:
                // Another program than the slot holds, so that every page changes.
                if (Type() == 0) {
                    return {"replace",       slot,    Blink16(), "--device", "PIC16F877A",
                            "--description", "Again", "--yes"};
                }
                return {"replace",       slot,    Blink18(), "--device", "PIC18F4550",
                        "--description", "Again", "--yes"};
            case Operation::Delete:
                return {"delete", slot, "--yes"};
            case Operation::LoadUnit:
                return {"load-unit", Path("unit.prg"), "--yes"};
        }
        return {};
    }

    // Every listed slot: its first page and its whole slot block as the DataFlash holds it.
    std::map<std::int32_t, std::vector<std::uint8_t>> ListedSlots() {
        std::map<std::int32_t, std::vector<std::uint8_t>> slots;
        const std::vector<std::uint8_t> flash = Flash();
        const auto rows = Rows();
        const std::int32_t pagesPerSlot = Row(Type()).SlotBlockSize / PageSize();
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const std::int32_t start = static_cast<std::int32_t>(r - 1) * pagesPerSlot;
            if (rows[r][0].rfind("Empty", 0) == 0) {
                slots[start] = {};  // an Empty slot is never burnt
                continue;
            }
            const auto at = flash.begin() + static_cast<std::ptrdiff_t>(start) * PageSize();
            slots[start] = {at, at + static_cast<std::ptrdiff_t>(SlotBytes())};
        }
        return slots;
    }

    std::uint64_t BytesWrittenBy(const Args& args) {
        const std::string trace = Path("trace.txt");
        std::filesystem::remove(trace);
        ::setenv("VELTO_TRACE", trace.c_str(), 1);
        const CliResult r = Run(args);
        ::unsetenv("VELTO_TRACE");
        EXPECT_EQ(r.status, kExitOk) << r.err;
        std::ifstream in(trace);
        std::uint64_t bytes = 0;
        for (std::string line; std::getline(in, line);) {
            const auto put = line.find(" put=");
            if (line.rfind("Write", 0) == 0 && put != std::string::npos) {
                bytes += std::stoull(line.substr(put + 5));
            }
        }
        return bytes;
    }
};

TEST_P(WriteFaultSweep, NoSuccessUnlessExactAndNoHalfWrittenSlotListed) {
    const Scenario& s = GetParam();
    SetUpProgrammer();
    const sim::SimState start = Sim();
    const auto before = ListedSlots();

    // The fault-free run: what the command writes, and how many bytes a read alone takes.
    const std::uint64_t readBytes = BytesWrittenBy({"list"});
    const std::uint64_t allBytes = BytesWrittenBy(Command());
    const sim::SimState clean = Sim();
    const auto built = ListedSlots();
    std::vector<std::int32_t> changed;
    for (std::size_t p = 0; p * PageSize() < clean.dataFlash.size(); ++p) {
        const auto at = static_cast<std::ptrdiff_t>(p) * PageSize();
        if (!std::equal(clean.dataFlash.begin() + at, clean.dataFlash.begin() + at + PageSize(),
                        start.dataFlash.begin() + at)) {
            changed.push_back(static_cast<std::int32_t>(p));
        }
    }
    ASSERT_FALSE(changed.empty());

    sim::SaveSimState(dir_ / "sim", start);
    const std::size_t index = s.where == Where::First  ? 0
                              : s.where == Where::Last ? changed.size() - 1
                                                       : changed.size() / 2;
    if (s.fault == Fault::Unplug) {
        const double share = s.where == Where::First ? 0.02 : s.where == Where::Last ? 0.98 : 0.5;
        const auto after = readBytes + static_cast<std::uint64_t>(
                                           share * static_cast<double>(allBytes - readBytes));
        ASSERT_EQ(Run({"sim", "fault", "unplug-after-bytes", std::to_string(after)}).status,
                  kExitOk);
    } else {
        const char* name = s.fault == Fault::FailWrite ? "fail-write-page" : "store-wrong-page";
        ASSERT_EQ(Run({"sim", "fault", name, std::to_string(changed[index])}).status, kExitOk);
    }

    const CliResult faulty = Run(Command());
    ASSERT_EQ(Run({"sim", "fault", "--clear"}).status, kExitOk);
    const auto after = ListedSlots();  // this Read repairs what the command could not

    // Every slot the command did not touch is still listed, unchanged.
    const std::int32_t pagesPerSlot = Row(Type()).SlotBlockSize / PageSize();
    const std::int32_t target = Type() == 0 ? 0 : pagesPerSlot;
    for (const auto& [page, bytes] : before) {
        const bool touched = s.operation == Operation::LoadUnit || Type() == 0 ||
                             (s.operation != Operation::New && page == target);
        if (!touched) {
            EXPECT_TRUE(after.count(page) != 0 && after.at(page) == bytes)
                << "the slot at page " << page << " is lost or changed\n"
                << faulty.err;
        }
    }
    if (faulty.status == kExitOk) {
        EXPECT_EQ(after, built) << "reported success: " << faulty.err;
        return;
    }
    EXPECT_FALSE(Contains(faulty.err, "successfully")) << faulty.err;
    for (const auto& [page, bytes] : after) {
        if (bytes.empty()) {
            continue;
        }
        const bool asBefore = before.count(page) != 0 && before.at(page) == bytes;
        const bool asBuilt = built.count(page) != 0 && built.at(page) == bytes;
        EXPECT_TRUE(asBefore || asBuilt) << "slot at page " << page << " is half written\n"
                                         << faulty.err;
    }
}

std::vector<Scenario> AllScenarios() {
    std::vector<Scenario> all;
    for (Operation operation :
         {Operation::New, Operation::Replace, Operation::Delete, Operation::LoadUnit}) {
        for (int type : {0, 2, 3}) {
            for (Fault fault : {Fault::FailWrite, Fault::StoreWrong, Fault::Unplug}) {
                for (Where where : {Where::First, Where::Middle, Where::Last}) {
                    all.push_back({operation, type, fault, where});
                }
            }
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Writes, WriteFaultSweep, ::testing::ValuesIn(AllScenarios()), Name);

}  // namespace
}  // namespace velto::cli
