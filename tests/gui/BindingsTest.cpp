#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "app/gui/Bindings.h"

namespace velto::gui {
namespace {

// A window to put the widgets in, shown and active so clicks and focus reach them, and a
// binder whose reports are collected.
class BindingFixture : public ::testing::Test {
  protected:
    BindingFixture() : binder([this](const std::exception& e) { reports.push_back(e.what()); }) {
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // A click on a check box's square (the widget is wider than its caption).
    static void ClickBox(QCheckBox* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    template <typename W>
    W* Place(W* widget) {
        widget->setParent(&window);
        widget->setGeometry(10, 10, 300, 120);
        widget->show();
        return widget;
    }

    QWidget window;
    std::vector<std::string> reports;
    Binder binder;
};

using Bindings = BindingFixture;

TEST_F(Bindings, ALabelFollowsCaptionVisibilityHintAndColour) {
    ui::Label label("StoredFileNameLabel", "first");
    auto* widget = Place(new QLabel);
    binder.Bind(label, widget);
    EXPECT_EQ(widget->text(), "first");
    label.SetCaption("Read Filename (No path) : ");
    label.SetHint("one\r\ntwo");
    label.SetColour(ui::TextColour::Red);
    EXPECT_EQ(widget->text(), "Read Filename (No path) : ");
    EXPECT_EQ(widget->toolTip(), "one\ntwo");
    EXPECT_EQ(widget->palette().color(QPalette::WindowText), QColor(Qt::red));
    label.SetColour(ui::TextColour::Normal);
    EXPECT_NE(widget->palette().color(QPalette::WindowText), QColor(Qt::red));
    label.Hide();
    EXPECT_FALSE(widget->isVisible());
    label.SetEnabled(false);
    EXPECT_FALSE(widget->isEnabled());
    label.SetLeft(123);
    EXPECT_EQ(widget->x(), 123);
}

TEST_F(Bindings, ACheckBoxRunsItsHandlerOncePerChangeWhoeverMakesIt) {
    ui::CheckBox box("MatchDeviceIdCheck", "Match Device ID", false);
    int clicks = 0;
    box.OnClick = [&] { ++clicks; };
    auto* widget = Place(new QCheckBox);
    binder.Bind(box, widget);
    EXPECT_EQ(widget->text(), "Match Device ID");

    box.SetChecked(true);
    EXPECT_TRUE(widget->isChecked());
    EXPECT_EQ(clicks, 1) << "the widget's update must not come back as a second change";

    ClickBox(widget);
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(clicks, 2);
}

TEST_F(Bindings, ACheckBoxShowsWhatItsHandlerDecided) {
    ui::CheckBox box("ProgramUserIdCheck", "Program User ID", false);
    // A handler that refuses the option (the device does not have it).
    box.OnClick = [&] { box.SetChecked(false); };
    auto* widget = Place(new QCheckBox);
    binder.Bind(box, widget);
    ClickBox(widget);
    EXPECT_FALSE(box.Checked());
    EXPECT_FALSE(widget->isChecked());
}

TEST_F(Bindings, ARadioGroupFollowsItemsAddedRemovedAndDisabledAtRunTime) {
    ui::RadioGroup group("FamilyGroup", "PIC Family", {"PIC18F", "PIC16F-PIC12F", "PIC18 J "}, 0);
    int clicks = 0;
    group.OnClick = [&] { ++clicks; };
    auto* widget = Place(new RadioGroupBox);
    binder.Bind(group, widget);
    EXPECT_EQ(widget->title(), "PIC Family");
    ASSERT_EQ(widget->ItemCount(), 3);
    EXPECT_EQ(widget->CheckedIndex(), 0);

    group.AddItem("PIC18 K ");
    ASSERT_EQ(widget->ItemCount(), 4);
    EXPECT_EQ(widget->Item(3)->text(), "PIC18 K ");
    EXPECT_EQ(widget->CheckedIndex(), 0) << "adding keeps the selection";

    group.SetItemEnabled(1, false);
    EXPECT_FALSE(widget->Item(1)->isEnabled());
    EXPECT_TRUE(widget->Item(2)->isEnabled());

    QTest::mouseClick(widget->Item(3), Qt::LeftButton);
    EXPECT_EQ(group.ItemIndex(), 3);
    EXPECT_EQ(clicks, 1);

    group.RemoveItem(3);
    EXPECT_EQ(widget->ItemCount(), 3);
    EXPECT_EQ(widget->CheckedIndex(), -1) << "the removed item was selected";
    EXPECT_EQ(clicks, 1);

    group.SetItemIndex(2);
    EXPECT_EQ(widget->CheckedIndex(), 2);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Bindings, ASpinEditTakesTheUsersValueAndKeepsItsRange) {
    ui::SpinEdit spin("PageDelaySpin", 1, 255, 40);
    std::vector<std::int32_t> changes;
    spin.OnChange = [&] { changes.push_back(spin.Value()); };
    auto* widget = Place(new QSpinBox);
    binder.Bind(spin, widget);
    EXPECT_EQ(widget->minimum(), 1);
    EXPECT_EQ(widget->maximum(), 255);
    EXPECT_EQ(widget->value(), 40);

    spin.SetValue(60);
    EXPECT_EQ(widget->value(), 60);
    EXPECT_EQ(changes, (std::vector<std::int32_t>{60}));

    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Up);
    EXPECT_EQ(spin.Value(), 61);
    EXPECT_EQ(changes, (std::vector<std::int32_t>{60, 61}));
}

TEST_F(Bindings, ADropDownRunsItsHandlerOnlyForTheUsersChoice) {
    ui::ComboBox combo("LinkSpeedCombo", {"0 - Fastest", "1 - Fast", "2 - Medium Fast"}, 1, false);
    int changes = 0;
    combo.OnChange = [&] { ++changes; };
    auto* widget = Place(new QComboBox);
    binder.Bind(combo, widget);
    ASSERT_EQ(widget->count(), 3);
    EXPECT_EQ(widget->currentIndex(), 1);

    combo.SetItemIndex(0);
    EXPECT_EQ(widget->currentIndex(), 0);
    EXPECT_EQ(changes, 0) << "a selection by code runs nothing";

    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Down);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(Bindings, ASortedDropDownShowsTheModelsOrder) {
    ui::ComboBox combo("DeviceCombo", {}, -1, true);
    auto* widget = Place(new QComboBox);
    binder.Bind(combo, widget);
    combo.AddItem("PIC18F452");
    combo.AddItem("PIC18F2520");
    combo.SetItemIndex(combo.IndexOf("PIC18F452"));
    ASSERT_EQ(widget->count(), 2);
    EXPECT_EQ(widget->itemText(0), "PIC18F2520");
    EXPECT_EQ(widget->currentText(), "PIC18F452");
    combo.Clear();
    EXPECT_EQ(widget->count(), 0);
    EXPECT_EQ(widget->currentIndex(), -1);
}

TEST_F(Bindings, AnEditTakesTheUsersTypingAndReportsTheFocus) {
    ui::Edit edit("HexFileEdit", "");
    int changes = 0;
    int enters = 0;
    edit.OnChange = [&] { ++changes; };
    edit.OnEnter = [&] { ++enters; };
    auto* widget = Place(new QLineEdit);
    binder.Bind(edit, widget);

    edit.SetText("prog.hex");
    EXPECT_EQ(widget->text(), "prog.hex");
    EXPECT_EQ(changes, 1);

    widget->setFocus();
    EXPECT_EQ(enters, 1);
    widget->selectAll();
    QTest::keyClicks(widget, "ab");
    EXPECT_EQ(edit.Text(), "ab");
    EXPECT_EQ(changes, 3) << "one change per key, as the user types";

    edit.SetReadOnly(true);
    edit.SetMaxLength(28);
    EXPECT_TRUE(widget->isReadOnly());
    EXPECT_EQ(widget->maxLength(), 28);
}

TEST_F(Bindings, AButtonIsPressedOnlyWhenItCanBe) {
    ui::Button button("NewSlotButton", "New");
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    auto* widget = Place(new QPushButton);
    binder.Bind(button, widget);
    EXPECT_EQ(widget->text(), "New");
    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    button.SetEnabled(false);
    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    button.SetCaption("Load");
    EXPECT_EQ(widget->text(), "Load");
}

TEST_F(Bindings, AMenuItemCarriesTheCheckMarkItsHandlerSets) {
    ui::Button item("ShowDetailsAction", "Show Slot Details");
    item.OnClick = [&] { item.SetChecked(!item.Checked()); };
    QMenu menu;
    QAction* action = menu.addAction(QString());
    binder.Bind(item, action);
    EXPECT_EQ(action->text(), "Show Slot Details");
    EXPECT_FALSE(action->isCheckable()) << "an unchecked item shows no box";
    action->trigger();
    EXPECT_TRUE(item.Checked());
    EXPECT_TRUE(action->isChecked());
    action->trigger();
    EXPECT_FALSE(item.Checked());
    EXPECT_FALSE(action->isChecked());
    EXPECT_FALSE(action->isCheckable());
    item.Hide();
    EXPECT_FALSE(action->isVisible());
}

TEST_F(Bindings, AGridShowsItsRowsBelowTheTitleAndReportsTheUsersClick) {
    ui::Grid grid("SlotGrid", {231, 132, 90});
    grid.SetCell(0, 0, "Description");
    grid.SetCell(1, 0, "Filename");
    grid.SetCell(2, 0, "Device");
    int clicks = 0;
    grid.OnClick = [&] { ++clicks; };
    auto* widget = Place(new QTableWidget);
    QMenu popup;
    binder.Bind(grid, widget, &popup);
    EXPECT_EQ(widget->rowCount(), 0);
    EXPECT_EQ(widget->horizontalHeaderItem(1)->text(), "Filename");
    EXPECT_EQ(widget->columnWidth(0), 231);

    grid.SetRowCount(3);
    grid.SetCell(0, 1, "001 First");
    grid.SetCell(0, 2, "002 Second");
    grid.SetCell(2, 2, "PIC18F452");
    grid.SetRow(2);
    ASSERT_EQ(widget->rowCount(), 2);
    EXPECT_EQ(widget->item(1, 0)->text(), "002 Second");
    EXPECT_EQ(widget->item(1, 2)->text(), "PIC18F452");
    EXPECT_EQ(widget->currentRow(), 1);
    EXPECT_EQ(clicks, 0) << "a selection by code runs nothing";

    const QRect cell = widget->visualItemRect(widget->item(0, 1));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(clicks, 1) << "one click, one handler run";

    // A click below the last row leaves the slot selected, as the model still has it.
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                      QPoint(4, widget->viewport()->height() - 4));
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(widget->selectedItems().size(), 3);
    EXPECT_EQ(widget->selectedItems().front()->row(), 0);

    grid.SetRowCount(1);
    EXPECT_EQ(widget->rowCount(), 0);
    EXPECT_EQ(widget->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(Bindings, AnExceptionFromAHandlerIsReportedAndTheWidgetShowsTheModel) {
    ui::CheckBox box("PreserveDataCheck", "Preserve Data Memory", false);
    box.OnClick = [] { throw std::runtime_error("Device not in list"); };
    auto* widget = Place(new QCheckBox);
    binder.Bind(box, widget);
    ClickBox(widget);
    EXPECT_EQ(reports, (std::vector<std::string>{"Device not in list"}));
    EXPECT_EQ(widget->isChecked(), box.Checked());
}

TEST_F(Bindings, AControlMayChangeAfterItsWidgetIsGone) {
    ui::Label label("SlotStatusLabel", "Click New Program");
    auto* widget = Place(new QLabel);
    binder.Bind(label, widget);
    delete widget;
    label.SetCaption("Loaded");
    SUCCEED();
}

TEST(TextForQt, LineBreaksBecomeNewLines) {
    EXPECT_EQ(ToQt("a\rb\r\nc\nd"), "a\nb\nc\nd");
    EXPECT_EQ(FromQt(ToQt("Prüfung.hex")), "Prüfung.hex");
}

}  // namespace
}  // namespace velto::gui
