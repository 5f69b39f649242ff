#pragma once

#include <QDialog>

#include "window/WriteLogTable.h"

class QLabel;
class QTableWidget;

namespace velto::gui {

// The write log, read-only: one row per record, newest first, in the columns `velto log`
// prints; the damaged lines that were skipped and an empty log are said below the table.
class WriteLogDialog final : public QDialog {
    Q_OBJECT

  public:
    WriteLogDialog(const WriteLogTableModel& model, QWidget* parent = nullptr);

    QTableWidget* Table() const { return table_; }
    QLabel* Note() const { return note_; }

  private:
    QTableWidget* table_;
    QLabel* note_;
};

}  // namespace velto::gui
