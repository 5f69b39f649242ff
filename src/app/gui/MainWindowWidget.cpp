#include "app/gui/MainWindowWidget.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTableWidget>

#include "app/gui/ParallelPorts.h"
#include "contents/ProgramEntries.h"

namespace velto::gui {

namespace {

struct Place {
    int x, y, w, h;
};

template <typename Widget>
Widget* Make(QWidget* parent, const ui::Control& control, Place at) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromStdString(control.Name()));
    widget->setGeometry(at.x, at.y, at.w, at.h);
    return widget;
}

QFrame* MakeFrame(QWidget* parent, const ui::Control& control, Place at) {
    auto* frame = Make<QFrame>(parent, control, at);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

void Bold(QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

}  // namespace

void ApplyLoaderLook(QApplication& app) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        app.setStyle(fusion);
    }
    QFont font = app.font();
    font.setPointSize(8);
    app.setFont(font);
}

MainWindowWidget::MainWindowWidget(TMainForm& form, Prompter& prompter)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      portLister([] { return PresentParallelPorts(); }),
      form_(form),
      prompter_(prompter),
      binder_([&form](const std::exception& e) { form.ReportEscaped(e); }) {
    setObjectName(QStringLiteral("MainForm"));
    setFixedSize(kMainWidth, kMainHeight);
    BuildControls();
    BuildShortcuts();
    eraseOptions_ = new EraseOptionsDialog(form_.EraseOps, binder_, this);
    find_ = new FindDialog(this);
    find_->onShow = [this] { form_.RunGuarded([this] { form_.Slots().FindDialog1Show(); }); };
    find_->onFind = [this](const std::string& text, bool matchCase, bool wholeWord) {
        form_.RunGuarded([&] { form_.Slots().FindDialog1Find(text, matchCase, wholeWord); });
    };
}

MainWindowWidget::~MainWindowWidget() = default;

void MainWindowWidget::BuildControls() {
    ui::MainWindow& m = form_.Window;
    Binder& b = binder_;
    QWidget* p = this;
    b.BindWindow(m.Window, this);

    // Frames first, so the controls placed over them stay on top. The two option groups hold
    // their controls, so that hiding or disabling a group does the same to what is inside it.
    QFrame* groupBox1 = MakeFrame(p, m.GroupBox1, {8, 250, 146, 118});
    b.BindFrame(m.GroupBox1, groupBox1);
    QFrame* groupBox2 = MakeFrame(p, m.GroupBox2, {158, 250, 188, 118});
    b.BindFrame(m.GroupBox2, groupBox2);
    QFrame* panel2 = MakeFrame(p, m.Panel2, {8, 420, 338, 70});
    b.BindFrame(m.Panel2, panel2);
    QFrame* panel1 = MakeFrame(p, m.Panel1, {352, 380, 526, 64});
    b.BindFrame(m.Panel1, panel1);

    // The HEX file and the device.
    b.Bind(m.Label20, Make<QLabel>(p, m.Label20, {8, 2, 338, 16}));
    b.Bind(m.Label1, Make<QLabel>(p, m.Label1, {8, 20, 120, 16}));
    b.Bind(m.Edit1, Make<QLineEdit>(p, m.Edit1, {8, 38, 258, 24}));
    b.Bind(m.Button1, Make<QPushButton>(p, m.Button1, {272, 37, 74, 26}));
    auto* family = new RadioGroupBox(p);
    family->setObjectName(QStringLiteral("family"));
    family->setGeometry(8, 66, 128, 104);
    b.Bind(m.family, family);
    b.Bind(m.Device, Make<QLabel>(p, m.Device, {142, 68, 120, 16}));
    b.Bind(m.deviceList, Make<QComboBox>(p, m.deviceList, {142, 86, 204, 24}));

    // Options.
    b.Bind(m.matchDeviceID, Make<QCheckBox>(p, m.matchDeviceID, {142, 114, 204, 19}));
    b.Bind(m.VerifyConfig, Make<QCheckBox>(p, m.VerifyConfig, {142, 133, 204, 19}));
    b.Bind(m.unusedFuses, Make<QCheckBox>(p, m.unusedFuses, {142, 152, 204, 19}));
    b.Bind(m.progUserID, Make<QCheckBox>(p, m.progUserID, {142, 171, 204, 19}));
    b.Bind(m.DataSave, Make<QCheckBox>(p, m.DataSave, {142, 190, 204, 19}));
    b.Bind(m.bootSave, Make<QCheckBox>(p, m.bootSave, {142, 209, 204, 19}));
    b.Bind(m.VDD_Voltage, Make<QCheckBox>(p, m.VDD_Voltage, {142, 228, 204, 19}));
    b.Bind(m.BulkErase, Make<QCheckBox>(p, m.BulkErase, {8, 174, 130, 19}));

    auto* programOps = new RadioGroupBox(groupBox1);
    programOps->setObjectName(QStringLiteral("ProgramOps"));
    programOps->setGeometry(2, 2, 142, 66);
    b.Bind(m.ProgramOps, programOps);
    auto* label5 = Make<QLabel>(groupBox1, m.Label5, {6, 70, 136, 46});
    label5->setWordWrap(true);
    label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    b.Bind(m.Label5, label5);
    auto* progMode = new RadioGroupBox(groupBox2);
    progMode->setObjectName(QStringLiteral("progMode"));
    progMode->setGeometry(2, 2, 184, 50);
    b.Bind(m.progMode, progMode);
    auto* progModeLabel = Make<QLabel>(groupBox2, m.Progmodelabel, {6, 56, 178, 58});
    progModeLabel->setWordWrap(true);
    progModeLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    b.Bind(m.Progmodelabel, progModeLabel);

    b.Bind(m.Label2, Make<QLabel>(p, m.Label2, {8, 370, 338, 16}));
    b.Bind(m.Label3, Make<QLabel>(p, m.Label3, {8, 385, 338, 16}));
    b.Bind(m.Label4, Make<QLabel>(p, m.Label4, {8, 400, 338, 16}));

    // Profiles and the program count.
    auto* label18 = Make<QLabel>(p, m.Label18, {16, 424, 184, 16});
    Bold(label18);
    b.Bind(m.Label18, label18);
    b.Bind(m.LoadProfile, Make<QPushButton>(p, m.LoadProfile, {16, 448, 84, 28}));
    b.Bind(m.SaveProfile, Make<QPushButton>(p, m.SaveProfile, {104, 448, 84, 28}));
    b.Bind(m.limitPrograms, Make<QCheckBox>(p, m.limitPrograms, {194, 422, 150, 20}));
    b.Bind(m.Label7, Make<QLabel>(p, m.Label7, {194, 444, 150, 16}));
    b.Bind(m.ProgCount, Make<QSpinBox>(p, m.ProgCount, {194, 462, 80, 24}));

    // Controls no rule shows.
    b.Bind(m.upload, Make<QPushButton>(p, m.upload, {8, 493, 70, 24}));
    b.Bind(m.Button3, Make<QPushButton>(p, m.Button3, {82, 493, 70, 24}));
    b.Bind(m.Button2, Make<QPushButton>(p, m.Button2, {156, 493, 96, 24}));
    b.Bind(m.PortButton, Make<QPushButton>(p, m.PortButton, {256, 493, 84, 24}));

    // The slot list.
    auto* label19 = Make<QLabel>(p, m.Label19, {352, 2, 200, 16});
    Bold(label19);
    b.Bind(m.Label19, label19);
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    for (ui::Button* item : {&m.CopyToClipboard1, &m.ShowDetails1, &m.CopyCell1}) {
        QAction* action = popup_->addAction(QString());
        action->setObjectName(QString::fromStdString(item->Name()));
        b.Bind(*item, action);
    }
    auto* grid = Make<QTableWidget>(p, m.StringGrid1, {352, 20, 526, 200});
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    b.Bind(m.StringGrid1, grid, popup_);
    // The widths suit the slot fields in the original's font; this one may be wider. An empty
    // slot's description carries its number after it.
    const std::size_t fieldLengths[] = {SlotHeaderLayout::DescriptionLength + 4,
                                        SlotHeaderLayout::FilenameLength,
                                        SlotHeaderLayout::DeviceLength};
    for (int c = 0; c < grid->columnCount() && c < 3; ++c) {
        const QString field(static_cast<qsizetype>(fieldLengths[c]), u'0');
        const int fits = grid->fontMetrics().horizontalAdvance(field) + 12;
        grid->setColumnWidth(c, std::max(grid->columnWidth(c), fits));
    }
    // Show Slot Details is a toggle: the button looks pressed while it is on.
    auto* details = Make<QPushButton>(p, m.BitBtn1, {352, 224, 150, 28});
    b.Bind(m.BitBtn1, details);
    details->setCheckable(true);
    const auto showDetailsState = [details, &m] {
        const QSignalBlocker blocker(details);
        details->setChecked(m.ShowDetails1.Checked());
    };
    m.ShowDetails1.Subscribe(showDetailsState);
    connect(details, &QPushButton::clicked, details, showDetailsState);
    b.Bind(m.Label11, Make<QLabel>(p, m.Label11, {512, 230, 280, 16}));

    b.Bind(m.Label9, Make<QLabel>(p, m.Label9, {352, 258, 292, 16}));
    b.Bind(m.Label10, Make<QLabel>(p, m.Label10, {352, 276, 292, 16}));
    b.Bind(m.Label12, Make<QLabel>(p, m.Label12, {352, 298, 292, 16}));
    b.Bind(m.Label13, Make<QLabel>(p, m.Label13, {352, 318, 32, 20}));
    b.Bind(m.ProgCaption, Make<QLineEdit>(p, m.ProgCaption, {386, 316, 256, 24}));
    b.Bind(m.Label16, Make<QLabel>(p, m.Label16, {352, 348, 32, 20}));
    b.Bind(m.ProgCaption2, Make<QLineEdit>(p, m.ProgCaption2, {386, 346, 256, 24}));

    // Slot and programmer commands.
    b.Bind(m.NewButton, Make<QPushButton>(p, m.NewButton, {650, 254, 112, 28}));
    b.Bind(m.editButton, Make<QPushButton>(p, m.editButton, {766, 254, 112, 28}));
    b.Bind(m.DeleteProgramButton, Make<QPushButton>(p, m.DeleteProgramButton, {650, 286, 112, 28}));
    b.Bind(m.ReadProgButton, Make<QPushButton>(p, m.ReadProgButton, {766, 286, 112, 28}));
    b.Bind(m.Button5, Make<QPushButton>(p, m.Button5, {650, 318, 112, 28}));
    b.Bind(m.Button4, Make<QPushButton>(p, m.Button4, {766, 318, 112, 28}));
    b.Bind(m.Label6, Make<QLabel>(p, m.Label6, {650, 354, 152, 16}));
    b.Bind(m.SpinEdit1, Make<QSpinBox>(p, m.SpinEdit1, {806, 350, 72, 24}));

    auto* label17 = Make<QLabel>(p, m.Label17, {360, 384, 300, 16});
    Bold(label17);
    b.Bind(m.Label17, label17);
    b.Bind(m.EraseButton, Make<QPushButton>(p, m.EraseButton, {360, 406, 124, 30}));
    b.Bind(m.FindButton, Make<QPushButton>(p, m.FindButton, {488, 406, 124, 30}));
    b.Bind(m.CopyButton, Make<QPushButton>(p, m.CopyButton, {616, 406, 124, 30}));
    b.Bind(m.LoadButton, Make<QPushButton>(p, m.LoadButton, {744, 406, 126, 30}));

    // Link tuning (service controls).
    b.Bind(m.Label14, Make<QLabel>(p, m.Label14, {352, 456, 64, 16}));
    b.Bind(m.DataFlashDel, Make<QSpinBox>(p, m.DataFlashDel, {414, 452, 60, 24}));
    b.Bind(m.Label15, Make<QLabel>(p, m.Label15, {482, 456, 66, 16}));
    b.Bind(m.HalfDelay, Make<QSpinBox>(p, m.HalfDelay, {550, 452, 60, 24}));
    b.Bind(m.Label8, Make<QLabel>(p, m.Label8, {618, 456, 42, 16}));
    b.Bind(m.ComboBox1, Make<QComboBox>(p, m.ComboBox1, {660, 452, 140, 24}));

    b.Bind(m.cancel, Make<QPushButton>(p, m.cancel, {778, 486, 100, 30}));
}

void MainWindowWidget::BuildShortcuts() {
    constexpr Qt::Key kServiceKeys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5};
    int number = 1;
    for (Qt::Key key : kServiceKeys) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | key), this);
        shortcut->setObjectName(QStringLiteral("ServiceKey%1").arg(number));
        connect(shortcut, &QShortcut::activated, this,
                [this, number] { form_.RunGuarded([&] { form_.ServiceKey(number); }); });
        ++number;
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this,
            [this] { binder_.Run([&] { form_.Window.cancel.Click(); }); });
}

void MainWindowWidget::ShowEraseOptions() {
    eraseOptions_->adjustSize();
    eraseOptions_->move(geometry().center() - eraseOptions_->rect().center());
    eraseOptions_->exec();
}

std::int32_t MainWindowWidget::ChoosePrinterPort() {
    PrinterPortDialog dialog(prompter_, portLister, this);
    dialog.move(geometry().center() - dialog.rect().center());
    return dialog.Choose();
}

void MainWindowWidget::ShowFindDialog() {
    find_->move(geometry().topLeft() + QPoint(35, 55));
    find_->show();
    find_->raise();
    find_->activateWindow();
}

void MainWindowWidget::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        closed_ = true;
        form_.RunGuarded([this] { form_.FormClose(); });
    }
    find_->close();
    event->accept();
}

void DesktopShell::SetBusyCursor(bool busy) {
    if (busy == busy_) {
        return;
    }
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void DesktopShell::CloseMainWindow() {
    closeRequested_ = true;
    if (window_) {
        window_->close();
    }
}

void DesktopShell::ShowEraseOptions() {
    if (window_) {
        window_->ShowEraseOptions();
    }
}

std::int32_t DesktopShell::ChoosePrinterPort() {
    return window_ ? window_->ChoosePrinterPort() : -1;
}

void DesktopShell::ShowFindDialog() {
    if (window_) {
        window_->ShowFindDialog();
    }
}

}  // namespace velto::gui
