#include "app/gui/MainWindowWidget.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include <QAbstractButton>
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
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTableWidget>
#include <QVariant>

#include "app/gui/KeyboardOrder.h"
#include "app/gui/ParallelPorts.h"
#include "app/gui/UsageBarWidget.h"
#include "app/gui/WindowScale.h"
#include "app/gui/WriteLogDialog.h"
#include "dataflash/SlotEntry.h"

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
    if constexpr (std::is_base_of_v<QAbstractButton, Widget>) {
        widget->setProperty(kMnemonicKeys, MainWindowMnemonicKeys(control.Name()));
    }
    return widget;
}

QFrame* MakeFrame(QWidget* parent, const ui::Control& control, Place at) {
    auto* frame = Make<QFrame>(parent, control, at);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

void Bold(QWidget* widget) {
    // Only the weight is the widget's own: the size follows the window's font as it scales.
    QFont font;
    font.setBold(true);
    widget->setFont(font);
}

}  // namespace

void ApplyLoaderLook(QApplication& app) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        app.setStyle(fusion);
    }
    // The desktop's own size is kept: the main window scales with it.
    RememberDesktopFontSize(app);
    QFont font = app.font();
    font.setPointSizeF(kLoaderPointSize);
    app.setFont(font);
}

void FitToScreen(MainWindowWidget& window, const QScreen* screen, double wanted) {
    FitToScreen(static_cast<QWidget&>(window), screen, wanted, QSize(kMainWidth, kMainHeight),
                kSmallestScale);
}

MainWindowWidget::MainWindowWidget(MainWindowController& form, Prompter& prompter)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      portLister([] { return PresentParallelPorts(); }),
      controller_(form),
      prompter_(prompter),
      binder_([&form](const std::exception& e) { form.ReportEscaped(e); }) {
    setObjectName(QStringLiteral("MainWindow"));
    BuildControls();
    BuildShortcuts();
    ApplyMainWindowTabOrder(*this);
    scale_.Remember(*this, frames_);
    // Resizable, down to half size; the layout scales with the window.
    setMinimumSize(static_cast<int>(kMainWidth * kSmallestScale),
                   static_cast<int>(kMainHeight * kSmallestScale));
    resize(kMainWidth, kMainHeight);
    SetContentScale(1.0);
    eraseOptions_ = new EraseOptionsDialog(controller_.EraseOps, binder_, this);
    find_ = new FindDialog(this);
    find_->onShow = [this] {
        controller_.RunGuarded([this] { controller_.Slots().OnFindDialogShown(); });
    };
    find_->onFind = [this](const std::string& text, bool matchCase, bool wholeWord) {
        controller_.RunGuarded([&] { controller_.Slots().FindNext(text, matchCase, wholeWord); });
    };
}

MainWindowWidget::~MainWindowWidget() = default;

void MainWindowWidget::BuildControls() {
    ui::MainWindowModel& m = controller_.Window;
    Binder& b = binder_;
    QWidget* p = this;
    b.BindWindow(m.Window, this);

    // Frames first, so the controls placed over them stay on top. The two option groups hold
    // their controls, so that hiding or disabling a group does the same to what is inside it.
    QFrame* programOpsFrame = MakeFrame(p, m.ProgramOpsFrame, {8, 250, 146, 118});
    b.BindFrame(m.ProgramOpsFrame, programOpsFrame);
    QFrame* progModeFrame = MakeFrame(p, m.ProgModeFrame, {158, 250, 188, 118});
    b.BindFrame(m.ProgModeFrame, progModeFrame);
    QFrame* profileFrame = MakeFrame(p, m.ProfilePanel, {8, 420, 338, 70});
    b.BindFrame(m.ProfilePanel, profileFrame);
    QFrame* wholeUnitFrame = MakeFrame(p, m.WholeUnitPanel, {352, 380, 526, 64});
    b.BindFrame(m.WholeUnitPanel, wholeUnitFrame);
    frames_ = {programOpsFrame, progModeFrame, profileFrame, wholeUnitFrame};

    // The HEX file and the device.
    b.Bind(m.StoredFileNameLabel, Make<QLabel>(p, m.StoredFileNameLabel, {8, 2, 338, 16}));
    b.Bind(m.HexFileCaption, Make<QLabel>(p, m.HexFileCaption, {8, 20, 120, 16}));
    b.Bind(m.HexFileEdit, Make<QLineEdit>(p, m.HexFileEdit, {8, 38, 258, 24}));
    b.Bind(m.BrowseHexButton, Make<QPushButton>(p, m.BrowseHexButton, {272, 37, 74, 26}));
    auto* family = new RadioGroupBox(p);
    family->setObjectName(QStringLiteral("FamilyGroup"));
    family->setGeometry(8, 66, 128, 104);
    b.Bind(m.FamilyGroup, family);
    family->onItemsChanged = [this] { ApplyMainWindowTabOrder(*this); };
    b.Bind(m.DeviceCaption, Make<QLabel>(p, m.DeviceCaption, {142, 68, 120, 16}));
    b.Bind(m.DeviceCombo, Make<QComboBox>(p, m.DeviceCombo, {142, 86, 204, 24}));

    // Options.
    b.Bind(m.MatchDeviceIdCheck, Make<QCheckBox>(p, m.MatchDeviceIdCheck, {142, 114, 204, 19}));
    b.Bind(m.VerifyConfigCheck, Make<QCheckBox>(p, m.VerifyConfigCheck, {142, 133, 204, 19}));
    b.Bind(m.MaskUnusedFusesCheck, Make<QCheckBox>(p, m.MaskUnusedFusesCheck, {142, 152, 204, 19}));
    b.Bind(m.ProgramUserIdCheck, Make<QCheckBox>(p, m.ProgramUserIdCheck, {142, 171, 204, 19}));
    b.Bind(m.PreserveDataCheck, Make<QCheckBox>(p, m.PreserveDataCheck, {142, 190, 204, 19}));
    b.Bind(m.PreserveBootCheck, Make<QCheckBox>(p, m.PreserveBootCheck, {142, 209, 204, 19}));
    b.Bind(m.Vdd3V3Check, Make<QCheckBox>(p, m.Vdd3V3Check, {142, 228, 204, 19}));
    b.Bind(m.BulkEraseCheck, Make<QCheckBox>(p, m.BulkEraseCheck, {8, 174, 130, 19}));

    auto* programOps = new RadioGroupBox(programOpsFrame);
    programOps->setObjectName(QStringLiteral("ProgramOpsGroup"));
    programOps->setGeometry(2, 2, 142, 66);
    b.Bind(m.ProgramOpsGroup, programOps);
    programOps->onItemsChanged = [this] { ApplyMainWindowTabOrder(*this); };
    auto* dataOnlyNote = Make<QLabel>(programOpsFrame, m.DataOnlyNoteLabel, {6, 70, 136, 46});
    dataOnlyNote->setWordWrap(true);
    dataOnlyNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    b.Bind(m.DataOnlyNoteLabel, dataOnlyNote);
    auto* progModeBox = new RadioGroupBox(progModeFrame);
    progModeBox->setObjectName(QStringLiteral("ProgModeGroup"));
    progModeBox->setGeometry(2, 2, 184, 50);
    b.Bind(m.ProgModeGroup, progModeBox);
    progModeBox->onItemsChanged = [this] { ApplyMainWindowTabOrder(*this); };
    auto* progModeLabel = Make<QLabel>(progModeFrame, m.LvpNoteLabel, {6, 56, 178, 58});
    progModeLabel->setWordWrap(true);
    progModeLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    b.Bind(m.LvpNoteLabel, progModeLabel);

    b.Bind(m.TargetSupplyLabel, Make<QLabel>(p, m.TargetSupplyLabel, {8, 370, 338, 16}));
    b.Bind(m.BulkEraseNote1Label, Make<QLabel>(p, m.BulkEraseNote1Label, {8, 385, 338, 16}));
    b.Bind(m.BulkEraseNote2Label, Make<QLabel>(p, m.BulkEraseNote2Label, {8, 400, 338, 16}));

    // Profiles and the program count.
    auto* label18 = Make<QLabel>(p, m.ProfilePanelTitle, {16, 424, 184, 16});
    Bold(label18);
    b.Bind(m.ProfilePanelTitle, label18);
    b.Bind(m.LoadProfileButton, Make<QPushButton>(p, m.LoadProfileButton, {16, 448, 84, 28}));
    b.Bind(m.SaveProfileButton, Make<QPushButton>(p, m.SaveProfileButton, {104, 448, 84, 28}));
    b.Bind(m.LimitProgramsCheck, Make<QCheckBox>(p, m.LimitProgramsCheck, {194, 422, 150, 20}));
    b.Bind(m.ProgramCountCaption, Make<QLabel>(p, m.ProgramCountCaption, {194, 444, 150, 16}));
    b.Bind(m.ProgramCountSpin, Make<QSpinBox>(p, m.ProgramCountSpin, {194, 462, 80, 24}));

    // Controls no rule shows.
    b.Bind(m.UploadButton, Make<QPushButton>(p, m.UploadButton, {8, 493, 70, 24}));
    b.Bind(m.HelpButton, Make<QPushButton>(p, m.HelpButton, {82, 493, 70, 24}));
    b.Bind(m.EraseOptionsButton, Make<QPushButton>(p, m.EraseOptionsButton, {156, 493, 96, 24}));
    b.Bind(m.PrinterPortButton, Make<QPushButton>(p, m.PrinterPortButton, {256, 493, 84, 24}));

    // The slot list.
    auto* label19 = Make<QLabel>(p, m.SlotListTitle, {352, 2, 200, 16});
    Bold(label19);
    b.Bind(m.SlotListTitle, label19);
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("SlotGridMenu"));
    for (ui::Button* item : {&m.CopyAllAction, &m.ShowDetailsAction, &m.CopyCellAction,
                             &m.ReadFingerprintAction, &m.WriteLogAction}) {
        QAction* action = popup_->addAction(QString());
        action->setObjectName(QString::fromStdString(item->Name()));
        b.Bind(*item, action);
    }
    auto* grid = Make<QTableWidget>(p, m.SlotGrid, {352, 20, 526, 188});
    grid->horizontalHeader()->setStretchLastSection(true);
    // Tab leaves the list; the arrows move inside it. The list shows when it has the keyboard,
    // as the buttons do: its selected row looks the same either way.
    grid->setTabKeyNavigation(false);
    grid->setStyleSheet(
        QStringLiteral("QTableWidget:focus { border: 2px solid palette(highlight); }"));
    // How full the programmer is, right under the slot list.
    auto* usage = new UsageBarWidget(m.SlotUsageBar, p);
    usage->setGeometry(352, 211, 526, 10);
    b.Bind(m.SlotGrid, grid, popup_);
    // Show Slot Details is a toggle: the button looks pressed while it is on.
    auto* details = Make<QPushButton>(p, m.ShowDetailsButton, {352, 224, 150, 28});
    b.Bind(m.ShowDetailsButton, details);
    details->setCheckable(true);
    const auto showDetailsState = [details, &m] {
        const QSignalBlocker blocker(details);
        details->setChecked(m.ShowDetailsAction.Checked());
    };
    m.ShowDetailsAction.Subscribe(showDetailsState);
    connect(details, &QPushButton::clicked, details, showDetailsState);
    b.Bind(m.SlotUseCountLabel, Make<QLabel>(p, m.SlotUseCountLabel, {512, 230, 280, 16}));

    b.Bind(m.SlotStatusLabel, Make<QLabel>(p, m.SlotStatusLabel, {352, 258, 292, 16}));
    b.Bind(m.SlotHintLabel, Make<QLabel>(p, m.SlotHintLabel, {352, 276, 292, 16}));
    b.Bind(m.DescriptionCaption, Make<QLabel>(p, m.DescriptionCaption, {352, 298, 292, 16}));
    b.Bind(m.DescriptionSlotNumberLabel,
           Make<QLabel>(p, m.DescriptionSlotNumberLabel, {352, 318, 32, 20}));
    b.Bind(m.DescriptionEdit, Make<QLineEdit>(p, m.DescriptionEdit, {386, 316, 256, 24}));
    b.Bind(m.SelectedSlotNumberLabel,
           Make<QLabel>(p, m.SelectedSlotNumberLabel, {352, 348, 32, 20}));
    b.Bind(m.SelectedDescriptionEdit,
           Make<QLineEdit>(p, m.SelectedDescriptionEdit, {386, 346, 256, 24}));
    // Beside the Show Slot Details button, clear of its use count.
    b.Bind(m.SlotFingerprintLabel, Make<QLabel>(p, m.SlotFingerprintLabel, {620, 231, 258, 15}));

    // Slot and programmer commands.
    b.Bind(m.NewSlotButton, Make<QPushButton>(p, m.NewSlotButton, {650, 254, 112, 28}));
    b.Bind(m.ReplaceSlotButton, Make<QPushButton>(p, m.ReplaceSlotButton, {766, 254, 112, 28}));
    b.Bind(m.DeleteSlotButton, Make<QPushButton>(p, m.DeleteSlotButton, {650, 286, 112, 28}));
    b.Bind(m.ReadButton, Make<QPushButton>(p, m.ReadButton, {766, 286, 112, 28}));
    b.Bind(m.LoadLotsButton, Make<QPushButton>(p, m.LoadLotsButton, {650, 318, 112, 28}));
    b.Bind(m.ForceUpdateButton, Make<QPushButton>(p, m.ForceUpdateButton, {766, 318, 112, 28}));
    b.Bind(m.LedRepeatCaption, Make<QLabel>(p, m.LedRepeatCaption, {650, 354, 152, 16}));
    b.Bind(m.LoadLotsCountCaption, Make<QLabel>(p, m.LoadLotsCountCaption, {650, 354, 152, 16}));
    b.Bind(m.LedRepeatSpin, Make<QSpinBox>(p, m.LedRepeatSpin, {806, 350, 72, 24}));

    auto* label17 = Make<QLabel>(p, m.WholeUnitTitle, {360, 384, 300, 16});
    Bold(label17);
    b.Bind(m.WholeUnitTitle, label17);
    b.Bind(m.EraseUnitButton, Make<QPushButton>(p, m.EraseUnitButton, {360, 406, 124, 30}));
    b.Bind(m.FindNameButton, Make<QPushButton>(p, m.FindNameButton, {488, 406, 124, 30}));
    b.Bind(m.CopyUnitButton, Make<QPushButton>(p, m.CopyUnitButton, {616, 406, 124, 30}));
    b.Bind(m.LoadUnitButton, Make<QPushButton>(p, m.LoadUnitButton, {744, 406, 126, 30}));

    // Link tuning (service controls).
    b.Bind(m.PageDelayCaption, Make<QLabel>(p, m.PageDelayCaption, {352, 456, 64, 16}));
    b.Bind(m.PageDelaySpin, Make<QSpinBox>(p, m.PageDelaySpin, {414, 452, 60, 24}));
    b.Bind(m.HalfDelayCaption, Make<QLabel>(p, m.HalfDelayCaption, {482, 456, 66, 16}));
    b.Bind(m.HalfDelaySpin, Make<QSpinBox>(p, m.HalfDelaySpin, {550, 452, 60, 24}));
    b.Bind(m.SpeedCaption, Make<QLabel>(p, m.SpeedCaption, {618, 456, 42, 16}));
    b.Bind(m.LinkSpeedCombo, Make<QComboBox>(p, m.LinkSpeedCombo, {660, 452, 140, 24}));

    b.Bind(m.CloseButton, Make<QPushButton>(p, m.CloseButton, {778, 486, 100, 30}));
    b.Bind(m.ProgrammerInUseLabel, Make<QLabel>(p, m.ProgrammerInUseLabel, {352, 494, 420, 16}));
}

void MainWindowWidget::SetContentScale(double scale) {
    if (property(kContentScale).isValid() && property(kContentScale).toDouble() == scale) {
        return;
    }
    scale_.Apply(*this, scale);
    FitSlotColumns();
}

void MainWindowWidget::FitSlotColumns() {
    auto* grid = findChild<QTableWidget*>(QStringLiteral("SlotGrid"));
    if (grid == nullptr) {
        return;
    }
    // The grid's fixed-pitch font is its own: it scales with the window's.
    QFont fixed = grid->font();
    fixed.setPointSizeF(font().pointSizeF());
    grid->setFont(fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    // The widths suit the slot fields in the original's font; this one may be wider. An empty
    // slot's description carries its number after it.
    const std::size_t fieldLengths[] = {SlotHeaderLayout::DescriptionLength + 4,
                                        SlotHeaderLayout::FilenameLength,
                                        SlotHeaderLayout::DeviceLength};
    const double scale = property(kContentScale).toDouble();
    const int titleWidths[] = {231, 132, 90};
    for (int c = 0; c < grid->columnCount() && c < 3; ++c) {
        const QString field(static_cast<qsizetype>(fieldLengths[c]), u'0');
        const int fits = grid->fontMetrics().horizontalAdvance(field) + 12;
        grid->setColumnWidth(c,
                             std::max(static_cast<int>(std::lround(titleWidths[c] * scale)), fits));
    }
}

double MainWindowWidget::ContentScale() const {
    return property(kContentScale).toDouble();
}

void MainWindowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SetContentScale(std::min(width() / double(kMainWidth), height() / double(kMainHeight)));
}

void MainWindowWidget::BuildShortcuts() {
    constexpr Qt::Key kServiceKeys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5};
    int number = 1;
    for (Qt::Key key : kServiceKeys) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | key), this);
        shortcut->setObjectName(QStringLiteral("ServiceKey%1").arg(number));
        connect(shortcut, &QShortcut::activated, this, [this, number] {
            controller_.RunGuarded([&] { controller_.ServiceKey(number); });
        });
        ++number;
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this,
            [this] { binder_.Run([&] { controller_.Window.CloseButton.Click(); }); });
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

void MainWindowWidget::ShowWriteLog() {
    auto* dialog = new WriteLogDialog(WriteLogTable(controller_.State.SettingsFolder), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->move(geometry().center() - dialog->rect().center());
    dialog->open();
}

void MainWindowWidget::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        closed_ = true;
        controller_.RunGuarded([this] { controller_.SaveSettingsAndClose(); });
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

void DesktopShell::ShowWriteLog() {
    if (window_) {
        window_->ShowWriteLog();
    }
}

}  // namespace velto::gui
