#include "app/gui/ProgrammerChoiceWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/gui/WindowPlacement.h"

namespace velto::gui {

QString ProgrammerChoiceText(const ProgrammerChoiceRow& row) {
    const QString location = row.Location.empty()
                                 ? QStringLiteral("location unknown")
                                 : QStringLiteral("USB ") + QString::fromStdString(row.Location);
    return QString::fromStdString(row.Serial) + QStringLiteral("   ") +
           QString::fromStdString(row.Description) + QStringLiteral("   ") + location;
}

ProgrammerChoiceWindow::ProgrammerChoiceWindow(const std::vector<ProgrammerChoiceRow>& rows,
                                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      rows_(new QListWidget(this)),
      ok_(nullptr),
      cancel_(nullptr) {
    setObjectName(QStringLiteral("ProgrammerChoiceDialog"));
    setWindowTitle(QStringLiteral("Choose Programmer"));
    // The one chosen before may have gone and left a single other one.
    auto* prompt = new QLabel(
        rows.size() == 1
            ? QStringLiteral("One programmer is connected. Should the loader use it?")
            : QStringLiteral("Several programmers are connected. Which one should the loader use?"),
        this);
    prompt->setObjectName(QStringLiteral("ChoicePrompt"));
    rows_->setObjectName(QStringLiteral("Programmers"));
    for (const ProgrammerChoiceRow& row : rows) {
        rows_->addItem(ProgrammerChoiceText(row));
    }
    rows_->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    cancel_ = buttons->button(QDialogButtonBox::Cancel);
    ok_->setObjectName(QStringLiteral("OK"));
    cancel_->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(rows_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(rows_);
    layout->addWidget(buttons);
}

std::optional<std::size_t> ProgrammerChoiceWindow::Selection() const {
    const int row = rows_->currentRow();
    return row >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(row)) : std::nullopt;
}

std::optional<std::size_t> QtProgrammerChoiceDialog::ChooseProgrammer(
    const std::vector<ProgrammerChoiceRow>& rows) {
    ProgrammerChoiceWindow window(rows);
    window.adjustSize();
    CentreOnScreen(window, nullptr);
    if (window.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return window.Selection();
}

}  // namespace velto::gui
