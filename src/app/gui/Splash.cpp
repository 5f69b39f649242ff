#include "app/gui/Splash.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace velto::gui {

namespace {

QFont BoldFont(const QString& family) {
    QFont font(family);
    font.setPixelSize(17);
    font.setBold(true);
    return font;
}

}  // namespace

Splash::Splash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Splash"));
    setWindowTitle(QStringLiteral("Programmer Loader"));
    setFixedSize(347, 240);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto* reading = new QLabel(QStringLiteral("Reading Programmer... Please Wait"), panel);
    reading->setFont(BoldFont(QStringLiteral("Arial")));
    reading->setAlignment(Qt::AlignCenter);
    reading->setWordWrap(true);  // where Arial is missing the fallback font is wider
    auto* name = new QLabel(QStringLiteral("Velto Programmer Loader"), panel);
    name->setFont(BoldFont(QStringLiteral("Tahoma")));
    name->setAlignment(Qt::AlignCenter);
    auto* inner = new QVBoxLayout(panel);
    inner->addStretch();
    inner->addWidget(reading);
    inner->addStretch();
    inner->addWidget(name);
    inner->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
}

void Splash::ShowNow() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace velto::gui
