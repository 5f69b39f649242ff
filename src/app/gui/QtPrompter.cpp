#include "app/gui/QtPrompter.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/gui/Bindings.h"

namespace velto::gui {

namespace {

struct ButtonMap {
    MsgResult result;
    QMessageBox::StandardButton button;
};

constexpr ButtonMap kButtons[] = {
    {MsgResult::Ok, QMessageBox::Ok},         {MsgResult::Cancel, QMessageBox::Cancel},
    {MsgResult::Yes, QMessageBox::Yes},       {MsgResult::No, QMessageBox::No},
    {MsgResult::Abort, QMessageBox::Abort},   {MsgResult::Retry, QMessageBox::Retry},
    {MsgResult::Ignore, QMessageBox::Ignore},
};

QMessageBox::StandardButtons ButtonsFor(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok:
            return QMessageBox::Ok;
        case MsgButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MsgButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MsgButtons::AbortRetry:
            return QMessageBox::Abort | QMessageBox::Retry;
        case MsgButtons::AbortRetryIgnore:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton ButtonFor(MsgResult result) {
    for (const ButtonMap& m : kButtons) {
        if (m.result == result) {
            return m.button;
        }
    }
    return QMessageBox::NoButton;
}

// A box closed without a button answers as its escape button would.
MsgResult ResultFor(int button, MsgButtons buttons) {
    for (const ButtonMap& m : kButtons) {
        if (m.button == button) {
            return m.result;
        }
    }
    switch (buttons) {
        case MsgButtons::Ok:
            return MsgResult::Ok;
        case MsgButtons::YesNo:
            return MsgResult::No;
        case MsgButtons::AbortRetry:
        case MsgButtons::AbortRetryIgnore:
            return MsgResult::Abort;
        case MsgButtons::OkCancel:
            break;
    }
    return MsgResult::Cancel;
}

QMessageBox::Icon IconFor(MsgKind kind) {
    switch (kind) {
        case MsgKind::Information:
            return QMessageBox::Information;
        case MsgKind::Warning:
            return QMessageBox::Warning;
        case MsgKind::Error:
            return QMessageBox::Critical;
        case MsgKind::Confirmation:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QString ToQtFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            // "*.*" means every file, also those without an extension.
            if (p.trimmed() == QStringLiteral("*.*")) {
                p = QStringLiteral("*");
            }
        }
        entries << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return entries.join(QStringLiteral(";;"));
}

QString DefaultTitle(MsgKind kind) {
    switch (kind) {
        case MsgKind::Information:
            return QStringLiteral("Information");
        case MsgKind::Warning:
            return QStringLiteral("Warning");
        case MsgKind::Error:
            return QStringLiteral("Error");
        case MsgKind::Confirmation:
            return QStringLiteral("Confirm");
    }
    return {};
}

QWidget* QtPrompter::Parent() const {
    QWidget* parent = parent_ ? parent_() : nullptr;
    if (parent == nullptr || !parent->isVisible()) {
        parent = QApplication::activeWindow();
    }
    return parent;
}

MsgResult QtPrompter::Ask(MsgKind kind, const std::string& title, const std::string& text,
                          MsgButtons buttons, MsgResult defaultButton) {
    QMessageBox box(IconFor(kind), title.empty() ? DefaultTitle(kind) : ToQt(title), ToQt(text),
                    ButtonsFor(buttons), Parent());
    box.setObjectName(QStringLiteral("MessageBox"));
    const QMessageBox::StandardButton preferred = ButtonFor(defaultButton);
    if (box.standardButtons().testFlag(preferred)) {
        box.setDefaultButton(preferred);
    }
    // The box must never hide behind the progress window, which stays on top.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return ResultFor(box.exec(), buttons);
}

std::optional<std::string> QtPrompter::OpenFile(const std::string& title, const std::string& filter,
                                                const std::string& initialFolder) {
    const QString chosen = QFileDialog::getOpenFileName(Parent(), ToQt(title), ToQt(initialFolder),
                                                        ToQtFilter(filter));
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return FromQt(chosen);
}

std::optional<std::string> QtPrompter::SaveFile(const std::string& title, const std::string& filter,
                                                const std::string& defaultExtension,
                                                const std::string& initialFolder) {
    QFileDialog dialog(Parent(), ToQt(title), ToQt(initialFolder), ToQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QString suffix = ToQt(defaultExtension);
    while (suffix.startsWith(QLatin1Char('.'))) {
        suffix.remove(0, 1);
    }
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return FromQt(dialog.selectedFiles().constFirst());
}

void QtClipboard::SetText(const std::string& text) {
    // Kept as written: rows end in "\r\n", as other programs' pasting expects.
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

}  // namespace velto::gui
