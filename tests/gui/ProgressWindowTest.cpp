#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>

#include "GuiFixture.h"
#include "app/gui/ProgressWindow.h"
#include "app/gui/ResponsiveClock.h"

namespace velto {
namespace {

using testing::GuiFixture;
using testing::PutSlots;

// What the progress window looked like while its operation ran.
struct Seen {
    int steps = 0;
    bool visible = true;
    bool modal = true;
    bool onTop = true;
    bool closedWhileRunning = false;
    int timerTicks = 0;   // timer events handled during the operation
    bool centred = true;  // on the screen, whatever the main window's place
    QString timeLeft;     // the last time left shown
    QString caption;
    int maximum = 0;
};

// Watches every progress step of the session's progress windows, tries to close the window
// while the operation runs, and counts a timer's ticks to see that events are handled.
class Watch {
  public:
    Watch(GuiFixture& f, const std::string& screenshot) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { ++ticks_; });
        timer_.start(0);
        f.Session().ProgressWindows().onProgress = [this, screenshot](gui::ProgressWindow& w) {
            ++seen.steps;
            seen.visible = seen.visible && w.isVisible();
            seen.modal = seen.modal && w.windowModality() == Qt::ApplicationModal;
            seen.onTop = seen.onTop && (w.windowFlags() & Qt::WindowStaysOnTopHint);
            seen.caption = w.windowTitle();
            seen.maximum = std::max(seen.maximum, w.Maximum());
            const QPoint off = w.frameGeometry().center() -
                               QGuiApplication::primaryScreen()->availableGeometry().center();
            seen.centred = seen.centred && off.manhattanLength() <= 2;
            if (!w.TimeLeft().isEmpty()) {
                seen.timeLeft = w.TimeLeft();
            }
            if (seen.steps == 2) {
                w.close();
                seen.closedWhileRunning = !w.isVisible();
            }
            if (!shot_ && w.Maximum() > 0 && w.Position() * 2 >= w.Maximum()) {
                shot_ = true;
                testing::SaveScreenshot(w, screenshot);
            }
            seen.timerTicks = ticks_;
        };
    }
    Seen seen;

  private:
    QTimer timer_;
    int ticks_ = 0;
    bool shot_ = false;
};

void ExpectHeldOpen(const Seen& seen, const char* caption) {
    EXPECT_GT(seen.steps, 2);
    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.modal);
    EXPECT_TRUE(seen.onTop);
    EXPECT_FALSE(seen.closedWhileRunning) << "the window closed while its operation ran";
    EXPECT_GT(seen.timerTicks, 0) << "no events were handled during the operation";
    EXPECT_EQ(seen.caption.toStdString(), caption);
    EXPECT_TRUE(seen.centred);
    EXPECT_TRUE(seen.timeLeft.startsWith(QStringLiteral("Time left ")))
        << seen.timeLeft.toStdString();
}

TEST(ProgressWindow, EachStepEstimatesTheTimeLeftFromItsOwnPace) {
    VirtualClock clock;
    gui::ProgressWindow w;
    w.SetClock(&clock);
    w.SetMessage("Loading Programmer");
    w.SetProgress(0, 100);
    clock.Sleep(10000);
    w.SetProgress(50, 100);
    EXPECT_EQ(w.TimeLeft().toStdString(), "Time left 0:10");
    // The read-back runs on the same bar at ten times the pace: the write's pace says nothing.
    w.SetMessage("Verifying");
    EXPECT_TRUE(w.TimeLeft().isEmpty());
    w.SetProgress(0, 100);
    clock.Sleep(1000);
    w.SetProgress(50, 100);
    EXPECT_EQ(w.TimeLeft().toStdString(), "Time left 0:01");
    // A step that starts part-way counts from where it started.
    w.SetMessage("Repairing");
    w.SetProgress(80, 100);
    clock.Sleep(2000);
    w.SetProgress(90, 100);
    EXPECT_EQ(w.TimeLeft().toStdString(), "Time left 0:02");
    testing::SaveScreenshot(w, "progress-time-left-per-step");
}

TEST(ProgressWindow, EraseUnitRunsInTheProgressWindowAndEmptiesTheGrid) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 3);
    ASSERT_TRUE(f.Start());
    Watch watch(f, "progress-window-erase");
    f.prompter
        .Expect(MsgKind::Warning, "", "Are you sure you want to erase ALL programs?",
                MsgButtons::YesNo, MsgResult::Yes)
        .Expect(MsgKind::Information, "", "Programmer Erased", MsgButtons::Ok, MsgResult::Ok);
    f.Click("EraseUnitButton");
    EXPECT_TRUE(f.prompter.AllShown());
    ExpectHeldOpen(watch.seen, "Erasing Programmer");
    EXPECT_EQ(f.Find<QTableWidget>("SlotGrid")->rowCount(), 0);
    EXPECT_FALSE(f.Session().Shell().Busy()) << "the hourglass stayed";
}

TEST(ProgressWindow, CopyUnitSavesTheSlotsThroughTheSaveDialog) {
    GuiFixture f(2);
    PutSlots(f.bridge.State(), 2);
    ASSERT_TRUE(f.Start());
    Watch watch(f, "progress-window-copy");
    const std::string file = (f.dir / "copy.prg").string();
    f.prompter
        .Expect(MsgKind::Warning, "",
                "This Operation can take up to 10 minutes\r\rDo you want "
                "to continue?",
                MsgButtons::YesNo, MsgResult::Yes)
        .ExpectFile(file)
        .Expect(MsgKind::Information, "", "Programmer Copied successfully\r" + file, MsgButtons::Ok,
                MsgResult::Ok);
    f.Click("CopyUnitButton");
    EXPECT_TRUE(f.prompter.AllShown());
    ExpectHeldOpen(watch.seen, "Copying Programmer");
    EXPECT_EQ(watch.seen.maximum, 2 * 512) << "two type-2 slots of 512 pages";
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(ProgressWindow, LoadUnitWritesTheFileAndShowsTheSlotsReadBack) {
    GuiFixture f(2);
    ASSERT_TRUE(f.Start());
    ASSERT_EQ(f.Find<QTableWidget>("SlotGrid")->rowCount(), 0);
    Watch watch(f, "progress-window-load");
    const std::string unit = std::string(VELTO_TEST_DATA) + "/unit/type2-three-slots.prg";
    f.prompter
        .Expect(MsgKind::Warning, "",
                "This Operation will replace ALL existing programs\r\rDo you want to continue?",
                MsgButtons::YesNo, MsgResult::Yes)
        .ExpectFile(unit)
        .Expect(MsgKind::Information, "", "Programmer Loaded successfully\r" + unit, MsgButtons::Ok,
                MsgResult::Ok);
    f.Click("LoadUnitButton");
    EXPECT_TRUE(f.prompter.AllShown());
    ExpectHeldOpen(watch.seen, "Loading Programmer");
    EXPECT_EQ(f.Find<QTableWidget>("SlotGrid")->rowCount(), 3);
}

TEST(ProgressWindow, AFailedEraseLeavesTheGridAsItWas) {
    GuiFixture f(3);
    PutSlots(f.bridge.State(), 2);
    ASSERT_TRUE(f.Start());
    f.bridge.Faults().eraseAckMissingAfter = 3;
    f.prompter
        .Expect(MsgKind::Warning, "", "Are you sure you want to erase ALL programs?",
                MsgButtons::YesNo, MsgResult::Yes)
        .Expect(MsgKind::Error, "", "Erase Failed", MsgButtons::Ok, MsgResult::Ok);
    f.prompter.onAsk = [&f] {
        // The error box comes after the window was released.
        if (f.prompter.ShownBoxes().size() == 1) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (qobject_cast<gui::ProgressWindow*>(w) != nullptr) {
                    EXPECT_FALSE(w->isVisible());
                }
            }
        }
    };
    f.Click("EraseUnitButton");
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(f.Find<QTableWidget>("SlotGrid")->rowCount(), 2);
}

TEST(ResponsiveClock, CutsLongWaitsIntoSlicesAndHandlesEventsBetweenThem) {
    VirtualClock inner;
    int pumps = 0;
    gui::ResponsiveClock clock(inner, [&pumps] { ++pumps; });
    clock.Sleep(60);
    clock.Sleep(0);
    clock.Sleep(10);
    EXPECT_EQ(inner.NowMs(), 70u);
    EXPECT_EQ(inner.Waits(), (std::vector<std::uint32_t>{25, 25, 10, 0, 10}));
    EXPECT_EQ(pumps, 5);
}

TEST(ProgressWindow, RefusesToCloseUntilTheOperationHasFinished) {
    gui::ProgressWindow window;
    window.SetOperationFinished(false);
    window.Show();
    window.close();
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    window.SetOperationFinished(true);
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST(ProgressWindow, ShowsTheStepAndTheBar) {
    gui::ProgressWindow window;
    EXPECT_EQ(window.windowTitle(), "Update Programmer");
    window.SetCaption("Loading Programmer");
    window.SetMessage("Checking Programmer");
    window.SetProgress(7, 10);
    EXPECT_EQ(window.windowTitle(), "Loading Programmer");
    EXPECT_EQ(window.Message(), "Checking Programmer");
    EXPECT_EQ(window.Position(), 7);
    EXPECT_EQ(window.Maximum(), 10);
    window.SetProgress(12, 10);
    EXPECT_EQ(window.Position(), 10) << "kept within the bar";
}

}  // namespace
}  // namespace velto
