#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/LoaderSession.h"
#include "window/UnitCommandsFixture.h"

namespace velto::testing {

// Saves a picture of a window for people to look at; nothing compares it.
inline void SaveScreenshot(QWidget& widget, const std::string& name) {
    QDir().mkpath(QStringLiteral(VELTO_SCREENSHOT_DIR));
    const QString path = QStringLiteral(VELTO_SCREENSHOT_DIR "/%1.png").arg(name.c_str());
    EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
}

// The desktop program on a simulated programmer of one type: the link's waits are virtual,
// message boxes and file choices scripted, the Programmer Type choice and the firmware update
// faked (UnitCommandsFixture).
class GuiFixture : public UnitCommandsFixture {
  public:
    explicit GuiFixture(int type, sim::SimFaults faults = {}, LinkPath path = LinkPath::Sim)
        : UnitCommandsFixture(type, faults, path) {
        // The window lists the devices of the database shipped with the program.
        std::filesystem::copy_file(VELTO_PROGRAM_DIR_FOR_TESTS "/DEVICES.INI",
                                   programFolder / "DEVICES.INI");
    }
    ~GuiFixture() {
        if (session_) {
            session_->Window().hide();
        }
    }

    gui::LoaderSession& Session(std::vector<std::string> parameters = {}) {
        if (!session_) {
            session_ = std::make_unique<gui::LoaderSession>(
                gui::SessionPorts{bridge, clock, prompter,
                                  [this] {
                                      return LoaderFolders{settingsFolder, programFolder};
                                  },
                                  std::move(parameters), &typeDialog, &updater});
        }
        return *session_;
    }
    // The program ends and starts again on the same folders and programmer.
    void Restart() {
        session_->Window().hide();
        session_.reset();
    }
    bool Start(std::vector<std::string> parameters = {}) {
        return Session(std::move(parameters)).Start();
    }
    MainWindowController& Controller() { return session_->Controller(); }
    gui::MainWindowWidget& Window() { return session_->Window(); }

    template <typename W>
    W* Find(const char* name) {
        W* widget = session_->Window().findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // A user's click on a button of the main window.
    void Click(const char* name) {
        if (QPushButton* button = Find<QPushButton>(name)) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    bool Shown(const char* name) {
        QWidget* widget = Find<QWidget>(name);
        return widget != nullptr && widget->isVisible();
    }

  private:
    std::unique_ptr<gui::LoaderSession> session_;
};

}  // namespace velto::testing
