// A settings file the start could not use reaches the operator in the main window too, once,
// as the window first appears; the log line alone would leave the settings' return to their
// defaults unexplained.
#include "app/BrennascopeApp.h"
#include "core/UserDefaults.h"
#include "mainwindow/MainWindow.h"

#include "ManualTime.h"
#include "TestAppServices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace orvelo {
namespace {

struct FoundFileCase {
    const char* name;
    // Puts an entry at the settings path; TestAppServices takes it, so that the store meets the
    // entry when it loads.
    std::function<void(const QString& path)> plant;
};

// The search covers all descendants, hidden ones too, so a dismissed notice counts until it is
// deleted.
QList<QMessageBox*> noticesOver(const BrennascopeApp& app) {
    return app.mainWindow()->findChildren<QMessageBox*>(QStringLiteral("settingsFileNotice"));
}

// The ASSERT macros need a void function and return only from this one: after a failure here the
// caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(SettingsFileNotice, AFileKeptAsideIsToldInTheWindowOnce) {
    // The first two have no end to read up to: opening a FIFO for reading normally waits for a
    // writer, and /dev/zero yields bytes forever. The last is JSON cut off inside a string.
    const FoundFileCase cases[] = {
        {"a FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"a link to /dev/zero",
         [](const QString& path) { ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(path).constData()), 0); }},
        {"a file of 9 MiB",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // Sets the length to 9,437,184 bytes without writing any content.
             ASSERT_TRUE(file.resize(9 * 1024 * 1024));
         }},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }},
        {"not JSON", [](const QString& path) { writeFile(path, R"({"appSettings.osc.port": {"i": "9)"); }},
    };
    for (const FoundFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualTime time;
        test::TestAppServices services(1, c.plant);
        // Taken from the store before the window exists, to compare with the text the window
        // shows.
        const std::optional<QString> notice = services.fixture.store().loadNotice();
        ASSERT_TRUE(notice.has_value());
        BrennascopeApp app(services.services());
        app.buildMainWindow();
        EXPECT_TRUE(noticesOver(app).isEmpty()) << "told before the window appeared";

        app.showMainWindow();
        // The second call must not add another notice, hence the count of exactly one below.
        app.showMainWindow();
        const QList<QMessageBox*> shown = noticesOver(app);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0]->isVisible());
        EXPECT_EQ(shown[0]->text(), *notice);
        EXPECT_TRUE(shown[0]->text().contains(QStringLiteral(": starting from defaults; the file is kept as ") +
                                              services.fixture.path() + QStringLiteral(".unreadable-")))
            << shown[0]->text().toStdString();

        // Read and dismissed, it does not come back with the window.
        shown[0]->accept();
        // Objects released with deleteLater() wait for this event, which processEvents() alone may
        // not deliver here; without it a dismissed box could still be found as a child and pass
        // for a new notice.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.showMainWindow();
        EXPECT_TRUE(noticesOver(app).isEmpty());
    }
}

// The counterpart: no notice for a file that parses. The port, written as the string "9000" and
// read back as the integer 9000, shows that the file was really loaded and not silently passed
// over.
TEST(SettingsFileNotice, AReadableFileIsNotRemarkedOn) {
    test::ManualTime time;
    test::TestAppServices services(
        1, [](const QString& path) { writeFile(path, R"({"appSettings.osc.port": {"i": "9000"}})"); });
    BrennascopeApp app(services.services());
    app.buildMainWindow();
    app.showMainWindow();
    EXPECT_TRUE(noticesOver(app).isEmpty());
    EXPECT_EQ(services.fixture.store().integerValue("appSettings.osc.port"), 9000);
}

}  // namespace
}  // namespace orvelo
