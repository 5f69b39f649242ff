#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "app/gui/Bindings.h"
#include "app/gui/Dialogs.h"
#include "app/gui/WindowScale.h"
#include "window/MainWindowController.h"

class QApplication;
class QScreen;
class QMenu;

namespace velto::gui {

inline constexpr int kMainWidth = 886;
inline constexpr int kMainHeight = 521;
// The smallest the window may be drawn at, as a share of its 100 % size.
inline constexpr double kSmallestScale = 0.5;

// The look every window of the program shares (style and font), set once on the application.
// The desktop's font size is kept beside it for `DesktopFontScale`.
void ApplyLoaderLook(QApplication& app);

class MainWindowWidget;
// Sizes the main window to `wanted` times its 100 % size, or less where the screen is smaller,
// and centres it on the screen, never past its top or left edge.
void FitToScreen(MainWindowWidget& window, const QScreen* screen, double wanted);

// The main window: every control of the window model at its place, bound to its control; the
// grid's pop-up menu; Ctrl+Shift+F1..F5 for the service controls; Escape presses "Close".
// Closing the window runs the core's close handling. Widgets are named after their controls.
class MainWindowWidget final : public QWidget {
    Q_OBJECT

  public:
    MainWindowWidget(MainWindowController& form, Prompter& prompter);
    ~MainWindowWidget() override;

    MainWindowController& Controller() { return controller_; }
    const Binder& Binding() const { return binder_; }
    QMenu* GridMenu() const { return popup_; }
    EraseOptionsDialog* EraseOptions() const { return eraseOptions_; }
    FindDialog* Find() const { return find_; }

    // The dialogs the core opens through its shell.
    void ShowEraseOptions();
    std::int32_t ChoosePrinterPort();
    void ShowFindDialog();
    void ShowWriteLog();

    // Where the "Printer Port" dialog looks for ports (tests point it elsewhere).
    PrinterPortDialog::PortLister portLister;

    // Draws the 100 % layout at `scale`: places, sizes and the font. A resize sets it from the
    // window's size.
    void SetContentScale(double scale);
    double ContentScale() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void BuildControls();
    void FitSlotColumns();
    void BuildShortcuts();

    MainWindowController& controller_;
    Prompter& prompter_;
    Binder binder_;
    QMenu* popup_ = nullptr;
    EraseOptionsDialog* eraseOptions_ = nullptr;
    FindDialog* find_ = nullptr;
    bool closed_ = false;
    // The frames that hold controls of their own, and the layout drawn at the window's scale.
    std::vector<QWidget*> frames_;
    LayoutScale scale_;
};

// The core's view of the desktop: cursor, closing and the window's own dialogs.
class DesktopShell final : public MainShell {
  public:
    void Attach(MainWindowWidget* window) { window_ = window; }

    void SetBusyCursor(bool busy) override;
    void CloseMainWindow() override;
    void ShowEraseOptions() override;
    std::int32_t ChoosePrinterPort() override;
    void ShowFindDialog() override;
    void ShowWriteLog() override;

    bool Busy() const { return busy_; }
    // The window was asked to close (also before it was ever shown).
    bool CloseRequested() const { return closeRequested_; }

  private:
    QPointer<MainWindowWidget> window_;
    bool busy_ = false;
    bool closeRequested_ = false;
};

}  // namespace velto::gui
