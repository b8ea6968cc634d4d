// Quitting through the one quit check, and project files opened from outside.
#include "app/AppDelegate.h"
#include "app/AppNotifier.h"
#include "app/BrennascopeApp.h"
#include "app/EngineHooks.h"
#include "core/AppTermination.h"
#include "log/Log.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/TerminationGate.h"

#include "ManualTime.h"
#include "TestAppServices.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

namespace orvelo {
namespace {

class QuitTest : public ::testing::Test {
protected:
    TerminationGate gate;
    AppNotifier notifier;
    EngineHooks engineHooks;
    log::Recorder recorder;
};

TEST_F(QuitTest, WithoutAConfirmHandlerQuittingIsLoggedAndAllowed) {
    AppDelegate delegate(gate, notifier, engineHooks);
    EXPECT_TRUE(delegate.applicationShouldTerminate());
    EXPECT_TRUE(recorder.contains("[QUIT-GATE] applicationShouldTerminate — no confirm handler"));
}

TEST_F(QuitTest, TheConfirmHandlerDecides) {
    AppDelegate delegate(gate, notifier, engineHooks);
    int asked = 0;
    bool answer = false;
    gate.confirmQuit = [&] {
        ++asked;
        return answer;
    };
    EXPECT_FALSE(delegate.applicationShouldTerminate());
    answer = true;
    EXPECT_TRUE(delegate.applicationShouldTerminate());
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(recorder.linesTagged("[QUIT-GATE]").empty());
}

// Before the tests that terminate: the termination flag stays set for the process.
TEST_F(QuitTest, ARefusedQuitKeepsTheApplicationAndTheOutputRunning) {
    test::ManualTime time;
    test::TestAppServices services;
    BrennascopeApp app(services.services());
    app.buildMainWindow();
    app.showMainWindow();
    int quits = 0;
    app.appDelegate().quitApplication = [&] { ++quits; };
    services.terminationGate.confirmQuit = [] { return false; };

    app.mainWindow()->close();
    AppDelegate::terminate();

    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(app.mainWindow()->isVisible());
    EXPECT_FALSE(AppTermination::flag());
    EXPECT_EQ(services.outputShutdowns, 0);
}

TEST_F(QuitTest, QuittingBeforeTheMainWindowExistsIsLoggedAndQuits) {
    test::ManualTime time;
    test::TestAppServices services;
    BrennascopeApp app(services.services());
    int quits = 0;
    app.appDelegate().quitApplication = [&] { ++quits; };

    AppDelegate::terminate();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(recorder.contains("[QUIT-GATE] applicationShouldTerminate — no confirm handler"));
    EXPECT_TRUE(AppTermination::flag());
    EXPECT_EQ(services.outputShutdowns, 1);
}

TEST_F(QuitTest, TheCloseButtonQuitsThroughTheGateAndTerminationShutsTheOutputDownOnce) {
    test::ManualTime time;
    test::TestAppServices services;
    BrennascopeApp app(services.services());
    app.buildMainWindow();
    app.showMainWindow();
    int quits = 0;
    app.appDelegate().quitApplication = [&] { ++quits; };
    int asked = 0;
    services.terminationGate.confirmQuit = [&] {
        ++asked;
        return true;
    };

    app.mainWindow()->close();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(AppTermination::flag());
    EXPECT_EQ(services.outputShutdowns, 1);
    // The application's end (also by the session) must not shut the output down twice.
    app.appDelegate().applicationWillTerminate();
    EXPECT_EQ(services.outputShutdowns, 1);
}

class OpenDocumentsTest : public ::testing::Test {
protected:
    OpenDocumentsTest() {
        AppDelegate::pendingOpenURL = QUrl();
        AppDelegate::documentOpenCount = 0;
    }
    static QUrl file(const char* path) { return QUrl::fromLocalFile(QString::fromUtf8(path)); }

    TerminationGate gate;
    AppNotifier notifier;
    EngineHooks engineHooks;
    AppDelegate delegate{gate, notifier, engineHooks};
    QSignalSpy posted{&notifier, &AppNotifier::openRecentProject};
    log::Recorder recorder;
};

TEST_F(OpenDocumentsTest, TheLastProjectFileWinsInAnyLetterCase) {
    const struct {
        QList<QUrl> urls;
        std::optional<QUrl> opened;
    } cases[] = {
        {{file("/shows/A.orvelo")}, file("/shows/A.orvelo")},
        {{file("/shows/OLD.ZKPROJ")}, file("/shows/OLD.ZKPROJ")},
        {{file("/shows/a.orvelo"), file("/media/clip.mov"), file("/shows/c.Orvelo")}, file("/shows/c.Orvelo")},
        {{file("/shows/a.orvelo"), file("/media/clip.mov")}, file("/shows/a.orvelo")},
        {{file("/media/clip.mov")}, std::nullopt},
        {{file("/shows/orvelo")}, std::nullopt},
        {{}, std::nullopt},
    };
    int count = 0;
    for (const auto& [urls, opened] : cases) {
        SCOPED_TRACE(opened ? opened->toString().toStdString() : "nothing");
        posted.clear();
        recorder.clear();
        delegate.openDocuments(urls);
        if (!opened) {
            EXPECT_EQ(posted.count(), 0);
            EXPECT_TRUE(recorder.lines().empty());
            EXPECT_EQ(AppDelegate::documentOpenCount, count);
            continue;
        }
        ++count;
        ASSERT_EQ(posted.count(), 1);
        EXPECT_EQ(posted[0][0].toUrl(), *opened);
        EXPECT_EQ(recorder.lines(), std::vector<std::string>{"[OPEN-FILE] " + opened->path().toStdString()});
        EXPECT_EQ(AppDelegate::documentOpenCount, count);
        EXPECT_EQ(AppDelegate::pendingOpenURL, *opened);
    }
}

TEST_F(OpenDocumentsTest, CommandLineFilesAreResolvedAgainstTheWorkingFolder) {
    const QStringList arguments{"/usr/bin/orvelo",     "Show.orvelo",      "-ORVELOOpenTranscode",
                                "../other/Old.zkproj", "/abs/Path.orvelo", ""};
    EXPECT_EQ(
        documentsFromArguments(arguments, QStringLiteral("/home/op/shows")),
        (QList<QUrl>{file("/home/op/shows/Show.orvelo"), file("/home/op/other/Old.zkproj"), file("/abs/Path.orvelo")}));
    EXPECT_TRUE(documentsFromArguments({"/usr/bin/orvelo"}, QStringLiteral("/")).isEmpty());
}

}  // namespace
}  // namespace orvelo
