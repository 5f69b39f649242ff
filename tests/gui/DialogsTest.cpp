#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "app/gui/Dialogs.h"
#include "app/gui/ParallelPorts.h"
#include "app/gui/QtPrompter.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

namespace velto::gui {
namespace {

// Runs `inspect` on the modal dialog that the next call opens, then lets it close.
void WhenModalOpens(std::function<void(QWidget&)> inspect) {
    QTimer::singleShot(0, [inspect = std::move(inspect)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        inspect(*modal);
    });
}

TEST(ProgrammerTypeDialog, OffersTheFourTypesWithTheFirstChosen) {
    ProgrammerTypeWindow window;
    EXPECT_EQ(window.windowTitle(), "Programmer Type");
    EXPECT_EQ(window.Group()->title(), "Programmer");
    ASSERT_EQ(window.Group()->ItemCount(), 4);
    EXPECT_EQ(window.Group()->Item(0)->text(), "New Programmer: RM-7 (Black Box)");
    EXPECT_EQ(window.Group()->Item(3)->text(), "Portable Programmer - RM-L4 (With LCD)");
    EXPECT_EQ(window.Selection(), 0);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(ProgrammerTypeDialog, ReturnsTheChoiceAlsoWhenClosedByTheTitleBar) {
    QtProgrammerTypeDialog dialog;
    WhenModalOpens([](QWidget& modal) {
        auto& window = dynamic_cast<ProgrammerTypeWindow&>(modal);
        window.Group()->Item(2)->click();
        window.close();
    });
    EXPECT_EQ(dialog.ChooseProgrammerType(), 2);
}

TEST(EraseOptionsDialog, FollowsTheModelAndPressesItsButtons) {
    ui::EraseOptionsDialogModel form;
    int oks = 0;
    form.OK.OnClick = [&] { ++oks; };
    Binder binder([](const std::exception&) {});
    EraseOptionsDialog dialog(form, binder, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Erase Options");
    EXPECT_EQ(dialog.size(), QSize(313, 284));
    ASSERT_EQ(dialog.Choices()->ItemCount(), 9);
    EXPECT_EQ(dialog.Choices()->Item(8)->text(), "Erase data");
    EXPECT_EQ(dialog.Choices()->CheckedIndex(), 0);

    for (int i = 0; i < 9; ++i) {
        form.Choices.SetItemEnabled(i, i == 1);
    }
    EXPECT_FALSE(dialog.Choices()->Item(0)->isEnabled());
    EXPECT_TRUE(dialog.Choices()->Item(1)->isEnabled());

    WhenModalOpens([&form](QWidget& modal) {
        auto& d = dynamic_cast<EraseOptionsDialog&>(modal);
        d.Choices()->Item(1)->click();
        EXPECT_EQ(form.Choices.ItemIndex(), 1);
        d.OkButton()->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(oks, 1);

    WhenModalOpens(
        [](QWidget& modal) { dynamic_cast<EraseOptionsDialog&>(modal).CancelButton()->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(oks, 1);
}

TEST(FindDialog, FindNextHandsOverTheTextAndTheOptions) {
    FindDialog dialog(nullptr);
    int shows = 0;
    std::vector<std::tuple<std::string, bool, bool>> finds;
    dialog.onShow = [&] { ++shows; };
    dialog.onFind = [&](const std::string& text, bool matchCase, bool wholeWord) {
        finds.emplace_back(text, matchCase, wholeWord);
    };
    dialog.show();
    EXPECT_EQ(shows, 1);
    auto* findWhat = dialog.findChild<QLabel*>();
    ASSERT_NE(findWhat, nullptr);
    EXPECT_EQ(findWhat->buddy(), dialog.TextEdit()) << "its & marks the shortcut, never shown";
    EXPECT_FALSE(dialog.FindNextButton()->isEnabled()) << "nothing to find yet";
    dialog.TextEdit()->setText("prog1");
    dialog.MatchCase()->setChecked(true);
    QTest::mouseClick(dialog.FindNextButton(), Qt::LeftButton);
    dialog.WholeWord()->setChecked(true);
    QTest::mouseClick(dialog.FindNextButton(), Qt::LeftButton);
    EXPECT_EQ(finds, (std::vector<std::tuple<std::string, bool, bool>>{{"prog1", true, false},
                                                                       {"prog1", true, true}}));
}

TEST(PrinterPortDialog, WithoutPortsTellsTheUserAndDoesNotOpen) {
    testing::ScriptedPrompter prompter;
    prompter.Expect(MsgKind::Error, "",
                    "A Parallel port was not available!\rPlease check that the port is not being "
                    "used by\ranother program and try again",
                    MsgButtons::Ok, MsgResult::Ok);
    PrinterPortDialog dialog(
        prompter, [] { return std::vector<std::string>{}; }, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Printer Port");
    EXPECT_EQ(dialog.Choose(), -1);
    EXPECT_TRUE(prompter.AllShown());
}

TEST(PrinterPortDialog, ListsThePortsPresentAndReturnsTheChoice) {
    testing::ScriptedPrompter prompter;
    PrinterPortDialog dialog(
        prompter,
        [] {
            return std::vector<std::string>{"LPT1", "LPT3"};
        },
        nullptr);
    WhenModalOpens([](QWidget& modal) {
        auto& d = dynamic_cast<PrinterPortDialog&>(modal);
        EXPECT_EQ(d.Ports()->ItemCount(), 2);
        EXPECT_EQ(d.Ports()->CheckedIndex(), 0);
        EXPECT_EQ(d.Ports()->Item(1)->text(), "LPT3");
        d.Ports()->Item(1)->click();
        d.accept();
    });
    EXPECT_EQ(dialog.Choose(), 1);
}

TEST(ParallelPorts, NamesEachPresentPortAfterItsNumber) {
    testing::TempDir dev;
    EXPECT_TRUE(PresentParallelPorts(dev.Path()).empty());
    std::ofstream(dev.Path() / "parport0");
    std::ofstream(dev.Path() / "parport2");
    std::ofstream(dev.Path() / "parport7");  // beyond the seven ports
    EXPECT_EQ(PresentParallelPorts(dev.Path()), (std::vector<std::string>{"LPT1", "LPT3"}));
}

struct FilterCase {
    const char* name;
    const char* filter;
    const char* qt;
};

class QtFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(QtFilters, BecomeQtFileDialogFilters) {
    EXPECT_EQ(ToQtFilter(GetParam().filter).toStdString(), GetParam().qt);
}

INSTANTIATE_TEST_SUITE_P(
    QtPrompter, QtFilters,
    ::testing::Values(FilterCase{"hex", "Hex|*.hex|All Files|*.*", "Hex (*.hex);;All Files (*)"},
                      FilterCase{"profile", "PRJ|*.prj|All Files|*.*",
                                 "PRJ (*.prj);;All Files (*)"},
                      FilterCase{"unit", "PRG|*.prg|All Files|*.*", "PRG (*.prg);;All Files (*)"},
                      FilterCase{"two_patterns", "Hex|*.hex;*.h86", "Hex (*.hex *.h86)"},
                      FilterCase{"empty", "", ""}),
    [](const ::testing::TestParamInfo<FilterCase>& p) { return p.param.name; });

// What a box looked like, and the button pressed in it.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

BoxSeen AskAndPress(MsgKind kind, const std::string& title, MsgButtons buttons,
                    MsgResult defaultButton, QMessageBox::StandardButton press, MsgResult& result) {
    BoxSeen seen;
    WhenModalOpens([&seen, press](QWidget& modal) {
        auto& box = dynamic_cast<QMessageBox&>(modal);
        seen.title = box.windowTitle();
        seen.text = box.text();
        seen.icon = box.icon();
        seen.buttons = box.standardButtons();
        seen.defaultButton = box.defaultButton() != nullptr
                                 ? box.standardButton(box.defaultButton())
                                 : QMessageBox::NoButton;
        box.button(press)->click();
    });
    QtPrompter prompter;
    result = prompter.Ask(kind, title, "first line\rsecond line", buttons, defaultButton);
    return seen;
}

TEST(QtPrompter, ShowsTheKindTextButtonsAndDefaultAsked) {
    MsgResult result{};
    BoxSeen seen = AskAndPress(MsgKind::Error, "", MsgButtons::AbortRetryIgnore, MsgResult::Retry,
                               QMessageBox::Ignore, result);
    EXPECT_EQ(seen.title, "Error");
    EXPECT_EQ(seen.text, "first line\nsecond line");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
    EXPECT_EQ(seen.defaultButton, QMessageBox::Retry);
    EXPECT_EQ(result, MsgResult::Ignore);

    seen = AskAndPress(MsgKind::Warning, "File Format Warning", MsgButtons::YesNo, MsgResult::No,
                       QMessageBox::Yes, result);
    EXPECT_EQ(seen.title, "File Format Warning");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.defaultButton, QMessageBox::No);
    EXPECT_EQ(result, MsgResult::Yes);

    seen = AskAndPress(MsgKind::Information, "", MsgButtons::OkCancel, MsgResult::Ok,
                       QMessageBox::Cancel, result);
    EXPECT_EQ(seen.title, "Information");
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(result, MsgResult::Cancel);
}

}  // namespace
}  // namespace velto::gui
