#pragma once

#include <QGroupBox>
#include <QString>
#include <exception>
#include <functional>
#include <string>

#include "window/Controls.h"

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace velto::gui {

// The system's texts break lines with "\r" (or "\r\n"); Qt wants "\n".
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);

// A radio group: a titled box of exclusive radio buttons whose items may change while the
// program runs. `columns` lays the items out in that many columns.
// A widget's place in the window's 100 % layout (QRect), and the scale the window is drawn at
// (double, on the window): the layout is drawn at that scale.
inline constexpr const char* kBaseGeometry = "velto_base_geometry";
inline constexpr const char* kContentScale = "velto_content_scale";

// The widget property naming a button's access keys, in order of preference: the first that
// occurs in the caption (whatever the caption is at the time) is underlined.
inline constexpr const char* kMnemonicKeys = "velto_mnemonic_keys";
// `caption` with an access key before the first of `keys` it holds; '&' shown as itself.
QString WithMnemonic(const QString& caption, const QString& keys);

class RadioGroupBox : public QGroupBox {
    Q_OBJECT

  public:
    explicit RadioGroupBox(QWidget* parent = nullptr, int columns = 1);

    // Rebuilds the buttons when the item texts differ from the ones shown.
    void SetItems(const std::vector<std::string>& items);
    // -1 leaves every button unchecked.
    void SetCheckedIndex(int index);
    int CheckedIndex() const;
    QAbstractButton* Item(int index) const;
    int ItemCount() const;
    QButtonGroup* Group() const { return group_; }

    // Called when the buttons were made afresh: whoever set the tab order sets it again. (Not a
    // signal: the binding blocks the box's signals while it brings the items up to date.)
    std::function<void()> onItemsChanged;

  private:
    // The group is one Tab stop, its checked button (the first when none is); the arrows move
    // between its buttons.
    void KeepOneTabStop();

    QButtonGroup* group_;
    QGridLayout* layout_;
    int columns_;
    std::vector<std::string> items_;
};

// Binds widgets to the window model's controls, both ways: each control's observers keep its
// widget up to date (visible, enabled, caption or text, colour, hint, items, selection), and
// the user's edits become the control's user actions. A model change that arrives while a
// widget is being updated is not sent back to the model. An exception that escapes a user
// action goes to the reporter, and the program goes on.
//
// The widgets may go before the controls: the observers hold guarded pointers.
class Binder {
  public:
    using ErrorReporter = std::function<void(const std::exception&)>;
    explicit Binder(ErrorReporter report) : report_(std::move(report)) {}

    void Bind(ui::Label& label, QLabel* widget);
    // A panel or group box: a frame whose caption, if any, is its title.
    void Bind(ui::Panel& panel, QGroupBox* widget);
    void BindFrame(ui::Panel& panel, QFrame* widget);
    // A window: its caption is the title, its hint the tooltip.
    void BindWindow(ui::Label& window, QWidget* widget);
    void Bind(ui::Edit& edit, QLineEdit* widget);
    void Bind(ui::CheckBox& box, QCheckBox* widget);
    void Bind(ui::RadioGroup& group, RadioGroupBox* widget);
    void Bind(ui::SpinEdit& spin, QSpinBox* widget);
    void Bind(ui::ComboBox& combo, QComboBox* widget);
    void Bind(ui::Button& button, QAbstractButton* widget);
    // A menu item; checkable, its check mark follows the control's.
    void Bind(ui::Button& item, QAction* action);
    // The grid's row 0 is the title row (the header); `popup` opens on a right click.
    void Bind(ui::Grid& grid, QTableWidget* widget, QMenu* popup);

    // Runs a user's action on the model, reporting what escapes it.
    void Run(const std::function<void()>& action) const;

  private:
    ErrorReporter report_;
};

}  // namespace velto::gui
