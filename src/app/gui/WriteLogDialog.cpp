#include "app/gui/WriteLogDialog.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velto::gui {

namespace {

QString Qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

WriteLogDialog::WriteLogDialog(const WriteLogTableModel& model, QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(this)), note_(new QLabel(this)) {
    setObjectName(QStringLiteral("WriteLogDialog"));
    setWindowTitle(QStringLiteral("Write Log"));
    table_->setObjectName(QStringLiteral("WriteLogTable"));
    note_->setObjectName(QStringLiteral("WriteLogNote"));

    table_->setColumnCount(static_cast<int>(model.Titles.size()));
    QStringList titles;
    for (const std::string& title : model.Titles) {
        titles << Qs(title);
    }
    table_->setHorizontalHeaderLabels(titles);
    table_->setRowCount(static_cast<int>(model.Rows.size()));
    for (std::size_t r = 0; r < model.Rows.size(); ++r) {
        const std::vector<std::string>& row = model.Rows[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            // The table shows one line per record; the whole text is the cell's tip.
            auto* item = new QTableWidgetItem(Qs(CutCell(row[c], row[c].size())));
            item->setToolTip(Qs(row[c]));
            table_->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->resizeColumnsToContents();

    QStringList notes;
    if (!model.EmptyText.empty()) {
        notes << Qs(model.EmptyText);
    }
    for (const std::string& warning : model.Warnings) {
        notes << Qs(warning);
    }
    note_->setText(notes.join(QLatin1Char('\n')));
    note_->setVisible(!notes.isEmpty());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(note_);
    layout->addWidget(buttons);
    resize(860, 360);
}

}  // namespace velto::gui
