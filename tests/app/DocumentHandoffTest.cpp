// A second launch hands its files to the running copy: over a real local socket, and with
// the real program started twice.
#include "Patience.h"
#include "app/DocumentHandoff.h"
#include "log/Log.h"

#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>
#include <limits>
#include <optional>

namespace orvelo {
namespace {

QString uniqueServerName() { return QStringLiteral("orvelo-test-") + QUuid::createUuid().toString(QUuid::Id128); }

// An environment variable set (or unset, given nothing) for one scope, as a launch from
// another session would have it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<QString>& value)
        : name_(name), before_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        set(value ? std::optional(value->toLocal8Bit()) : std::nullopt);
    }
    ~ScopedVariable() { set(before_); }

private:
    void set(const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    const char* name_;
    std::optional<QByteArray> before_;
};

// A private instance number, so that parallel runs never meet.
qint64 privateInstance() { return 1000 + QCoreApplication::applicationPid() % 100000; }

TEST(DocumentHandoff, ASecondLaunchHandsItsFilesToTheRunningCopy) {
    const QString name = uniqueServerName();
    DocumentHandoff running(name);
    DocumentHandoff later(name);
    log::Recorder recorder;
    EXPECT_FALSE(running.handOffToRunningCopy({}));  // nobody runs yet
    EXPECT_TRUE(recorder.linesTagged("[OPEN-FILE]").empty());
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &DocumentHandoff::documentsReceived);

    const QList<QUrl> files{QUrl::fromLocalFile("/shows/A.orvelo"), QUrl::fromLocalFile("/shows/B b.zkproj")};
    EXPECT_TRUE(later.handOffToRunningCopy(files));
    EXPECT_TRUE(later.handOffToRunningCopy({}));
    QTRY_COMPARE(received.count(), 2);
    EXPECT_EQ(received[0][0].value<QList<QUrl>>(), files);
    EXPECT_TRUE(received[1][0].value<QList<QUrl>>().isEmpty());
    // What the operator who launched the later copy reads on the terminal.
    EXPECT_EQ(recorder.linesTagged("[OPEN-FILE]"),
              (std::vector<std::string>{"[OPEN-FILE] opened in the running ORVELO: /shows/A.orvelo, /shows/B b.zkproj",
                                        "[OPEN-FILE] ORVELO is already running: brought its window to the front"}));
}

// Every instance number below 2 is the main copy, which a later launch must find.
TEST(DocumentHandoff, EveryNumberBelowTwoNamesTheMainCopy) {
    const QString main = DocumentHandoff::serverNameForInstance(1);
    for (const qint64 instance : {qint64(0), qint64(-1), std::numeric_limits<qint64>::min()})
        EXPECT_EQ(DocumentHandoff::serverNameForInstance(instance), main) << instance;
    EXPECT_NE(DocumentHandoff::serverNameForInstance(2), main);
    EXPECT_TRUE(DocumentHandoff::serverNameForInstance(3000000000).endsWith("-3000000000"));
}

// The socket lies in the session's own runtime folder, or in a folder of the user's own
// that nobody else may enter when the session names none, never loose in the shared
// temporary folder.
TEST(DocumentHandoff, TheSocketLiesInAFolderOfTheUsersOwn) {
    QTemporaryDir runtime;
    QTemporaryDir temporary;
    const ScopedVariable sharedTemporaryFolder("TMPDIR", temporary.path());
    struct Case {
        const char* name;
        std::optional<QString> runtimeFolder;
        QString expectedFolder;
    };
    const Case cases[] = {
        {"the session's runtime folder", runtime.path(), runtime.path()},
        {"no runtime folder named", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", c.runtimeFolder);
        const QString socket = DocumentHandoff::serverNameForInstance(1);
        const QFileInfo folder(QFileInfo(socket).path());
        if (!c.expectedFolder.isEmpty()) {
            EXPECT_EQ(folder.filePath(), c.expectedFolder) << c.name;
        }
        EXPECT_NE(QDir(folder.filePath()), QDir(temporary.path())) << c.name;
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(folder.filePath()).constData(), &status), 0)
            << c.name << ": " << socket.toStdString();
        EXPECT_EQ(status.st_uid, ::geteuid()) << c.name;
        EXPECT_EQ(status.st_mode & 07777, 0700u) << c.name;
    }
}

// A launch from another session (another home, another runtime folder) starts a copy of its
// own instead of handing its files to a window it cannot see.
TEST(DocumentHandoff, OnlyALaunchOfTheSameSessionReachesTheRunningCopy) {
    QTemporaryDir ours;
    QTemporaryDir theirs;
    std::optional<ScopedVariable> session(std::in_place, "XDG_RUNTIME_DIR", ours.path());
    DocumentHandoff running(DocumentHandoff::serverNameForInstance(privateInstance()));
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &DocumentHandoff::documentsReceived);

    session.emplace("XDG_RUNTIME_DIR", theirs.path());
    DocumentHandoff stranger(DocumentHandoff::serverNameForInstance(privateInstance()));
    EXPECT_FALSE(stranger.handOffToRunningCopy({QUrl::fromLocalFile("/shows/Theirs.orvelo")}));
    EXPECT_TRUE(stranger.listen()) << "it runs on its own beside ours";

    session.emplace("XDG_RUNTIME_DIR", ours.path());
    DocumentHandoff later(DocumentHandoff::serverNameForInstance(privateInstance()));
    EXPECT_TRUE(later.handOffToRunningCopy({QUrl::fromLocalFile("/shows/Ours.orvelo")}));
    QTRY_COMPARE(received.count(), 1);
    EXPECT_EQ(received[0][0].value<QList<QUrl>>(), QList<QUrl>{QUrl::fromLocalFile("/shows/Ours.orvelo")});
}

TEST(DocumentHandoff, MalformedMessagesAndRelativePathsAreIgnored) {
    const QString name = uniqueServerName();
    DocumentHandoff running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &DocumentHandoff::documentsReceived);
    log::Recorder recorder;

    for (const QByteArray& message : {QByteArray("{\"not\":\"a list\"}"), QByteArray("garbage"),
                                      QByteArray(R"(["relative/Show.orvelo", 3, "/shows/Kept.orvelo"])")}) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(test::kPatienceMs));
        socket.write(message);
        socket.flush();
        socket.disconnectFromServer();
    }
    QTRY_COMPARE(received.count(), 1);
    EXPECT_EQ(received[0][0].value<QList<QUrl>>(), QList<QUrl>{QUrl::fromLocalFile("/shows/Kept.orvelo")});
    QTRY_COMPARE(recorder.linesTagged("[OPEN-FILE]").size(), 2u);
}

TEST(DocumentHandoff, AStaleSocketOfACrashedCopyDoesNotBlockTheNextLaunch) {
    const QString name = uniqueServerName();
    {
        DocumentHandoff crashed(name);
        ASSERT_TRUE(crashed.listen());
    }
    DocumentHandoff next(name);
    EXPECT_FALSE(next.handOffToRunningCopy({}));
    EXPECT_TRUE(next.listen());
}

// The program itself: started on the offscreen platform with its own folders.
TEST(Program, StartsUpInOrderAndOpensTheFilesOfALaterLaunch) {
    QTemporaryDir home;
    // Above 1 the copy is preview-only.
    const int instance = int(privateInstance());
    test::ProgramRun first(home, instance);
    first.start({});
    ASSERT_TRUE(first.waitForLine("[SYNC-SANDBOX]")) << first.output.toStdString();
    const qsizetype appInit = first.output.indexOf("[APP INIT] Brennascope Started at ");
    ASSERT_GE(appInit, 0) << first.output.toStdString();
    EXPECT_LT(appInit, first.output.indexOf(QStringLiteral("[SYNC-SANDBOX] instance %1: preview-only").arg(instance)));

    test::ProgramRun second(home, instance);
    const QString folder = QFileInfo(home.path()).canonicalFilePath();
    second.process.setWorkingDirectory(folder);
    second.start({"Show.orvelo", home.filePath("Other.ZKPROJ")});
    ASSERT_TRUE(second.process.waitForFinished(test::kPatienceMs));
    EXPECT_EQ(second.process.exitCode(), 0);
    const QString said = QString::fromUtf8(second.process.readAllStandardError());
    EXPECT_FALSE(said.contains("[APP INIT]"));
    EXPECT_TRUE(said.contains("[OPEN-FILE] opened in the running ORVELO: " + folder + "/Show.orvelo, " +
                              home.filePath("Other.ZKPROJ") + "\n"))
        << said.toStdString();
    EXPECT_TRUE(first.waitForLine("[OPEN-FILE] " + home.filePath("Other.ZKPROJ"))) << first.output.toStdString();
}

// Started with another home and runtime folder (another session of the same user), the
// program finds no copy of its own running and starts, leaving the first copy alone.
TEST(Program, ALaunchFromAnotherSessionStartsACopyOfItsOwn) {
    QTemporaryDir home;
    QTemporaryDir otherHome;
    const int instance = int(privateInstance());
    test::ProgramRun first(home, instance);
    first.start({});
    ASSERT_TRUE(first.waitForLine("[SYNC-SANDBOX]")) << first.output.toStdString();

    test::ProgramRun second(otherHome, instance);
    second.start({otherHome.filePath("Theirs.orvelo")});
    EXPECT_TRUE(second.waitForLine("[APP INIT]")) << second.output.toStdString();
    EXPECT_FALSE(second.output.contains("running ORVELO")) << second.output.toStdString();
    EXPECT_EQ(second.process.state(), QProcess::Running);
    first.waitForLine("Theirs.orvelo", 500);
    EXPECT_FALSE(first.output.contains("Theirs.orvelo")) << first.output.toStdString();
}

}  // namespace
}  // namespace orvelo
