#include "dataflash/WritePlan.h"

#include <algorithm>
#include <exception>

#include "dataflash/UnfinishedWriteRepair.h"
#include "dataflash/UnitFile.h"

namespace velto {

namespace {

constexpr const char* kLoadingStep = "Loading Programmer";
constexpr const char* kVerifyingStep = "Verifying Programmer";
constexpr const char* kDirectoryStep = "Updating Programmer Directory";
constexpr const char* kRepairingStep = "Repairing Programmer";

// A page that did not take: where, and the text the user is told.
struct PageFailure {
    std::int32_t Page;
    std::string Text;
};

struct StopRequested {};

std::string VerifyFailedText(std::int32_t page) {
    return "Verify failed at page " + std::to_string(page);
}

class PlanRun {
  public:
    PlanRun(ProgrammerLink& link, const WritePlan& plan)
        : link_(link),
          plan_(plan),
          pageSize_(link.Geometry.PageSize),
          count_(std::max(plan.Image.PageCount, 1)),
          commit_{plan.Image.StartPage, SlotPageBytes(plan.Image, 0, pageSize_)} {}

    bool Run() {
        const std::filesystem::path& folder = link_.SettingsFolder;
        if (!folder.empty()) {
            if (const auto waiting = JournalWaitingFor(link_)) {
                // Its record of the pages before would be lost to this write's.
                throw WriteFailed(
                    "Nothing was written: " + *waiting + ". Read the programmer to repair it first",
                    WriteAftermath::Unchanged);
            }
            const auto old = ReadWholePage(link_, commit_.Page);
            if (!old) {
                throw WriteFailed("Programmer Read Error", WriteAftermath::Unchanged);
            }
            SaveUnfinishedWrite(folder, Journal(*old));
        }
        std::string reason;
        std::optional<std::int32_t> failedPage;
        try {
            Write();
            Clear();
            return true;
        } catch (const PageFailure& failure) {
            reason = failure.Text;
            failedPage = failure.Page;
        } catch (const StopRequested&) {
            reason = "Stopped before the write had finished";
        } catch (const std::exception& e) {
            reason = e.what();
        }
        if (!touched_) {
            Clear();
            throw WriteFailed(reason, WriteAftermath::Unchanged);
        }
        const auto [aftermath, text] = Repair(failedPage);
        throw WriteFailed(reason + "\r" + text, aftermath);
    }

  private:
    void Write() {
        link_.CheckProgrammerBeforeWrite();
        Step(kLoadingStep);
        link_.ReportProgress(0, count_);
        // A single page needs no guard: the header goes with its one write. A guard that is the
        // first page itself (a Delete) goes first all the same, and is not written again.
        const bool guarded = plan_.Guard && count_ > 1;
        const bool committed = guarded && plan_.Guard->Bytes == commit_.Bytes;
        if (guarded) {
            Put(*plan_.Guard);
        }
        for (std::int32_t n = 1; n < count_; ++n) {
            CheckStop();
            if (!Skipped(n)) {
                touched_ = true;
                if (!link_.WriteSlotPage(plan_.Image, n)) {
                    throw PageFailure{plan_.Image.StartPage + n, "Dataflash verify fail"};
                }
            }
            link_.ReportProgress(n, count_);
        }
        if (plan_.Verify) {
            if (guarded) {
                Require(*plan_.Guard);
            }
            if (const auto page = FirstDifferentPage(1, count_)) {
                throw PageFailure{*page, VerifyFailedText(*page)};
            }
        }
        CheckStop();
        if (!committed) {
            Step(kDirectoryStep);
            Put(commit_);
            if (plan_.Verify) {
                Require(commit_);
            }
        }
        link_.ReadProgrammerStatus();
    }

    // What the fallback left, written and read back; or, when it cannot be written, what the
    // next Read will do.
    std::pair<WriteAftermath, std::string> Repair(std::optional<std::int32_t> failedPage) {
        std::vector<PageContent> fallback = plan_.Fallback;
        std::string text = plan_.FallbackText;
        try {
            if (!link_.Connected) {
                link_.IdentifyProgrammer();
                if (link_.Geometry.ProgrammerType == 3 && !link_.CheckSameProgrammer()) {
                    throw ProgrammerError("Programmer has changed");
                }
            }
            if (failedPage) {
                KeepVerifiedSlots(*failedPage, fallback, text);
            }
            Step(kRepairingStep);
            for (const PageContent& page : fallback) {
                Put(page);
                Require(page);
            }
        } catch (...) {
            return {WriteAftermath::Unfinished,
                    plan_.Subject + " was not written completely and could not be repaired " +
                        "yet: the next Read of the programmer repairs it"};
        }
        Clear();
        return {WriteAftermath::FellBack, text};
    }

    // A whole unit keeps the slots that lie wholly before the failed page, once they are read
    // back: the first failed slot's header is blanked and page 0 written as the file has it.
    void KeepVerifiedSlots(std::int32_t failedPage, std::vector<PageContent>& fallback,
                           std::string& text) {
        const std::vector<std::int32_t>& starts = plan_.UnitSlotStarts;
        const auto slotOf = [&starts](std::int32_t page) {
            const auto after = std::upper_bound(starts.begin(), starts.end(), page);
            return static_cast<std::size_t>(after - starts.begin()) - 1;
        };
        if (starts.size() < 2 || failedPage < starts[1]) {
            return;
        }
        std::size_t kept = slotOf(failedPage);
        // Pages of the kept slots that were written but not yet read back are read now.
        while (kept > 0 && plan_.Verify) {
            const auto page = FirstDifferentPage(1, starts[kept] - plan_.Image.StartPage);
            if (!page) {
                break;
            }
            kept = *page < starts[1] ? 0 : slotOf(*page);
        }
        if (kept == 0) {
            return;
        }
        fallback = {PageContent{starts[kept], BlankPage(pageSize_)}, commit_};
        text = "The programmer was not loaded completely: it holds slots 001 to " +
               SlotNumberText(static_cast<std::int32_t>(kept)) + " of the file";
    }

    // The first page from image page `from` up to (not including) `to` that reads back unlike
    // the image.
    std::optional<std::int32_t> FirstDifferentPage(std::int32_t from, std::int32_t to) {
        Step(kVerifyingStep);
        link_.ReportProgress(0, count_);
        for (std::int32_t n = from; n < to; ++n) {
            CheckStop();
            if (!Skipped(n)) {
                const std::int32_t page = plan_.Image.StartPage + n;
                if (ReadBack(page) != SlotPageBytes(plan_.Image, n, pageSize_)) {
                    return page;
                }
            }
            link_.ReportProgress(n, count_);
        }
        return std::nullopt;
    }

    PageBytes ReadBack(std::int32_t page) {
        auto bytes = ReadWholePage(link_, page);
        if (!bytes) {
            throw PageFailure{page, "Programmer Read Error"};
        }
        return std::move(*bytes);
    }

    void Put(const PageContent& page) {
        touched_ = true;
        if (!SendPage(link_, page)) {
            throw PageFailure{page.Page, "Dataflash verify fail"};
        }
    }

    void Require(const PageContent& page) {
        if (ReadBack(page.Page) != page.Bytes) {
            throw PageFailure{page.Page, VerifyFailedText(page.Page)};
        }
    }

    bool Skipped(std::int32_t n) const {
        return link_.PageMayBeSkipped(plan_.Image, plan_.Image.StartPage + n, n * pageSize_);
    }

    void CheckStop() const {
        if (link_.StopRequested && link_.StopRequested()) {
            throw StopRequested{};
        }
    }

    void Step(const char* text) const {
        if (link_.ProgressMessageHandler) {
            link_.ProgressMessageHandler(text);
        }
    }

    ProgrammerIdentity Identity() const { return WritingIdentity(link_); }

    UnfinishedWrite Journal(PageBytes oldCommit) const {
        return JournalFor(link_, plan_, std::move(oldCommit));
    }

    void Clear() const {
        if (!link_.SettingsFolder.empty()) {
            ClearUnfinishedWrite(link_.SettingsFolder, Identity());
        }
    }

    ProgrammerLink& link_;
    const WritePlan& plan_;
    const std::int32_t pageSize_;
    const std::int32_t count_;
    const PageContent commit_;
    bool touched_ = false;
};

}  // namespace

PageBytes BlankPage(std::int32_t pageSize) {
    return PageBytes(static_cast<std::size_t>(std::max(pageSize, 0)), 0xFF);
}

WritePlan PlanUnitLoad(const SlotWrite& unit, const ProgrammerGeometry& geometry,
                       const SlotDirectory& before, bool verify) {
    WritePlan plan{unit};
    plan.Guard = PageContent{unit.StartPage, BlankPage(geometry.PageSize)};
    plan.Fallback = {*plan.Guard};
    plan.FallbackText = "The programmer was not loaded completely and now holds no programs";
    plan.Subject = "The programmer";
    plan.WholeUnit = true;
    plan.Operation = JournalOperation::LoadUnit;
    plan.UnitSlotStarts = UnitSlotStarts(unit.SlotImage, geometry);
    for (std::int32_t i = 0; i < before.EntryCount(); ++i) {
        plan.Before.push_back({before.Get(i).StartPage(), before.Get(i).Header()});
    }
    plan.Verify = verify;
    return plan;
}

ProgrammerIdentity WritingIdentity(const ProgrammerLink& link) {
    const bool portable = link.Geometry.ProgrammerType == 3;
    return IdentityOf(link,
                      portable ? std::optional<std::uint16_t>(link.ProgrammerTag) : std::nullopt);
}

UnfinishedWrite JournalFor(const ProgrammerLink& link, const WritePlan& plan, PageBytes oldCommit) {
    const std::int32_t pageSize = link.Geometry.PageSize;
    UnfinishedWrite journal;
    static_cast<WriteRecovery&>(journal) = plan;
    journal.Programmer = WritingIdentity(link);
    journal.PageSize = pageSize;
    journal.PageCount = link.Geometry.DataFlashSize / std::max(pageSize, 1);
    journal.Time = JournalTimeNow();
    journal.Commit = {plan.Image.StartPage, SlotPageBytes(plan.Image, 0, pageSize)};
    journal.OldCommit = std::move(oldCommit);
    if (plan.Guard && plan.Image.PageCount > 1) {
        journal.Guard = plan.Guard;
    }
    return journal;
}

bool RunWritePlan(ProgrammerLink& link, const WritePlan& plan) {
    PlanRun run(link, plan);
    return run.Run();
}

}  // namespace velto
