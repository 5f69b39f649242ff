// The repair of an interrupted write decided case by case: each state the journal's commit page
// may be found in, for each kind of write, on the programmer the journal was written for, on
// another one and on one that cannot be told apart from it.

#include "dataflash/UnfinishedWriteRepair.h"

#include <gtest/gtest.h>

#include "dataflash/EmptySlot.h"
#include "dataflash/ReadSlotDirectory.h"
#include "dataflash/SlotWriter.h"
#include "dataflash/WritePlan.h"
#include "window/UnitCommandsFixture.h"

namespace velto {
namespace {

using testing::MakeHeader;
using testing::PagesPerSlot;
using testing::PutBytes;
using testing::PutSlots;
using testing::UnitCommandsFixture;

enum class Op { New, Replace, Delete, LoadUnit };
enum class Found { AsBefore, Guard, PartlyWritten, Complete, Fallback, Foreign };
enum class Who { Same, Another, Identical };

// Every box shown, and the answer to a question.
class RecordingPrompter : public Prompter {
  public:
    MsgResult Ask(MsgKind, const std::string&, const std::string& text, MsgButtons buttons,
                  MsgResult defaultButton) override {
        texts.push_back(text);
        if (buttons == MsgButtons::YesNo) {
            ++questions;
            return answer;
        }
        return defaultButton;
    }
    std::optional<std::string> OpenFile(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> SaveFile(const std::string&, const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
    std::string All() const {
        std::string all;
        for (const auto& text : texts) {
            all += text + "\n";
        }
        return all;
    }
    std::vector<std::string> texts;
    MsgResult answer = MsgResult::No;
    int questions = 0;
};

// A programmer of type 2 holding three slots, read, and a journal of one write to it.
class Bench {
  public:
    explicit Bench(int type = 2) : f(type) {
        PutSlots(f.bridge.State(), 3);
        f.Identify();
        if (type == 3) {
            f.link.CheckSameProgrammer();
        }
        ReadSlotDirectory(f.link, f.state.Entries);
    }

    std::int32_t PageSize() const { return f.link.Geometry.PageSize; }
    std::int32_t SlotStart(int index) const {
        return index * static_cast<std::int32_t>(PagesPerSlot(f.bridge.State().type));
    }

    // The plan of `op`: New appends slot 4, Replace and Delete change slot 2, Load Unit writes
    // one slot from page 0.
    WritePlan Plan(Op op) {
        const std::int32_t size = PageSize();
        image_ = MemoryImage(static_cast<std::uint32_t>(2 * size));
        // A replaced slot keeps the link to the slot after it.
        const auto next = static_cast<std::uint16_t>(op == Op::Replace ? SlotStart(2) : 0xFFFF);
        const SlotHeaderBytes header = MakeHeader(next, 2, "Written", "w.hex", "PIC18F452");
        std::copy(header.begin(), header.end(), image_.DataPointer(0));
        std::fill_n(image_.DataPointer(static_cast<std::uint32_t>(size)), size, 0xAB);
        const ProgrammerGeometry& g = f.link.Geometry;
        switch (op) {
            case Op::New:
                return PlanSlotWrite({image_, SlotStart(3), 2, 0, 0}, f.state.Entries, g, true);
            case Op::Replace:
                return PlanSlotWrite({image_, SlotStart(1), 2, 0, 0}, f.state.Entries, g, true);
            case Op::Delete: {
                image_ = EmptySlotImage(f.state.Entries.Get(1), f.link.Geometry.SlotBlockSize);
                WritePlan plan =
                    PlanSlotWrite({image_, SlotStart(1), 2, 0, 0}, f.state.Entries, g, true);
                plan.Operation = JournalOperation::Delete;
                return plan;
            }
            case Op::LoadUnit:
                return PlanUnitLoad({image_, 0, 2, g.DataFlashSize, 0}, g, f.state.Entries, true);
        }
        return PlanSlotWrite({image_, 0, 1, 0, 0}, f.state.Entries, g, true);
    }

    PageBytes Page(std::int32_t page) const {
        const auto& flash = f.bridge.State().dataFlash;
        const auto at = flash.begin() + static_cast<std::ptrdiff_t>(page) * PageSize();
        return {at, at + PageSize()};
    }
    void Put(std::int32_t page, const PageBytes& bytes) {
        PutBytes(f.bridge.State(), static_cast<std::uint32_t>(page), 0, bytes.data(), bytes.size());
    }

    std::size_t JournalsLeft() const { return FindJournals(f.settingsFolder).size(); }

    UnitCommandsFixture f;

  private:
    MemoryImage image_{1};
};

// A page write cut short: the link to the next slot is wrong, the rest as sent.
PageBytes CutShort(PageBytes page) {
    page[0] = static_cast<std::uint8_t>(~page[0]);
    return page;
}

struct Case {
    Op op;
    Found found;
    Who who;
};

std::string Name(const ::testing::TestParamInfo<Case>& info) {
    static const char* ops[] = {"New", "Replace", "Delete", "LoadUnit"};
    static const char* states[] = {"AsBefore", "Guard",    "PartlyWritten",
                                   "Complete", "Fallback", "Foreign"};
    static const char* whos[] = {"Same", "Another", "Identical"};
    return std::string(ops[static_cast<int>(info.param.op)]) + "_" +
           states[static_cast<int>(info.param.found)] + "_" +
           whos[static_cast<int>(info.param.who)];
}

class RepairDecision : public ::testing::TestWithParam<Case> {};

TEST_P(RepairDecision, WritesOnlyTheFallbackOfItsOwnProgrammerFromAKnownState) {
    const Case c = GetParam();
    Bench b;
    const WritePlan plan = b.Plan(c.op);
    const std::int32_t commitPage = plan.Image.StartPage;
    UnfinishedWrite journal = JournalFor(b.f.link, plan, b.Page(commitPage));
    if (c.who == Who::Another) {
        journal.Programmer.FirmwareVersion = 0x01;
    } else if (c.who == Who::Identical) {
        journal.Programmer.Location = "1-9";
    }
    SaveUnfinishedWrite(b.f.settingsFolder, journal);
    const std::filesystem::path file = UnfinishedWritePath(b.f.settingsFolder, journal.Programmer);

    PageBytes page = b.Page(commitPage);
    switch (c.found) {
        case Found::AsBefore:
            break;
        case Found::Guard:
            page = journal.Guard->Bytes;
            break;
        case Found::PartlyWritten:
            page = CutShort(journal.Guard ? journal.Guard->Bytes : journal.Commit.Bytes);
            break;
        case Found::Complete:
            page = journal.Commit.Bytes;
            break;
        case Found::Fallback:
            page = journal.Fallback.front().Bytes;
            break;
        case Found::Foreign: {
            const SlotHeaderBytes other = MakeHeader(0xFFFF, 2, "Other", "o.hex", "PIC16F84");
            std::copy(other.begin(), other.end(), page.begin());
            break;
        }
    }
    b.Put(commitPage, page);
    ReadSlotDirectory(b.f.link, b.f.state.Entries);  // the Read before the repair
    const auto before = b.f.bridge.State().dataFlash;

    RecordingPrompter prompts;
    std::vector<WriteReport> reports;
    RepairUnfinishedWrite(
        b.f.link, b.f.state.Entries, prompts,
        [&reports](const WriteReport& r) { reports.push_back(r); },
        RepairChoices{false, std::nullopt});

    const bool ours = c.who == Who::Same;
    const bool repairs = ours && (c.found == Found::Guard || c.found == Found::PartlyWritten);
    const bool settles = ours && c.found != Found::Foreign;
    auto expected = before;
    if (repairs) {
        const PageBytes& fallback = journal.Fallback.front().Bytes;
        std::copy(fallback.begin(), fallback.end(),
                  expected.begin() + static_cast<std::ptrdiff_t>(commitPage) * b.PageSize());
    }
    EXPECT_TRUE(b.f.bridge.State().dataFlash == expected)
        << (repairs ? "only the fallback page is written" : "nothing is written") << "\n"
        << prompts.All();
    EXPECT_EQ(std::filesystem::exists(file), !settles) << prompts.All();
    EXPECT_EQ(reports.size(), settles ? 1u : 0u) << "a settled write is reported once";
    if (!settles) {
        EXPECT_NE(prompts.All().find(file.string()), std::string::npos)
            << "the message names the journal:\n"
            << prompts.All();
    }
    if (c.who == Who::Identical) {
        EXPECT_NE(prompts.All().find("journal apply"), std::string::npos) << prompts.All();
    }
    if (settles) {
        // Every slot the write did not touch is still listed as it was.
        for (std::size_t i = 0; i < journal.Before.size(); ++i) {
            if ((journal.Target && i == *journal.Target) || c.op == Op::LoadUnit) {
                continue;
            }
            bool listed = false;
            for (std::int32_t e = 0; e < b.f.state.Entries.EntryCount(); ++e) {
                listed = listed ||
                         (b.f.state.Entries.Get(e).StartPage() == journal.Before[i].StartPage &&
                          b.f.state.Entries.Get(e).Header() == journal.Before[i].Header);
            }
            EXPECT_TRUE(listed) << "slot at page " << journal.Before[i].StartPage;
        }
    }
    if (c.op == Op::Delete && ours && c.found == Found::Complete) {
        EXPECT_NE(prompts.All().find("is marked Empty"), std::string::npos) << prompts.All();
        EXPECT_EQ(prompts.All().find("completed"), std::string::npos) << prompts.All();
    }
    if (c.op == Op::LoadUnit) {
        EXPECT_EQ(prompts.All().find("of The programmer"), std::string::npos) << prompts.All();
    }
}

std::vector<Case> AllCases() {
    std::vector<Case> all;
    for (Op op : {Op::New, Op::Replace, Op::Delete, Op::LoadUnit}) {
        for (Found found : {Found::AsBefore, Found::Guard, Found::PartlyWritten, Found::Complete,
                            Found::Fallback, Found::Foreign}) {
            // A New has no guard; a unit load's guard is its fallback; a Delete's is its result.
            if (found == Found::Guard && op != Op::Replace) {
                continue;
            }
            for (Who who : {Who::Same, Who::Another, Who::Identical}) {
                all.push_back({op, found, who});
            }
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Journal, RepairDecision, ::testing::ValuesIn(AllCases()), Name);

// The window asks about a programmer it cannot tell apart, and repairs only on Yes.
TEST(RepairUnfinishedWrite, AsksAboutAnIdenticalProgrammerAndRepairsOnlyOnYes) {
    for (MsgResult answer : {MsgResult::Yes, MsgResult::No}) {
        Bench b;
        const WritePlan plan = b.Plan(Op::Replace);
        UnfinishedWrite journal = JournalFor(b.f.link, plan, b.Page(plan.Image.StartPage));
        journal.Programmer.Location = "1-9";
        SaveUnfinishedWrite(b.f.settingsFolder, journal);
        b.Put(plan.Image.StartPage, CutShort(journal.Guard->Bytes));
        ReadSlotDirectory(b.f.link, b.f.state.Entries);
        RecordingPrompter prompts;
        prompts.answer = answer;
        RepairUnfinishedWrite(b.f.link, b.f.state.Entries, prompts, {}, RepairChoices{});
        EXPECT_EQ(prompts.questions, 1);
        EXPECT_EQ(b.Page(plan.Image.StartPage) == journal.Fallback.front().Bytes,
                  answer == MsgResult::Yes);
        EXPECT_EQ(b.JournalsLeft(), answer == MsgResult::Yes ? 0u : 1u);
    }
}

// A portable programmer is told by the tag this PC left in it, wherever it is plugged in.
TEST(RepairUnfinishedWrite, APortableProgrammerIsKnownByItsTag) {
    struct TagCase {
        bool sameTag;
        bool sameLocation;
        bool repaired;
    };
    for (const TagCase& c : {TagCase{true, true, true}, TagCase{true, false, true},
                             TagCase{false, true, false}, TagCase{false, false, false}}) {
        Bench b(3);
        const WritePlan plan = b.Plan(Op::Replace);
        UnfinishedWrite journal = JournalFor(b.f.link, plan, b.Page(plan.Image.StartPage));
        ASSERT_TRUE(journal.Programmer.Tag.has_value());
        if (!c.sameTag) {
            journal.Programmer.Tag = static_cast<std::uint16_t>(*journal.Programmer.Tag ^ 0x0101);
        }
        if (!c.sameLocation) {
            journal.Programmer.Location = "2-3";
        }
        SaveUnfinishedWrite(b.f.settingsFolder, journal);
        b.Put(plan.Image.StartPage, CutShort(journal.Guard->Bytes));
        b.f.link.CheckSameProgrammer();  // the next Read reads the tag the programmer holds
        ReadSlotDirectory(b.f.link, b.f.state.Entries);
        RecordingPrompter prompts;
        RepairUnfinishedWrite(b.f.link, b.f.state.Entries, prompts, {},
                              RepairChoices{false, std::nullopt});
        EXPECT_EQ(b.Page(plan.Image.StartPage) == journal.Fallback.front().Bytes, c.repaired)
            << c.sameTag << c.sameLocation << "\n"
            << prompts.All();
        EXPECT_EQ(prompts.questions, 0);
    }
}

// A cut-short guard breaks the chain, so the slots after it are not listed until the repair:
// they must not make the programmer look like another one, and the repair lists them again.
TEST(RepairUnfinishedWrite, RepairsACutShortGuardAndListsTheSlotsAfterItAgain) {
    Bench b(3);
    const WritePlan plan = b.Plan(Op::Replace);
    UnfinishedWrite journal = JournalFor(b.f.link, plan, b.Page(plan.Image.StartPage));
    SaveUnfinishedWrite(b.f.settingsFolder, journal);
    b.Put(plan.Image.StartPage, CutShort(journal.Guard->Bytes));
    b.f.link.CheckSameProgrammer();  // as the Read does
    ReadSlotDirectory(b.f.link, b.f.state.Entries);
    ASSERT_EQ(b.f.state.Entries.EntryCount(), 2) << "the chain ends at the cut-short page";
    RecordingPrompter prompts;
    RepairUnfinishedWrite(b.f.link, b.f.state.Entries, prompts, {},
                          RepairChoices{false, std::nullopt});
    EXPECT_EQ(b.f.state.Entries.EntryCount(), 3) << prompts.All();
    EXPECT_EQ(b.JournalsLeft(), 0u);
}

}  // namespace
}  // namespace velto
