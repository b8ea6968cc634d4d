// Quitting through the one quit check, asked once per quit, with the output released only as
// the application really ends; project files opened from outside; and New and Open offering
// to save unsaved work, all through the real main window.
#include "Patience.h"
#include "app/AppDelegate.h"
#include "app/AppNotifier.h"
#include "app/BrennascopeApp.h"
#include "app/DocumentHandoff.h"
#include "app/EngineHooks.h"
#include "app/TerminationSignals.h"
#include "core/AppTermination.h"
#include "countdown/CountdownSurfaceCoordinator.h"
#include "log/Log.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/TerminationGate.h"
#include "mainwindow/window/WindowController.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCReceiver.h"
#include "settings/AppSettings.h"

#include "../mainwindow/window/AnsweringProjectDialogs.h"
#include "../player/SimulatedCardRig.h"
#include "ManualTime.h"
#include "TestAppServices.h"
#include "WindowLayer.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <QUuid>

#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <functional>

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

// Runs the application's event loop until the application ends; a loop still running at
// the timeout is ended (exit code 1), so that a quit that never happens fails the test.
int runUntilTheApplicationEnds(const std::function<void()>& quitRequest) {
    QTimer::singleShot(0, qApp, quitRequest);
    QTimer giveUp;  // gone with this call, so that it never ends a later loop
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    giveUp.start(test::kPatienceMs);
    return QCoreApplication::exec();
}

// The floating countdown among the application's windows; null while none shows.
QWidget* shownFloatingCountdown() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == QStringLiteral("Countdown")) return window;
    return nullptr;
}

TEST_F(QuitTest, TheOperatorsCloseTurnsTheFloatingCountdownOffButTheQuitsCloseLeavesItOn) {
    test::ManualTime time;
    test::TestAppServices services;
    services.settings.countdownFloatingEnabled.set(true);
    BrennascopeApp app(services.services());
    app.buildMainWindow();
    app.showMainWindow();
    services.terminationGate.confirmQuit = [] { return true; };
    QWidget* floating = shownFloatingCountdown();
    ASSERT_NE(floating, nullptr) << "switched on at start";

    floating->close();
    EXPECT_FALSE(services.settings.countdownFloatingEnabled.value());
    services.settings.countdownFloatingEnabled.set(true);
    time.advance(CountdownSurfaceCoordinator::kApplyDebounce);
    ASSERT_NE(shownFloatingCountdown(), nullptr);

    EXPECT_EQ(runUntilTheApplicationEnds([&] { app.mainWindow()->close(); }), 0);
    EXPECT_EQ(shownFloatingCountdown(), nullptr) << "closed on the way out";
    EXPECT_TRUE(AppSettings(services.fixture.store()).countdownFloatingEnabled.value()) << "as the next run reads it";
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
    EXPECT_FALSE(AppTermination::flag()) << "nothing is released before the application really ends";

    app.appDelegate().quitApplication = [] { QCoreApplication::quit(); };
    EXPECT_EQ(runUntilTheApplicationEnds([] { AppDelegate::terminate(); }), 0);
    EXPECT_TRUE(AppTermination::flag());
    EXPECT_EQ(services.outputShutdowns, 1);
}

TEST_F(QuitTest, TheCloseButtonQuitsThroughTheGateAndTerminationShutsTheOutputDownOnce) {
    test::ManualTime time;
    test::TestAppServices services;
    BrennascopeApp app(services.services());
    app.buildMainWindow();
    app.showMainWindow();
    int asked = 0;
    services.terminationGate.confirmQuit = [&] {
        ++asked;
        return true;
    };

    EXPECT_EQ(runUntilTheApplicationEnds([&] { app.mainWindow()->close(); }), 0);
    EXPECT_EQ(asked, 1) << "the window closing on the way out does not ask again";
    EXPECT_FALSE(app.mainWindow()->isVisible());
    EXPECT_TRUE(AppTermination::flag());
    EXPECT_EQ(services.outputShutdowns, 1);
    // The application's end (also by the session) must not shut the output down twice.
    app.appDelegate().applicationWillTerminate();
    EXPECT_EQ(services.outputShutdowns, 1);
}

// The real window with the real alerts, its output on a simulated card and the OSC
// listener running: the operator's keys and clicks, the questions answered by clicking.
class ThroughTheMainWindow : public ::testing::Test {
protected:
    ThroughTheMainWindow() {
        services.settings.selectedOutputStableID.set(QString::fromStdString(rig.stableId("Kona 5")));
        services.settings.defaultOutputFormat.set(AJAOutputFormat::hd1080p25);
        services.settings.outputMode.set(AJAOutputMode::fixed);
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        services.settings.oscRxPort.set(probe.localPort());
        probe.close();
        services.settings.oscRxEnabled.set(true);
        AppServices appServices = services.services();
        appServices.projectSavePanel = dialogs.savePanel();
        app = std::make_unique<BrennascopeApp>(appServices);
        app->buildMainWindow();
        app->showMainWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window()));
        EXPECT_TRUE(outputOnAir());
    }

    MainWindow* window() const { return app->mainWindow(); }

    // A key typed in the main window, which takes the focus back from a closed alert first.
    void type(Qt::Key key) {
        window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window()));
        QTest::keyClick(window(), key, Qt::ControlModifier);
    }
    WindowController& controller() const { return *app->windowController(); }
    PlaylistManager& playlist() const { return controller().playlist(); }
    ProjectManager& project() const { return controller().project(); }

    bool outputOnAir() {
        return app->videoPlayer()->isAJADeviceReady() && rig.card(0).currentOwner().has_value() &&
               services.oscReceiver.statusText() != "Off";
    }

    // A project of two rows written to the temporary folder.
    QString writeProject(const QString& name) {
        PlaylistManager rows;
        rows.setItems({row("intro.mov"), row("show.mov")});
        ProjectServices projectServices;
        ProjectManager writer(projectServices);
        const QString path = folder.filePath(name + ".orvelo");
        EXPECT_TRUE(writer.saveProject(name, rows, path));
        return path;
    }
    PlaylistItem row(const QString& name) const { return PlaylistItem(QUrl::fromLocalFile(folder.filePath(name))); }

    // The operator's edit: a row added to an untitled project.
    void addUnsavedRow() {
        playlist().setItems({row("edit.mov")});
        project().setHasUnsavedChanges(true);
    }

    test::SimulatedCardRig rig{R"({"name": "Kona 5"})"};
    test::ManualTime time;
    QTemporaryDir folder;
    test::TestAppServices services;
    test::AnsweringProjectDialogs dialogs;  // only its save panel: the alerts are the real ones
    std::unique_ptr<BrennascopeApp> app;
    log::Recorder recorder;
};

// The alert of that name, shown by the window.
QMessageBox* shownAlert(const char* objectName) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible() && box->objectName() == objectName)
            return box;
    return nullptr;
}

// Each button's text with its role, in the order the buttons were added.
QStringList buttonTexts(QMessageBox* box) {
    QList<QAbstractButton*> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(),
              [box](QAbstractButton* a, QAbstractButton* b) { return box->buttonRole(a) < box->buttonRole(b); });
    QStringList texts;
    for (QAbstractButton* button : buttons) texts << button->text();
    return texts;
}

void click(QMessageBox* box, const QString& buttonText) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == buttonText) return QTest::mouseClick(button, Qt::LeftButton);
    ADD_FAILURE() << "no button " << buttonText.toStdString();
}

// Answers the quit alerts (modal: the quit waits for them) in turn, "Cancel" once the
// given answers are used up, and records the questions; each alert is looked at first.
class QuitAlertAnswerer {
public:
    explicit QuitAlertAnswerer(QStringList answers, std::function<void(QMessageBox*)> look = {})
        : answers_(std::move(answers)) {
        QObject::connect(&poll_, &QTimer::timeout, [this, look = std::move(look)] {
            QMessageBox* box = shownAlert("quitConfirmation");
            if (box == nullptr || box == answered_) return;
            answered_ = box;
            questions << box->text();
            if (look) look(box);
            click(box, answers_.isEmpty() ? QStringLiteral("Cancel") : answers_.takeFirst());
        });
        poll_.start(5);
    }
    QStringList questions;

private:
    QStringList answers_;
    QTimer poll_;
    QPointer<QMessageBox> answered_;
};

TEST_F(ThroughTheMainWindow, CtrlQAsksOnceAndTheOutputGoesOnlyWithTheApplication) {
    addUnsavedRow();
    recorder.clear();
    {
        QuitAlertAnswerer answerer({QStringLiteral("Cancel")});
        type(Qt::Key_Q);
        EXPECT_EQ(answerer.questions, QStringList{"Save changes to “Untitled”?"});
    }
    EXPECT_TRUE(outputOnAir()) << "a cancelled quit leaves the card and the listener running";
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(recorder.linesTagged("[SINK]").empty());

    // Should the question come twice, the operator cancels it, as in the field.
    QuitAlertAnswerer answerer({QStringLiteral("Quit Without Saving")});
    EXPECT_EQ(runUntilTheApplicationEnds([&] { type(Qt::Key_Q); }), 0) << "the application ends";
    EXPECT_EQ(answerer.questions.size(), 1);
    EXPECT_TRUE(recorder.contains("[APP-LIFECYCLE] willTerminate — releasing AJA device lease"));
    EXPECT_FALSE(rig.card(0).currentOwner().has_value()) << "the card is free for another program";
    EXPECT_EQ(services.oscReceiver.statusText(), "Off");
    EXPECT_TRUE(AppTermination::flag());
}

// The screen as the operator sees it, kept under ORVELO_SCREENSHOT_DIR when set
// (scripts/screenshot-quit-question, under a window manager that keeps always-on-top windows
// in a layer of their own).
void keepScreen(QWidget& shown, const QString& name) {
    const QString folder = qEnvironmentVariable("ORVELO_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown));
    QTest::qWait(500);  // the window manager stacks, frames and draws
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name));
}

// The quit question is never under the floating countdown: while it is up it is on top and
// the countdown, even fronting itself after a settings change, is not; answered, the
// countdown is on top again.
TEST_F(ThroughTheMainWindow, TheQuitQuestionIsAboveTheFloatingCountdownUntilAnswered) {
    services.settings.countdownFloatingEnabled.set(true);
    time.advance(CountdownSurfaceCoordinator::kApplyDebounce);
    QWidget* countdown = shownFloatingCountdown();
    ASSERT_NE(countdown, nullptr);
    ASSERT_TRUE(test::staysOnTop(*countdown));
    addUnsavedRow();

    QuitAlertAnswerer answerer({QStringLiteral("Cancel")}, [&](QMessageBox* question) {
        EXPECT_TRUE(test::staysOnTop(*question));
        services.settings.countdownShowBookmark.set(!services.settings.countdownShowBookmark.value());
        time.advance(CountdownSurfaceCoordinator::kApplyDebounce);
        EXPECT_TRUE(countdown->isVisible());
        EXPECT_FALSE(test::staysOnTop(*countdown));
        keepScreen(*question, QStringLiteral("quit-question-over-countdown.png"));
    });
    type(Qt::Key_Q);
    EXPECT_EQ(answerer.questions, QStringList{"Save changes to “Untitled”?"});
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(test::staysOnTop(*countdown)) << "on top again once answered";
}

TEST_F(ThroughTheMainWindow, TheCloseButtonAsksOnceAndTheWindowGoesWithTheApplication) {
    addUnsavedRow();
    QuitAlertAnswerer answerer({QStringLiteral("Quit Without Saving")});
    EXPECT_EQ(runUntilTheApplicationEnds([&] { window()->close(); }), 0) << "the application ends";
    EXPECT_EQ(answerer.questions.size(), 1);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_FALSE(rig.card(0).currentOwner().has_value());
    EXPECT_EQ(services.oscReceiver.statusText(), "Off");
}

// A desktop logout asks before it ends the session, then closes the windows: the operator
// is asked once, and one who keeps the application keeps its output.
TEST_F(ThroughTheMainWindow, ALogoutAsksOnceAndACancelKeepsTheApplication) {
    addUnsavedRow();
    {
        QuitAlertAnswerer answerer({QStringLiteral("Cancel")});
        EXPECT_FALSE(app->appDelegate().sessionMayEnd());
        EXPECT_EQ(answerer.questions.size(), 1);
    }
    EXPECT_TRUE(outputOnAir());
    EXPECT_TRUE(window()->isVisible());

    QuitAlertAnswerer answerer({QStringLiteral("Quit Without Saving")});
    EXPECT_EQ(runUntilTheApplicationEnds([&] {
                  if (app->appDelegate().sessionMayEnd()) window()->close();
              }),
              0)
        << "the application ends";
    EXPECT_EQ(answerer.questions, QStringList{"Save changes to “Untitled”?"});
    EXPECT_FALSE(rig.card(0).currentOwner().has_value());
}

// A signal to end (a service manager's SIGTERM, Ctrl+C, a closed terminal) takes the
// logout's road: asked once, the output kept through a cancel, released as the application
// ends.
TEST_F(ThroughTheMainWindow, ATerminationSignalAsksAsALogoutDoes) {
    addUnsavedRow();
    TerminationSignals catcher([this] { app->appDelegate().sessionMayEnd(); });
    {
        QuitAlertAnswerer answerer({QStringLiteral("Cancel")});
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answerer.questions.size() == 1; }, test::kPatienceMs));
    }
    EXPECT_TRUE(outputOnAir()) << "a cancelled quit leaves the card and the listener running";
    EXPECT_TRUE(window()->isVisible());
    EXPECT_FALSE(AppTermination::flag());

    QuitAlertAnswerer answerer({QStringLiteral("Quit Without Saving")});
    EXPECT_EQ(runUntilTheApplicationEnds([] { ::kill(::getpid(), SIGHUP); }), 0) << "the application ends";
    EXPECT_EQ(answerer.questions, QStringList{"Save changes to “Untitled”?"});
    EXPECT_TRUE(recorder.contains("[APP-LIFECYCLE] willTerminate — releasing AJA device lease"));
    EXPECT_FALSE(rig.card(0).currentOwner().has_value()) << "the card is free for another program";
    EXPECT_TRUE(AppTermination::flag());
}

TEST_F(ThroughTheMainWindow, NewOpenOpenRecentAndAHandedOverDocumentOfferToSaveFirst) {
    const QString gala = writeProject("Gala");
    const QString spare = writeProject("Spare");
    const auto waitForQuestion = [] {
        QMessageBox* box = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (box = shownAlert("saveChangesConfirmation")) != nullptr; }));
        return box;
    };
    const auto rowsSettled = [&](int count) {
        return QTest::qWaitFor([&] { return playlist().items().size() == count && !project().hasUnsavedChanges(); });
    };

    // Ctrl+N over an untitled edit: the question, over the window; "Cancel" changes nothing.
    addUnsavedRow();
    type(Qt::Key_N);
    QMessageBox* box = waitForQuestion();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), window());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), "Save changes to “Untitled”?");
    EXPECT_EQ(box->informativeText(), "The project has unsaved playlist changes. If you don’t save, they’ll be lost.");
    EXPECT_EQ(buttonTexts(box), (QStringList{"Save", "Cancel", "Don't Save"}))
        << "accept, reject and destructive roles: the desktop's own button order";
    EXPECT_EQ(box->defaultButton()->text(), "Save");
    click(box, QStringLiteral("Cancel"));
    QCoreApplication::processEvents();
    EXPECT_EQ(playlist().items().size(), 1);
    EXPECT_TRUE(project().hasUnsavedChanges());

    // Ctrl+O: "Don't Save", then the open panel.
    type(Qt::Key_O);
    click(waitForQuestion(), QStringLiteral("Don't Save"));
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = window()->findChild<QFileDialog*>("projectOpenDialog")); }));
    panel->selectFile(gala);
    static_cast<QDialog*>(panel)->accept();  // as the panel's Open button does
    ASSERT_TRUE(rowsSettled(2));
    EXPECT_EQ(project().currentProjectName(), "Gala");

    // Open Recent over an edit of a titled project: "Save" writes it in place first.
    playlist().setItems({row("edit.mov")});
    project().setHasUnsavedChanges(true);
    emit services.notifier.openRecentProject(QUrl::fromLocalFile(spare));
    click(waitForQuestion(), QStringLiteral("Save"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return project().currentProjectName() == "Spare"; }));
    ASSERT_TRUE(rowsSettled(2));
    ProjectManager reader{ProjectServices{}};
    PlaylistManager saved;
    reader.loadProject(gala, saved);
    EXPECT_TRUE(QTest::qWaitFor([&] { return saved.items().size() == 1; })) << "the edit reached Gala first";

    // A document handed over by a second launch: "Cancel" keeps the edit and opens nothing.
    const QString handoffName = QStringLiteral("orvelo-test-") + QUuid::createUuid().toString(QUuid::Id128);
    DocumentHandoff running(handoffName);
    ASSERT_TRUE(running.listen());
    QObject::connect(&running, &DocumentHandoff::documentsReceived, &running,
                     [&](const QList<QUrl>& documents) { app->openDocuments(documents); });
    playlist().setItems({row("edit.mov")});
    project().setHasUnsavedChanges(true);
    EXPECT_TRUE(DocumentHandoff(handoffName).handOffToRunningCopy({QUrl::fromLocalFile(gala)}));
    click(waitForQuestion(), QStringLiteral("Cancel"));
    QCoreApplication::processEvents();
    EXPECT_EQ(project().currentProjectName(), "Spare");
    EXPECT_EQ(playlist().items().size(), 1);
    EXPECT_TRUE(project().hasUnsavedChanges());
    EXPECT_TRUE(outputOnAir());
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
