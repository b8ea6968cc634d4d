// GoogleTest entry for every test executable: a QApplication exists for the whole run,
// so queued calls, timers and widgets behave as in the application.
#include <gtest/gtest.h>
#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Keeps every test away from the real user folders, and each test process away from
    // the settings and files of the others running beside it.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
