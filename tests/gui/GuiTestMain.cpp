#include <gtest/gtest.h>

#include <QApplication>

#include "app/gui/MainWindowWidget.h"

// Widgets need an application object for the whole run; the offscreen platform draws them
// without a display (also when the tests are listed at build time).
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    velto::gui::ApplyLoaderLook(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
