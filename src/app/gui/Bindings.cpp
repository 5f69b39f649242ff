#include "app/gui/Bindings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

namespace velto::gui {

QString ToQt(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

std::string FromQt(const QString& text) {
    return text.toStdString();
}

namespace {

// Calls `refresh` now and after every change of the control, while the widget lives. Signals
// the widget emits while it is brought up to date are blocked, so nothing echoes back.
template <typename Widget, typename Refresh>
void Follow(ui::Control& control, Widget* widget, Refresh refresh) {
    QPointer<Widget> guarded(widget);
    auto update = [guarded, refresh] {
        if (guarded) {
            const QSignalBlocker blocker(guarded.data());
            refresh(guarded.data());
        }
    };
    update();
    control.Subscribe(update);
}

// Shows every event of a widget to `filter` before the widget sees it; true consumes it.
class EventWatcher : public QObject {
  public:
    EventWatcher(QObject* watched, std::function<bool(QEvent*)> filter)
        : QObject(watched), filter_(std::move(filter)) {
        watched->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return filter_(event) || QObject::eventFilter(watched, event);
    }

  private:
    std::function<bool(QEvent*)> filter_;
};

// What the mouse is doing on the grid: whether a button is down, and whether this press has
// already made another row current.
struct GridPress {
    bool down = false;
    bool movedRow = false;
};

void ApplyCommon(const ui::Control& control, QWidget* widget) {
    // Only a change is applied: each explicit show or hide costs a relayout.
    if (widget->isHidden() == control.Visible()) {
        widget->setVisible(control.Visible());
    }
    widget->setEnabled(control.Enabled());
    widget->setToolTip(ToQt(control.Hint()));
    if (control.Left() != 0) {
        // The model places the control in the window's own 100 % layout; a window drawn larger
        // or smaller moves it by the same scale.
        QRect base = widget->property(kBaseGeometry).toRect();
        const double scale = widget->window()->property(kContentScale).isValid()
                                 ? widget->window()->property(kContentScale).toDouble()
                                 : 1.0;
        if (base.isValid()) {
            base.moveLeft(control.Left());
            widget->setProperty(kBaseGeometry, base);
        }
        const int left = static_cast<int>(std::lround(control.Left() * scale));
        if (widget->x() != left) {
            widget->move(left, widget->y());
        }
    }
}

void ApplyColour(ui::TextColour colour, QWidget* widget) {
    QPalette palette;
    switch (colour) {
        case ui::TextColour::Normal:
            widget->setPalette(QPalette());
            return;
        case ui::TextColour::Grey:
            palette = widget->palette();
            palette.setColor(QPalette::WindowText,
                             palette.color(QPalette::Disabled, QPalette::WindowText));
            break;
        case ui::TextColour::Red:
            palette = widget->palette();
            palette.setColor(QPalette::WindowText, Qt::red);
            break;
    }
    widget->setPalette(palette);
}

void ApplyCaptioned(const ui::Captioned& control, QWidget* widget) {
    ApplyCommon(control, widget);
    ApplyColour(control.Colour(), widget);
}

// Runs the control's OnEnter when its widget takes the focus.
class FocusWatcher : public QObject {
  public:
    FocusWatcher(QObject* parent, std::function<void()> onFocus)
        : QObject(parent), onFocus_(std::move(onFocus)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            onFocus_();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> onFocus_;
};

}  // namespace

RadioGroupBox::RadioGroupBox(QWidget* parent, int columns)
    : QGroupBox(parent),
      group_(new QButtonGroup(this)),
      layout_(new QGridLayout(this)),
      columns_(columns) {
    layout_->setContentsMargins(4, 0, 2, 2);
    layout_->setVerticalSpacing(0);
    connect(group_, &QButtonGroup::idToggled, this, [this] { KeepOneTabStop(); });
}

void RadioGroupBox::KeepOneTabStop() {
    const QList<QAbstractButton*> buttons = group_->buttons();
    QAbstractButton* stop = group_->checkedButton();
    if (stop == nullptr && !buttons.isEmpty()) {
        stop = buttons.front();
    }
    for (QAbstractButton* button : buttons) {
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void RadioGroupBox::SetItems(const std::vector<std::string>& items) {
    if (items == items_) {
        return;
    }
    const int checked = CheckedIndex();
    for (QAbstractButton* button : group_->buttons()) {
        group_->removeButton(button);
        delete button;
    }
    items_ = items;
    const int count = static_cast<int>(items.size());
    const int rows = (count + columns_ - 1) / columns_;
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(ToQt(items[static_cast<std::size_t>(i)]), this);
        button->setObjectName(QStringLiteral("%1_%2").arg(objectName()).arg(i));
        group_->addButton(button, i);
        layout_->addWidget(button, rows > 0 ? i % rows : 0, rows > 0 ? i / rows : 0);
    }
    SetCheckedIndex(checked < count ? checked : -1);
    KeepOneTabStop();
    if (onItemsChanged) {
        onItemsChanged();
    }
}

void RadioGroupBox::SetCheckedIndex(int index) {
    if (index == CheckedIndex()) {
        return;
    }
    if (QAbstractButton* button = group_->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last checked button.
    group_->setExclusive(false);
    for (QAbstractButton* button : group_->buttons()) {
        button->setChecked(false);
    }
    group_->setExclusive(true);
}

int RadioGroupBox::CheckedIndex() const {
    return group_->checkedId();
}

QAbstractButton* RadioGroupBox::Item(int index) const {
    return group_->button(index);
}

int RadioGroupBox::ItemCount() const {
    return static_cast<int>(group_->buttons().size());
}

void Binder::Run(const std::function<void()>& action) const {
    try {
        action();
    } catch (const std::bad_alloc&) {
        // The library's own text ("std::bad_alloc") tells a user nothing.
        if (report_) {
            report_(std::runtime_error("Not enough memory for this command"));
        }
    } catch (const std::exception& e) {
        if (report_) {
            report_(e);
        }
    }
}

void Binder::Bind(ui::Label& label, QLabel* widget) {
    Follow(label, widget, [&label](QLabel* w) {
        ApplyCaptioned(label, w);
        w->setText(ToQt(label.Caption()));
    });
}

void Binder::Bind(ui::Panel& panel, QGroupBox* widget) {
    Follow(panel, widget, [&panel](QGroupBox* w) {
        ApplyCaptioned(panel, w);
        w->setTitle(ToQt(panel.Caption()));
    });
}

void Binder::BindFrame(ui::Panel& panel, QFrame* widget) {
    Follow(panel, widget, [&panel](QFrame* w) { ApplyCaptioned(panel, w); });
}

void Binder::BindWindow(ui::Label& window, QWidget* widget) {
    Follow(window, widget, [&window](QWidget* w) {
        w->setWindowTitle(ToQt(window.Caption()));
        w->setToolTip(ToQt(window.Hint()));
    });
}

void Binder::Bind(ui::Edit& edit, QLineEdit* widget) {
    Follow(edit, widget, [&edit](QLineEdit* w) {
        ApplyCommon(edit, w);
        w->setReadOnly(edit.ReadOnly());
        w->setMaxLength(edit.MaxLength() == 0 ? 32767 : static_cast<int>(edit.MaxLength()));
        QPalette palette;
        if (edit.ReadOnly()) {
            palette = w->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        }
        w->setPalette(palette);
        const QString text = ToQt(edit.Text());
        if (w->text() != text) {
            w->setText(text);
        }
    });
    QObject::connect(widget, &QLineEdit::textEdited, widget,
                     [binder = *this, &edit](const QString& text) {
                         binder.Run([&] { edit.SetText(FromQt(text)); });
                     });
    widget->installEventFilter(new FocusWatcher(widget, [binder = *this, &edit] {
        if (edit.OnEnter) {
            binder.Run(edit.OnEnter);
        }
    }));
}

void Binder::Bind(ui::CheckBox& box, QCheckBox* widget) {
    Follow(box, widget, [&box](QCheckBox* w) {
        ApplyCaptioned(box, w);
        w->setText(ToQt(box.Caption()));
        w->setChecked(box.Checked());
    });
    QObject::connect(widget, &QCheckBox::clicked, widget,
                     [binder = *this, &box, widget](bool checked) {
                         binder.Run([&] { box.SetChecked(checked); });
                         // A handler may have refused the change; show what the model holds.
                         if (widget->isChecked() != box.Checked()) {
                             const QSignalBlocker blocker(widget);
                             widget->setChecked(box.Checked());
                         }
                     });
}

void Binder::Bind(ui::RadioGroup& group, RadioGroupBox* widget) {
    Follow(group, widget, [&group](RadioGroupBox* w) {
        ApplyCaptioned(group, w);
        w->setTitle(ToQt(group.Caption()));
        w->SetItems(group.Items());
        for (int i = 0; i < w->ItemCount(); ++i) {
            w->Item(i)->setEnabled(group.ItemEnabled(i));
        }
        w->SetCheckedIndex(group.ItemIndex());
    });
    QObject::connect(widget->Group(), &QButtonGroup::idClicked, widget,
                     [binder = *this, &group, widget](int id) {
                         binder.Run([&] { group.SetItemIndex(id); });
                         if (widget->CheckedIndex() != group.ItemIndex()) {
                             const QSignalBlocker blocker(widget->Group());
                             widget->SetCheckedIndex(group.ItemIndex());
                         }
                     });
}

void Binder::Bind(ui::SpinEdit& spin, QSpinBox* widget) {
    Follow(spin, widget, [&spin](QSpinBox* w) {
        ApplyCommon(spin, w);
        w->setRange(spin.Min(), spin.Max());
        w->setValue(spin.Value());
    });
    QObject::connect(widget, &QSpinBox::valueChanged, widget, [binder = *this, &spin](int value) {
        binder.Run([&] { spin.SetValue(value); });
    });
}

void Binder::Bind(ui::ComboBox& combo, QComboBox* widget) {
    Follow(combo, widget, [&combo](QComboBox* w) {
        ApplyCommon(combo, w);
        QStringList items;
        for (const std::string& item : combo.Items()) {
            items << ToQt(item);
        }
        QStringList shown;
        for (int i = 0; i < w->count(); ++i) {
            shown << w->itemText(i);
        }
        if (shown != items) {
            w->clear();
            w->addItems(items);
        }
        w->setCurrentIndex(combo.ItemIndex());
    });
    QObject::connect(widget, &QComboBox::activated, widget, [binder = *this, &combo](int index) {
        binder.Run([&] { combo.UserSelect(index); });
    });
}

QString WithMnemonic(const QString& caption, const QString& keys) {
    QString text = caption;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    for (const QChar key : keys) {
        const qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            return text.insert(at, QLatin1Char('&'));
        }
    }
    return text;
}

void Binder::Bind(ui::Button& button, QAbstractButton* widget) {
    Follow(button, widget, [&button](QAbstractButton* w) {
        ApplyCaptioned(button, w);
        // The caption is the model's; the access key is the desktop's own addition.
        w->setText(WithMnemonic(ToQt(button.Caption()), w->property(kMnemonicKeys).toString()));
        w->setIcon(button.Glyph().empty() ? QIcon() : QIcon(ToQt(button.Glyph())));
    });
    QObject::connect(widget, &QAbstractButton::clicked, widget,
                     [binder = *this, &button] { binder.Run([&] { button.Click(); }); });
}

void Binder::Bind(ui::Button& item, QAction* action) {
    Follow(item, action, [&item](QAction* a) {
        a->setVisible(item.Visible());
        a->setEnabled(item.Enabled());
        a->setText(ToQt(item.Caption()));
        a->setToolTip(ToQt(item.Hint()));
        // Only a checked item shows a mark; the others are plain commands, with no box.
        a->setCheckable(item.Checked());
        a->setChecked(item.Checked());
    });
    QObject::connect(action, &QAction::triggered, action, [binder = *this, &item, action] {
        binder.Run([&] { item.Click(); });
        // The check mark is the handler's to set.
        const QSignalBlocker blocker(action);
        action->setChecked(item.Checked());
    });
}

void Binder::Bind(ui::Grid& grid, QTableWidget* widget, QMenu* popup) {
    widget->setSelectionBehavior(QAbstractItemView::SelectRows);
    widget->setSelectionMode(QAbstractItemView::SingleSelection);
    widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widget->verticalHeader()->hide();
    // Fixed pitch, at the size of the window's other texts.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(widget->font().pointSizeF());
    widget->setFont(fixed);
    widget->setColumnCount(grid.ColCount());
    for (int c = 0; c < grid.ColCount(); ++c) {
        widget->setColumnWidth(c, grid.ColumnWidths()[static_cast<std::size_t>(c)]);
    }
    Follow(grid, widget, [&grid](QTableWidget* w) {
        ApplyCommon(grid, w);
        QStringList titles;
        for (int c = 0; c < grid.ColCount(); ++c) {
            titles << ToQt(grid.Cell(c, 0));
        }
        w->setHorizontalHeaderLabels(titles);
        w->setRowCount(grid.RowCount() - 1);
        for (int r = 1; r < grid.RowCount(); ++r) {
            for (int c = 0; c < grid.ColCount(); ++c) {
                const QString text = ToQt(grid.Cell(c, r));
                QTableWidgetItem* item = w->item(r - 1, c);
                if (item == nullptr) {
                    w->setItem(r - 1, c, new QTableWidgetItem(text));
                } else if (item->text() != text) {
                    item->setText(text);
                }
            }
        }
        if (grid.Row() >= 1) {
            w->setCurrentCell(grid.Row() - 1, grid.Col());
        } else {
            w->clearSelection();
        }
    });
    // A click beside the rows clears the view's selection; the grid keeps its selected row.
    QObject::connect(widget, &QTableWidget::itemSelectionChanged, widget, [widget, &grid] {
        if (widget->selectedItems().isEmpty() && grid.Row() >= 1 &&
            grid.Row() - 1 < widget->rowCount()) {
            const QSignalBlocker blocker(widget);
            widget->setCurrentCell(grid.Row() - 1, grid.Col());
        }
    });
    // Whatever makes a row current (a click with either button, a drag, the keys) makes it the
    // grid's selected slot at once, so the row the commands act on is always the row
    // highlighted. A press that moved the current row has run the handler already; its release
    // runs nothing more, while a click on the current row runs it again (Show Slot Details).
    auto press = std::make_shared<GridPress>();
    new EventWatcher(widget->viewport(), [press](QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress) {
            press->down = true;
            press->movedRow = false;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            press->down = false;
        }
        return false;
    });
    // Home and End go to the first and last slot, as in a list: the grid's rows are slots.
    new EventWatcher(widget, [widget](QEvent* event) {
        if (event->type() != QEvent::KeyPress || widget->rowCount() == 0) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Home && key != Qt::Key_End) {
            return false;
        }
        widget->setCurrentCell(key == Qt::Key_Home ? 0 : widget->rowCount() - 1,
                               std::max(widget->currentColumn(), 0));
        return true;
    });
    QObject::connect(widget, &QTableWidget::currentCellChanged, widget,
                     [binder = *this, &grid, press](int row, int col, int, int) {
                         if (row < 0 || col < 0) {
                             return;
                         }
                         if (row + 1 == grid.Row()) {
                             grid.SetCol(col);
                             return;
                         }
                         press->movedRow = press->down;
                         binder.Run([&] { grid.UserClick(col, row + 1); });
                     });
    QObject::connect(widget, &QTableWidget::cellClicked, widget,
                     [binder = *this, &grid, press](int row, int col) {
                         if (press->movedRow && row + 1 == grid.Row()) {
                             grid.SetCol(col);
                             return;
                         }
                         binder.Run([&] { grid.UserClick(col, row + 1); });
                     });
    if (popup != nullptr) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(widget, &QWidget::customContextMenuRequested, widget,
                         [widget, popup](const QPoint& at) {
                             popup->popup(widget->viewport()->mapToGlobal(at));
                         });
    }
}

}  // namespace velto::gui
