// A second launch hands its files to the running copy: over a real local socket, and with
// the real program started twice.
#include "Patience.h"
#include "app/DocumentHandoff.h"
#include "log/Log.h"

#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <limits>

namespace orvelo {
namespace {

QString uniqueServerName() { return QStringLiteral("orvelo-test-") + QUuid::createUuid().toString(QUuid::Id128); }

TEST(DocumentHandoff, ASecondLaunchHandsItsFilesToTheRunningCopy) {
    const QString name = uniqueServerName();
    DocumentHandoff running(name);
    DocumentHandoff later(name);
    EXPECT_FALSE(running.handOffToRunningCopy({}));  // nobody runs yet
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &DocumentHandoff::documentsReceived);

    const QList<QUrl> files{QUrl::fromLocalFile("/shows/A.orvelo"), QUrl::fromLocalFile("/shows/B b.zkproj")};
    EXPECT_TRUE(later.handOffToRunningCopy(files));
    EXPECT_TRUE(later.handOffToRunningCopy({}));
    QTRY_COMPARE(received.count(), 2);
    EXPECT_EQ(received[0][0].value<QList<QUrl>>(), files);
    EXPECT_TRUE(received[1][0].value<QList<QUrl>>().isEmpty());
}

// Every instance number below 2 is the main copy, which a later launch must find.
TEST(DocumentHandoff, EveryNumberBelowTwoNamesTheMainCopy) {
    const QString main = DocumentHandoff::serverNameForInstance(1);
    for (const qint64 instance : {qint64(0), qint64(-1), std::numeric_limits<qint64>::min()})
        EXPECT_EQ(DocumentHandoff::serverNameForInstance(instance), main) << instance;
    EXPECT_NE(DocumentHandoff::serverNameForInstance(2), main);
    EXPECT_TRUE(DocumentHandoff::serverNameForInstance(3000000000).endsWith("-3000000000"));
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
    // A private instance number keeps parallel runs apart; above 1 it is preview-only.
    const int instance = 1000 + int(QCoreApplication::applicationPid() % 100000);
    test::ProgramRun first(home, instance);
    first.start({});
    ASSERT_TRUE(first.waitForLine("[SYNC-SANDBOX]")) << first.output.toStdString();
    const qsizetype appInit = first.output.indexOf("[APP INIT] Brennascope Started at ");
    ASSERT_GE(appInit, 0) << first.output.toStdString();
    EXPECT_LT(appInit, first.output.indexOf(QStringLiteral("[SYNC-SANDBOX] instance %1: preview-only").arg(instance)));

    test::ProgramRun second(home, instance);
    second.start({"Show.orvelo", home.filePath("Other.ZKPROJ")});
    ASSERT_TRUE(second.process.waitForFinished(test::kPatienceMs));
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_FALSE(QString::fromUtf8(second.process.readAllStandardError()).contains("[APP INIT]"));
    EXPECT_TRUE(first.waitForLine("[OPEN-FILE] " + home.filePath("Other.ZKPROJ"))) << first.output.toStdString();
}

}  // namespace
}  // namespace orvelo
