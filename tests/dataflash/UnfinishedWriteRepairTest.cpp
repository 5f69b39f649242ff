// The repair of an interrupted write decided case by case: each state the journal's commit page
// may be found in, for each kind of write, on the programmer the journal was written for, on
// another one and on one that cannot be told apart from it.

#include "dataflash/UnfinishedWriteRepair.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "hex/Crc32.h"
#include "hex/HexDigits.h"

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
    MsgResult Ask(MsgKind kind, const std::string&, const std::string& text, MsgButtons buttons,
                  MsgResult defaultButton) override {
        texts.push_back(text);
        kinds.push_back(kind);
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
    std::vector<MsgKind> kinds;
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
    bool journalAtReport = false;
    RepairUnfinishedWrite(
        b.f.link, b.f.state.Entries, prompts,
        [&](const WriteReport& r) {
            reports.push_back(r);
            journalAtReport = std::filesystem::exists(file);
        },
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
    ASSERT_EQ(reports.size(), settles ? 1u : 0u) << "a settled write is reported once";
    if (settles) {
        // Recorded while the journal was still there: a kill between leaves the journal, which
        // the next Read settles again, never a repair without a record.
        EXPECT_TRUE(journalAtReport);
        // A repair that took the written slot out, emptied the replaced one or left the unit
        // blank lost data; a Delete's fallback is what the user asked for, and a New's fallback
        // page is the page as it was before.
        const bool fallbackFound = c.found == Found::Fallback && c.op != Op::New;
        const bool lostData = (repairs || fallbackFound) && c.op != Op::Delete;
        ASSERT_FALSE(prompts.kinds.empty());
        EXPECT_EQ(prompts.kinds.back(), lostData ? MsgKind::Warning : MsgKind::Information)
            << prompts.All();
        const std::optional<std::int32_t> slot = c.op == Op::LoadUnit ? std::nullopt
                                                 : c.op == Op::New    ? std::optional(4)
                                                                      : std::optional(2);
        EXPECT_EQ(reports[0].Slot, slot) << "the slot the log names";
    }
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

// The text with its checksum made right again, so that a field's own check is what refuses it.
std::string Resealed(const std::string& text) {
    const auto mark = text.rfind("Checksum=");
    const std::string body = text.substr(0, mark);
    std::string hex;
    hexdigits::AppendHex(
        hex, Crc32(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size())), 8);
    return body + "Checksum=" + hex + "\n";
}

// The line of `key` replaced by `line` (removed when empty).
std::string WithLine(const std::string& text, const std::string& key, const std::string& line) {
    const auto at = text.find("\n" + key + "=");
    const auto end = text.find('\n', at + 1);
    return text.substr(0, at + 1) + (line.empty() ? "" : line + "\n") + text.substr(end + 1);
}

struct DamageCase {
    const char* name;
    std::function<std::string(const std::string&, const UnfinishedWrite&)> damage;
};

// A damaged journal is never acted on: nothing is written, it is kept renamed, and the message
// names it.
TEST(DamagedJournal, IsSetAsideAndNothingIsWritten) {
    const auto page = [](const UnfinishedWrite& w, std::int32_t number, std::size_t bytes) {
        std::string hex;
        for (std::size_t i = 0; i < bytes; ++i) {
            hexdigits::AppendHex(hex, w.Fallback.front().Bytes[i % w.Fallback.front().Bytes.size()],
                                 2);
        }
        return std::to_string(number) + " " + hex;
    };
    const std::vector<DamageCase> cases = {
        {"checksum wrong",
         [](const std::string& t, const UnfinishedWrite&) {
             std::string d = t;
             d[d.find("Subject=") + 8] ^= 1;
             return d;
         }},
        {"cut short",
         [](const std::string& t, const UnfinishedWrite&) { return t.substr(0, t.size() / 2); }},
        {"line after the checksum",
         [](const std::string& t, const UnfinishedWrite&) { return t + "Fallback=0 00\n"; }},
        {"huge", [](const std::string& t,
                    const UnfinishedWrite&) { return t + std::string(2 * 1024 * 1024, '#'); }},
        {"type out of range",
         [](const std::string& t, const UnfinishedWrite&) {
             return Resealed(WithLine(t, "Type", "Type=7"));
         }},
        {"page size not a number",
         [](const std::string& t, const UnfinishedWrite&) {
             return Resealed(WithLine(t, "PageSize", "PageSize=abc"));
         }},
        {"fallback page past the programmer's pages",
         [&page](const std::string& t, const UnfinishedWrite& w) {
             return Resealed(WithLine(
                 t, "Fallback", "Fallback=" + page(w, 8450, w.Fallback.front().Bytes.size())));
         }},
        {"fallback of another page",
         [&page](const std::string& t, const UnfinishedWrite& w) {
             return Resealed(WithLine(
                 t, "Fallback", "Fallback=" + page(w, 3000, w.Fallback.front().Bytes.size())));
         }},
        {"second fallback",
         [&page](const std::string& t, const UnfinishedWrite& w) {
             return Resealed(
                 WithLine(t, "Fallback",
                          "Fallback=" + page(w, w.Commit.Page, w.Fallback.front().Bytes.size()) +
                              "\nFallback=" + page(w, 3000, w.Fallback.front().Bytes.size())));
         }},
        {"commit page a byte short",
         [&page](const std::string& t, const UnfinishedWrite& w) {
             return Resealed(WithLine(
                 t, "Commit", "Commit=" + page(w, w.Commit.Page, w.Commit.Bytes.size() - 1)));
         }},
        {"commit line missing",
         [](const std::string& t, const UnfinishedWrite&) {
             return Resealed(WithLine(t, "Commit", ""));
         }},
        {"old page missing",
         [](const std::string& t, const UnfinishedWrite&) {
             return Resealed(WithLine(t, "Old", ""));
         }},
        {"target one past the directory",
         [](const std::string& t, const UnfinishedWrite& w) {
             return Resealed(WithLine(t, "Target", "Target=" + std::to_string(w.Before.size())));
         }},
        {"target missing",
         [](const std::string& t, const UnfinishedWrite&) {
             return Resealed(WithLine(t, "Target", ""));
         }},
        {"a field the loader never writes",
         [](const std::string& t, const UnfinishedWrite&) {
             return Resealed(WithLine(t, "Target", "Target=1\nPage=3"));
         }},
        {"no checksum line",
         [](const std::string& t, const UnfinishedWrite&) {
             return t.substr(0, t.rfind("Checksum="));
         }},
    };
    for (const DamageCase& c : cases) {
        Bench b;
        const WritePlan plan = b.Plan(Op::Replace);
        const UnfinishedWrite journal = JournalFor(b.f.link, plan, b.Page(plan.Image.StartPage));
        const std::filesystem::path file =
            UnfinishedWritePath(b.f.settingsFolder, journal.Programmer);
        testing::WriteTextFile(file, c.damage(JournalText(journal), journal));
        b.Put(plan.Image.StartPage, CutShort(journal.Guard->Bytes));
        ReadSlotDirectory(b.f.link, b.f.state.Entries);
        const auto before = b.f.bridge.State().dataFlash;
        RecordingPrompter prompts;
        RepairUnfinishedWrite(b.f.link, b.f.state.Entries, prompts, {},
                              RepairChoices{false, std::nullopt});
        EXPECT_TRUE(b.f.bridge.State().dataFlash == before) << c.name;
        EXPECT_NE(prompts.All().find(file.string()), std::string::npos) << c.name << "\n"
                                                                        << prompts.All();
        EXPECT_FALSE(std::filesystem::exists(file)) << c.name;
        EXPECT_TRUE(std::filesystem::exists(file.string() + ".set-aside")) << c.name;
    }
}

// A journal as written reads back as it was.
TEST(DamagedJournal, AnIntactJournalReadsBackWhole) {
    Bench b;
    const WritePlan plan = b.Plan(Op::Replace);
    const UnfinishedWrite journal = JournalFor(b.f.link, plan, b.Page(plan.Image.StartPage));
    const JournalReading read = ParseJournal(JournalText(journal));
    ASSERT_TRUE(read.Write) << read.Problem;
    EXPECT_EQ(JournalText(*read.Write), JournalText(journal));
}

// A fallback page that does not read back as written is no repair: the journal stays.
TEST(RepairUnfinishedWrite, AFallbackThatDoesNotReadBackKeepsTheJournal) {
    Bench b;
    const WritePlan plan = b.Plan(Op::Replace);
    const UnfinishedWrite journal = JournalFor(b.f.link, plan, b.Page(plan.Image.StartPage));
    SaveUnfinishedWrite(b.f.settingsFolder, journal);
    b.Put(plan.Image.StartPage, CutShort(journal.Guard->Bytes));
    ReadSlotDirectory(b.f.link, b.f.state.Entries);
    b.f.bridge.Faults().storeWrongPage = static_cast<std::uint32_t>(plan.Image.StartPage);
    RecordingPrompter prompts;
    EXPECT_THROW(RepairUnfinishedWrite(b.f.link, b.f.state.Entries, prompts, {},
                                       RepairChoices{false, std::nullopt}),
                 ProgrammerError);
    EXPECT_EQ(b.JournalsLeft(), 1u);
}

// Whose journal it is, field by field.
TEST(RepairUnfinishedWrite, TellsProgrammersApartByEveryFieldItCanRead) {
    const ProgrammerIdentity recorded{"ZRMA", "1-1", 2, 0xC1, std::nullopt};
    struct Row {
        const char* what;
        ProgrammerIdentity now;
        JournalMatch match;
    };
    const Row rows[] = {
        {"the same", recorded, JournalMatch::Same},
        {"another serial", {"P2A", "1-1", 2, 0xC1, std::nullopt}, JournalMatch::Another},
        {"another type", {"ZRMA", "1-1", 3, 0xC1, std::nullopt}, JournalMatch::Another},
        {"another firmware", {"ZRMA", "1-1", 2, 0xC2, std::nullopt}, JournalMatch::Another},
        {"another location", {"ZRMA", "1-2", 2, 0xC1, std::nullopt}, JournalMatch::CannotTell},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MatchProgrammer(recorded, row.now), row.match) << row.what;
    }
}

// A temporary journal file left by a kill goes at the next Read of its programmer.
TEST(DamagedJournal, LeftoverTemporaryFilesAreRemoved) {
    Bench b;
    const ProgrammerIdentity now = IdentityOf(b.f.link, std::nullopt);
    const auto journal = UnfinishedWritePath(b.f.settingsFolder, now);
    const auto temporary = b.f.settingsFolder / ("." + journal.filename().string() + ".a1b2c3");
    testing::WriteTextFile(temporary, "Format=2\n");
    RecordingPrompter prompts;
    RepairUnfinishedWrite(b.f.link, b.f.state.Entries, prompts, {},
                          RepairChoices{false, std::nullopt});
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_TRUE(prompts.texts.empty());
}

}  // namespace
}  // namespace velto
