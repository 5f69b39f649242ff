#pragma once

#include <QColor>
#include <QWidget>

#include "window/UsageBar.h"

namespace velto::gui {

// Paints the usage bar of the window model: a coloured segment per slot, as wide as its
// pages (an Empty slot pale), and the free pages grey; the numbers are its tooltip. Repaints
// whenever the model's usage changes.
class UsageBarWidget final : public QWidget {
    Q_OBJECT

  public:
    UsageBarWidget(ui::UsageBar& bar, QWidget* parent);

    // The colour of slot `number`'s segment (1-based); an Empty slot's is paler.
    static QColor SegmentColour(int number, bool empty);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ui::UsageBar& bar_;
};

}  // namespace velto::gui
