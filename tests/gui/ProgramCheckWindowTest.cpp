// The check of a HEX file as the window shows it before New: a real message box over the main
// window with the summary and the findings.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "GuiFixture.h"
#include "app/gui/QtPrompter.h"

namespace velto {
namespace {

using testing::GuiFixture;

// Runs `inspect` on the message box as soon as it is open.
void WhenBoxOpens(std::function<void(QMessageBox&)> inspect) {
    QTimer::singleShot(0, [inspect = std::move(inspect)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        inspect(*box);
    });
}

void Choose(QComboBox* combo, const char* text) {
    const int index = combo->findText(QString::fromLatin1(text));
    ASSERT_GE(index, 0) << text;
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex item = view->model()->index(index, combo->modelColumn());
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    ASSERT_EQ(combo->currentText(), text);
}

// Browse for the HEX file, choose the family and the device, type a description.
void SetUpNew(GuiFixture& f, const char* hexFile, int family, const char* device) {
    f.prompter.ExpectFile(std::string(VELTO_TEST_DATA) + "/slot/" + hexFile);
    f.Click("BrowseHexButton");
    QTest::mouseClick(f.Find<gui::RadioGroupBox>("FamilyGroup")->Item(family), Qt::LeftButton);
    Choose(f.Find<QComboBox>("DeviceCombo"), device);
    auto* description = f.Find<QLineEdit>("DescriptionEdit");
    description->selectAll();
    QTest::keyClicks(description, "Checked");
}

struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

BoxSeen Seen(const QMessageBox& box) {
    return {box.windowTitle(), box.text(), box.icon(), box.standardButtons()};
}

TEST(ProgramCheckWindow, NewShowsTheSummaryOfAProgramThatFits) {
    GuiFixture f(3);
    ASSERT_TRUE(f.Start());
    gui::QtPrompter boxes([&f] { return &f.Window(); });
    f.prompter.reviews = &boxes;
    SetUpNew(f, "pic18f4550_blink.hex", ui::kFamily18F, "PIC18F4550");
    BoxSeen seen;
    WhenBoxOpens([&seen](QMessageBox& box) {
        seen = Seen(box);
        testing::SaveScreenshot(box, "program-check-summary-before-new");
        box.button(QMessageBox::Ok)->click();
    });
    f.prompter.Expect(MsgKind::Information, "", "Program loaded successfully", MsgButtons::Ok,
                      MsgResult::Ok);
    f.Click("NewSlotButton");
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(seen.title, "Program Check");
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_TRUE(
        seen.text.startsWith("pic18f4550_blink.hex for PIC18F4550 (PIC18F)\n"
                             "Program memory: 10 of 32768 bytes used\n"))
        << seen.text.toStdString();
    EXPECT_TRUE(
        seen.text.endsWith("Nothing in the file that does not fit PIC18F4550.\n\n"
                           "Build the slot?"));
    EXPECT_EQ(f.Find<QTableWidget>("SlotGrid")->rowCount(), 1);
}

// The PIC18F4550 program given to a PIC18F46K22: asked about, No writes nothing.
TEST(ProgramCheckWindow, NewAsksAboutAProgramForAnotherDevice) {
    GuiFixture f(3);
    ASSERT_TRUE(f.Start());
    const auto before = f.bridge.State().dataFlash;
    gui::QtPrompter boxes([&f] { return &f.Window(); });
    f.prompter.reviews = &boxes;
    SetUpNew(f, "pic18f4550_blink.hex", ui::kFamily18K, "PIC18F46K22");
    BoxSeen seen;
    WhenBoxOpens([&seen](QMessageBox& box) {
        seen = Seen(box);
        testing::SaveScreenshot(box, "program-check-warning-before-new");
        box.button(QMessageBox::No)->click();
    });
    f.Click("NewSlotButton");
    EXPECT_TRUE(f.prompter.AllShown());
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(
        seen.text.contains("Warning: pic18f4550_blink.hex sets bits 0x24 of the "
                           "configuration byte at 0x300000 (0x24) that PIC18F46K22 does "
                           "not implement"))
        << seen.text.toStdString();
    EXPECT_TRUE(seen.text.endsWith("Build the slot anyway?"));
    EXPECT_TRUE(f.bridge.State().dataFlash == before);
    EXPECT_EQ(f.Find<QTableWidget>("SlotGrid")->rowCount(), 0);
}

}  // namespace
}  // namespace velto
