// velto-loader: the desktop window of the Velto programmer loader.

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/gui/LoaderCommandLine.h"
#include "app/gui/LoaderSession.h"
#include "app/gui/MainWindowWidget.h"
#include "app/gui/QtPrompter.h"
#include "app/gui/Splash.h"
#include "app/shared/LinkSelection.h"
#include "app/shared/ProgramVersion.h"
#include "ports/CommandOutcome.h"
#include "store/ProgramFiles.h"
#include "window/LoaderState.h"

namespace {

constexpr const char* kApplicationTitle = "PIC Programmer USB Loader";

// Before Qt runs: --help and --version need no display.
std::filesystem::path ExecutablePath(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path(argv0) : self;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Read before QApplication, which needs a display and takes Qt's own options out.
    const velto::gui::LoaderCommandLine line =
        velto::gui::ParseLoaderCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
        case velto::gui::LoaderCommandLine::Action::Help:
            velto::gui::PrintLoaderUsage(std::cout);
            return 0;
        case velto::gui::LoaderCommandLine::Action::Version:
            std::cout << velto::shared::VersionText(
                "velto-loader", velto::ProgramFolderFor(ExecutablePath(argv[0])));
            return 0;
        case velto::gui::LoaderCommandLine::Action::BadUsage:
            std::cerr << line.problem << ". Run 'velto-loader --help'.\n";
            return 2;
        case velto::gui::LoaderCommandLine::Action::Run:
            break;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("velto-loader"));
    velto::gui::ApplyLoaderLook(app);

    velto::gui::Splash splash;
    splash.ShowNow();

    std::unique_ptr<velto::shared::LinkSelection> selection;
    try {
        selection = velto::shared::LinkSelection::FromEnvironment(
            velto::shared::ProcessEnvironment,
            velto::shared::LinkSelection::AbsentSimulator::Unplugged);
    } catch (const std::exception& e) {
        splash.hide();
        QMessageBox::critical(nullptr, QStringLiteral("Error"), QString::fromStdString(e.what()));
        return 1;
    }

    if (selection->TraceWarning()) {
        std::cerr << "velto-loader: warning: " << *selection->TraceWarning() << "\n";
    }

    // Parameters are not interpreted: any makes the run an unattended Load Unit, and the
    // second one is the whole-unit file.
    std::vector<std::string> parameters = line.parameters;
    velto::gui::QtPrompter prompter;
    velto::gui::LoaderSession session(velto::gui::SessionPorts{
        selection->GetBridge(), selection->GetClock(), prompter,
        velto::FoldersForExecutable(QCoreApplication::applicationFilePath().toStdString()),
        std::move(parameters), nullptr, nullptr, nullptr, selection->Programmer()});
    const bool shown = session.Start([&splash] { splash.hide(); });
    if (!shown) {
        const velto::ReadOutcome& outcome = session.StartOutcome();
        const bool loaded = outcome.State == velto::ReadState::Unattended &&
                            outcome.Load == velto::CommandOutcome::Done;
        return loaded ? 0 : 1;
    }
    velto::gui::MainWindowWidget& window = session.Window();
    // As large as the desktop's font asks, as the screen it opens on allows.
    velto::gui::FitToScreen(window, window.screen(), velto::gui::DesktopFontScale());
    return QApplication::exec();
}
