#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "ports/ProgrammerChoiceDialog.h"

class QListWidget;
class QPushButton;

namespace velto::gui {

// "Choose Programmer": which of several connected programmers the loader works with, one row
// per programmer (serial number, description, USB location). OK takes the highlighted row;
// Cancel, or closing it, chooses none.
class ProgrammerChoiceWindow final : public QDialog {
    Q_OBJECT

  public:
    explicit ProgrammerChoiceWindow(const std::vector<ProgrammerChoiceRow>& rows,
                                    QWidget* parent = nullptr);
    // The highlighted row; none when no row is.
    std::optional<std::size_t> Selection() const;
    QListWidget* Rows() const { return rows_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

  private:
    QListWidget* rows_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// The desktop's choice: the window above, modal, centred on the screen.
class QtProgrammerChoiceDialog final : public ProgrammerChoiceDialog {
  public:
    std::optional<std::size_t> ChooseProgrammer(
        const std::vector<ProgrammerChoiceRow>& rows) override;
};

// A row's text: "ZRMA   Dual RS232 A   USB 1-4.2".
QString ProgrammerChoiceText(const ProgrammerChoiceRow& row);

}  // namespace velto::gui
