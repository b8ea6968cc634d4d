// The small stores of the shell: recent projects, the debug log file, version labels,
// the persistence container and the About box.
#include "app/AboutPanel.h"
#include "app/FileLogger.h"
#include "app/PersistenceController.h"
#include "app/RecentProjectsStore.h"
#include "app/UpdateVersionDisplay.h"
#include "log/Log.h"

#include "../settings/SettingsTestStore.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace orvelo {
namespace {

QUrl file(const QString& path) { return QUrl::fromLocalFile(path); }

// Reads the list straight from the settings store, past RecentProjectsStore, so a test sees what
// was saved and not what is held in memory. A missing value reads as an empty list.
QStringList storedPaths(UserDefaults& store) {
    QStringList paths;
    for (const QVariant& path : store.arrayValue(RecentProjectsStore::key()).value_or(QVariantList{}))
        paths.append(path.toString());
    return paths;
}

TEST(RecentProjects, NewestFirstWithoutDuplicatesAndAtMostTen) {
    test::SettingsTestStore fixture;
    RecentProjectsStore recent(fixture.store());
    // Eleven adds against a limit of ten: number 1 is the oldest and drops out, which leaves 11 at
    // the front and 2 at the back.
    for (int index = 1; index <= 11; ++index) recent.add(file(QStringLiteral("/shows/%1.orvelo").arg(index)));
    ASSERT_EQ(recent.urls().size(), 10);
    EXPECT_EQ(recent.urls().front(), file("/shows/11.orvelo"));
    EXPECT_EQ(recent.urls().back(), file("/shows/2.orvelo"));
    EXPECT_EQ(storedPaths(fixture.store()).size(), 10);

    // Number 5 is still in the list, so adding it again moves it to the front: the size stays 10
    // and no other entry is pushed out.
    recent.add(file("/shows/5.orvelo"));
    EXPECT_EQ(recent.urls().size(), 10);
    EXPECT_EQ(recent.urls().front(), file("/shows/5.orvelo"));
    EXPECT_EQ(recent.urls().count(file("/shows/5.orvelo")), 1);
    EXPECT_EQ(storedPaths(fixture.store()).front(), "/shows/5.orvelo");

    // Loading takes the stored list as it was saved.
    RecentProjectsStore reloaded(fixture.relaunch());
    EXPECT_EQ(reloaded.urls(), recent.urls());
}

TEST(RecentProjects, PathsCompareExactlySoALinkedPathIsAnotherEntry) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("real"));
    QFile::link(dir.filePath("real"), dir.filePath("link"));
    test::SettingsTestStore fixture;
    RecentProjectsStore recent(fixture.store());
    // Both paths lead to the same place through the symbolic link, yet they count as two entries.
    // Show.orvelo is never created, so adding does not depend on the file being there either.
    recent.add(file(dir.filePath("real/Show.orvelo")));
    recent.add(file(dir.filePath("link/Show.orvelo")));
    EXPECT_EQ(recent.urls().size(), 2);
}

TEST(RecentProjects, AnythingButAnArrayOfTextsLoadsEmpty) {
    // Each stored value is paired with the number of entries expected from it. One element that is
    // not a text empties the whole list: the number 3 between two paths gives 0 entries, not 2.
    const std::pair<QVariant, int> cases[] = {
        {QVariantList{"/a.orvelo", "/b.orvelo"}, 2},
        {QVariantList{"/a.orvelo", qlonglong(3), "/b.orvelo"}, 0},
        {QVariantList{}, 0},
        {QStringLiteral("/a.orvelo"), 0},
        {true, 0},
    };
    for (const auto& [stored, count] : cases) {
        // The value is in the settings before the store is constructed, because the constructor is
        // what loads it.
        test::SettingsTestStore fixture({{RecentProjectsStore::key(), stored}});
        EXPECT_EQ(RecentProjectsStore(fixture.store()).urls().size(), count) << stored.toString().toStdString();
    }
}

TEST(UpdateVersionDisplay, LabelsAVersionWithItsBuild) {
    EXPECT_EQ(UpdateVersionDisplay::label("1.4", ""), "1.4");
    EXPECT_EQ(UpdateVersionDisplay::label("1.4", "166"), "1.4 (166)");

    QString installed = QStringLiteral("1.3");
    // The installed version is passed as a variable because the call rewrites it in place: "1.3"
    // becomes "1.3 (150)", while the new version's label is the return value.
    EXPECT_EQ(UpdateVersionDisplay::shared().formatUpdateVersion("1.4", "166", installed, "150"), "1.4 (166)");
    EXPECT_EQ(installed, "1.3 (150)");
    EXPECT_EQ(UpdateVersionDisplay::shared().formatInstalledVersion("1.3", ""), "1.3");
}

// A file that cannot be opened reads as an empty text, the same as an empty file.
QString readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

TEST(FileLogger, StartsTheFileAfreshAndAppendsOneFormattedLinePerCall) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Brennascope_Debug.log");
    // Leaves earlier content behind, closed and so flushed to disk, for the logger's constructor
    // to replace with its header line.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("left from the last run\n");
    old.close();
    log::Recorder recorder;

    FileLogger logger(path);
    EXPECT_EQ(readAll(path), "Brennascope Debug Log Started\n");
    // The source is given with its full path; the pattern below expects just the file name after
    // the last slash.
    logger.log("typed 01:00:00:00", "/home/dev/orvelo/src/mainwindow/TimecodeEntry.cpp", "submitTimecode", 5758);

    const QStringList lines = readAll(path).split('\n');
    ASSERT_EQ(lines.size(), 3);  // header, the line, and the empty rest after the last line feed
    EXPECT_TRUE(lines[2].isEmpty());
    static const QRegularExpression format(
        R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\] \[TimecodeEntry\.cpp:5758\] submitTimecode: typed 01:00:00:00$)");
    EXPECT_TRUE(format.match(lines[1]).hasMatch()) << lines[1].toStdString();
    // The recorder was listening before the logger was made, so a single line also shows that a
    // successful start logs nothing itself. That line has the same text as the one in the file,
    // time stamp included.
    ASSERT_EQ(recorder.lines().size(), 1u);
    EXPECT_EQ(QString::fromStdString(recorder.lines()[0]), lines[1]);
}

TEST(FileLogger, ADeletedFileIsSkippedButTheLineIsStillLogged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Brennascope_Debug.log");
    FileLogger logger(path);
    // Removed after the constructor has written the header, so the next call finds no file. It
    // must not create it again, but the line still has to reach the application's log.
    QFile::remove(path);
    log::Recorder recorder;
    logger.log("still here", "A.cpp", "f", 1);
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(recorder.lines().size(), 1u);
    EXPECT_TRUE(recorder.lines()[0].ends_with("] f: still here"));
}

TEST(FileLogger, ALogThatCannotBeStartedSaysWhy) {
    QTemporaryDir dir;
    // The folder "gone" is never made, so the file cannot be created and the logger does not make
    // the folder itself.
    const QString path = dir.filePath("gone/Brennascope_Debug.log");
    log::Recorder recorder;
    FileLogger logger(path);
    EXPECT_EQ(recorder.lines(),
              std::vector<std::string>{
                  ("Could not start the debug log: No such file or directory (" + path + ")").toStdString()});
}

TEST(FileLogger, UsesTheDesktopOrElseTheDataFolder) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("Desktop"));
    EXPECT_EQ(FileLogger::defaultLogFilePath(dir.filePath("Desktop"), dir.filePath("data")),
              dir.filePath("Desktop/Brennascope_Debug.log"));
    EXPECT_EQ(FileLogger::defaultLogFilePath(dir.filePath("NoDesktop"), dir.filePath("data")),
              dir.filePath("data/Brennascope_Debug.log"));
    // The test makes the Desktop folder but not this one, so defaultLogFilePath() must have
    // created it when it fell back to it.
    EXPECT_TRUE(QFileInfo(dir.filePath("data")).isDir());
    // An empty desktop path falls back just like a folder that does not exist.
    EXPECT_EQ(FileLogger::defaultLogFilePath(QString(), dir.filePath("data")),
              dir.filePath("data/Brennascope_Debug.log"));
}

TEST(PersistenceController, OpensItsDatabaseOrReportsWhyNot) {
    QTemporaryDir dir;
    {
        PersistenceController onDisk(dir.filePath("support"), false);
        EXPECT_TRUE(onDisk.isLoaded());
        PersistenceController inMemory(QString(), true);
        EXPECT_TRUE(inMemory.isLoaded());
        // Compared while both controllers are alive, so two open at once must not share a
        // connection name.
        EXPECT_NE(inMemory.connectionName(), onDisk.connectionName());
    }
    // A folder that cannot exist: a file stands where it should be.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    log::Recorder recorder;
    // A regular file as the parent makes creating the folder fail for root too, which removing
    // write permission would not.
    PersistenceController blocked(dir.filePath("blocker/support"), false);
    EXPECT_FALSE(blocked.isLoaded());
    ASSERT_EQ(recorder.lines().size(), 1u);
    // rfind() from position 0 can match at the very start and nowhere else, so this tests the
    // prefix and leaves the rest of the message open.
    EXPECT_EQ(recorder.lines()[0].rfind("Unresolved error ", 0), 0u) << recorder.lines()[0];
}

TEST(AboutPanel, ShowsVersionAndBuildWithTheExecutableDate) {
    QTemporaryDir dir;
    const QString executable = dir.filePath("orvelo");
    // An empty file is enough, since the panel takes a date from it and does not run it.
    QFile binary(executable);
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    binary.close();

    const AboutPanelContent content = aboutPanelContent("1.4", "166", executable);
    EXPECT_EQ(content.applicationName, "ORVELO");
    EXPECT_EQ(content.version, "1.4");
    EXPECT_EQ(content.build, "166");
    EXPECT_TRUE(content.credits.startsWith("Build 166 · ")) << content.credits.toStdString();
    // The date depends on when the test runs, so the check is that some text follows the
    // separator.
    EXPECT_GT(content.credits.size(), QString("Build 166 · ").size());

    // Empty version and build show as a dash, and without an executable the separator goes along
    // with the date.
    const AboutPanelContent missing = aboutPanelContent("", "", dir.filePath("gone"));
    EXPECT_EQ(missing.version, "—");
    EXPECT_EQ(missing.build, "—");
    EXPECT_EQ(missing.credits, "Build —");
}

}  // namespace
}  // namespace orvelo
