#include "app/gui/Dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/gui/ParallelPorts.h"
#include "app/gui/WindowPlacement.h"

namespace velto::gui {

namespace {

std::vector<std::string> ProgrammerTypeItems() {
    return {kProgrammerTypeItems.begin(), kProgrammerTypeItems.end()};
}

}  // namespace

ProgrammerTypeWindow::ProgrammerTypeWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      group_(new RadioGroupBox(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("ProgrammerTypeDialog"));
    setWindowTitle(QStringLiteral("Programmer Type"));
    group_->setObjectName(QStringLiteral("Programmer"));
    group_->setTitle(QStringLiteral("Programmer"));
    group_->SetItems(ProgrammerTypeItems());
    group_->SetCheckedIndex(0);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group_);
    layout->addWidget(ok_, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int ProgrammerTypeWindow::Selection() const {
    return std::max(group_->CheckedIndex(), 0);
}

std::uint8_t QtProgrammerTypeDialog::ChooseProgrammerType() {
    ProgrammerTypeWindow window;
    window.adjustSize();
    CentreOnScreen(window, nullptr);
    window.exec();
    return static_cast<std::uint8_t>(window.Selection());
}

EraseOptionsDialog::EraseOptionsDialog(ui::EraseOptionsDialogModel& form, const Binder& binder,
                                       QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      choices_(new RadioGroupBox(this)),
      ok_(new QPushButton(this)),
      cancel_(new QPushButton(this)) {
    setObjectName(QStringLiteral("EraseOptionsDialog"));
    setFixedSize(313, 284);
    choices_->setObjectName(QStringLiteral("Choices"));
    ok_->setObjectName(QStringLiteral("OK"));
    cancel_->setObjectName(QStringLiteral("Cancel"));
    Binder copy = binder;
    copy.BindWindow(form.Window, this);
    copy.Bind(form.Choices, choices_);
    copy.Bind(form.OK, ok_);
    copy.Bind(form.Cancel, cancel_);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    ok_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(choices_);
    layout->addLayout(buttons);
}

FindDialog::FindDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      text_(new QLineEdit(this)),
      wholeWord_(new QCheckBox(QStringLiteral("Match &whole word only"), this)),
      matchCase_(new QCheckBox(QStringLiteral("Match &case"), this)),
      findNext_(new QPushButton(QStringLiteral("&Find Next"), this)) {
    setObjectName(QStringLiteral("FindNameDialog"));
    setWindowTitle(QStringLiteral("Find"));
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    findNext_->setDefault(true);
    findNext_->setEnabled(false);
    connect(text_, &QLineEdit::textChanged, this,
            [this](const QString& text) { findNext_->setEnabled(!text.isEmpty()); });
    connect(findNext_, &QPushButton::clicked, this, [this] {
        if (onFind) {
            onFind(FromQt(text_->text()), matchCase_->isChecked(), wholeWord_->isChecked());
        }
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* what = new QHBoxLayout;
    auto* findWhat = new QLabel(QStringLiteral("Fi&nd what:"), this);
    findWhat->setBuddy(text_);
    what->addWidget(findWhat);
    what->addWidget(text_);
    auto* left = new QVBoxLayout;
    left->addLayout(what);
    left->addWidget(wholeWord_);
    left->addWidget(matchCase_);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(findNext_);
    right->addWidget(cancelButton);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void FindDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (onShow) {
        onShow();
    }
}

PrinterPortDialog::PrinterPortDialog(Prompter& prompter, PortLister lister, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      prompter_(prompter),
      lister_(std::move(lister)),
      ports_(new RadioGroupBox(this, 2)) {
    setObjectName(QStringLiteral("PrinterPortDialog"));
    setWindowTitle(QStringLiteral("Printer Port"));
    setFixedSize(321, 157);
    ports_->setObjectName(QStringLiteral("Ports"));
    ports_->setTitle(QStringLiteral("Ports"));
    ports_->SetItems({"LPT1", "LPT2"});
    ports_->SetCheckedIndex(0);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ports_);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

int PrinterPortDialog::Choose() {
    ports_->SetItems({});
    const std::vector<std::string> present = lister_ ? lister_() : std::vector<std::string>{};
    if (present.empty()) {
        prompter_.Ask(MsgKind::Error, "", kNoParallelPort, MsgButtons::Ok, MsgResult::Ok);
        return ports_->CheckedIndex();
    }
    ports_->SetItems(present);
    ports_->SetCheckedIndex(0);
    exec();
    return ports_->CheckedIndex();
}

}  // namespace velto::gui
