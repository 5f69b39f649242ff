#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "app/gui/Bindings.h"
#include "ports/ProgrammerTypeDialog.h"
#include "ports/Prompter.h"
#include "window/EraseOptionsDialogModel.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace velto::gui {

// "Programmer Type": which programmer to work with when none answers. Closing it by the
// title bar keeps the selection.
class ProgrammerTypeWindow final : public QDialog {
    Q_OBJECT

  public:
    explicit ProgrammerTypeWindow(QWidget* parent = nullptr);
    int Selection() const;
    RadioGroupBox* Group() const { return group_; }
    QPushButton* OkButton() const { return ok_; }

  private:
    RadioGroupBox* group_;
    QPushButton* ok_;
};

class QtProgrammerTypeDialog final : public ProgrammerTypeDialog {
  public:
    std::uint8_t ChooseProgrammerType() override;
};

// "Erase Options" over the window model's dialog: OK and Cancel run the model's buttons, then
// close the dialog.
class EraseOptionsDialog final : public QDialog {
    Q_OBJECT

  public:
    EraseOptionsDialog(ui::EraseOptionsDialogModel& form, const Binder& binder, QWidget* parent);
    RadioGroupBox* Choices() const { return choices_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

  private:
    RadioGroupBox* choices_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// The slot list's find dialog: searches down, no direction buttons. "Find Next" hands the
// text and the two options to `onFind`; `onShow` runs each time it opens.
class FindDialog final : public QDialog {
    Q_OBJECT

  public:
    explicit FindDialog(QWidget* parent);

    std::function<void()> onShow;
    std::function<void(const std::string& text, bool matchCase, bool wholeWord)> onFind;

    QLineEdit* TextEdit() const { return text_; }
    QCheckBox* MatchCase() const { return matchCase_; }
    QCheckBox* WholeWord() const { return wholeWord_; }
    QPushButton* FindNextButton() const { return findNext_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* text_;
    QCheckBox* wholeWord_;
    QCheckBox* matchCase_;
    QPushButton* findNext_;
};

// "Printer Port": the parallel ports present, one to choose. With none present the user is
// told so and the dialog does not open.
class PrinterPortDialog final : public QDialog {
    Q_OBJECT

  public:
    using PortLister = std::function<std::vector<std::string>()>;
    PrinterPortDialog(Prompter& prompter, PortLister lister, QWidget* parent);

    // Shows the dialog modally; the index of the port chosen, -1 when there was none.
    int Choose();
    RadioGroupBox* Ports() const { return ports_; }

  private:
    Prompter& prompter_;
    PortLister lister_;
    RadioGroupBox* ports_;
};

}  // namespace velto::gui
