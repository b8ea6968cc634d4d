// GoogleTest entry for every test executable: a QApplication exists for the whole run,
// so queued calls, timers and widgets behave as in the application.
#include <gtest/gtest.h>
#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "CrashBacktrace.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    orvelo::test::printBacktraceOnCrash();
    // Keeps every test away from the real user folders, and each test process away from
    // the settings and files of the others running beside it.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    // Tests run as root in CI, where the web engine's sandbox cannot start; the
    // application itself keeps it.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The web engine shares its drawing contexts with the application's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
