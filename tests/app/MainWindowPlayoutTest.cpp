// The application as an operator meets it: a project of real clips opened through the
// Open command, its rows in the playlist, a row cued by a double click and played out
// through the engine to a simulated card; the column's transport panel, a key and an OSC
// command reaching the engine; the window's appearance in its order; and the close button
// and Ctrl+W passing through the quit confirmation; a web row's page, served on loopback,
// reaching the card.

#include "Patience.h"
#include "app/AppDelegate.h"
#include "app/AppMenus.h"
#include "app/AppNotifier.h"
#include "app/BrennascopeApp.h"
#include "log/Log.h"
#include "mainwindow/ContentView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/column/AudioMeterSection.h"
#include "mainwindow/column/ClipVolumeRow.h"
#include "mainwindow/column/LowerPanel.h"
#include "mainwindow/column/PreviewColumn.h"
#include "mainwindow/column/TransitionRow.h"
#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "mainwindow/transport/BookmarksSection.h"
#include "mainwindow/transport/JumpsRow.h"
#include "mainwindow/transport/ReviewJogRow.h"
#include "mainwindow/transport/TransportPanel.h"
#include "mainwindow/transport/TransportRoundButton.h"
#include "mainwindow/window/WindowController.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCReceiver.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncClock.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"
#include "sync/SyncTimeBase.h"
#include "web/WebRenderCoordinator.h"

#include "../mainwindow/playlist/RowEvents.h"
#include "../mainwindow/window/AnsweringProjectDialogs.h"
#include "../player/SimulatedCardRig.h"
#include "FakeWebRowRenderer.h"
#include "LocalPageServer.h"
#include "ManualTime.h"
#include "SyncPairingOfRole.h"
#include "TestAppServices.h"

#include <gtest/gtest.h>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

// The lines in this order, others between them allowed.
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    // The search resumes one past the last match, so a line expected twice has to occur twice.
    // With lines B, A and expected A, B, A is found last and B is then sought in an empty rest,
    // which gives false. An empty expectation passes.
    auto from = lines.begin();
    for (const std::string& line : expected) {
        from = std::find(from, lines.end(), line);
        if (from == lines.end()) return false;
        ++from;
    }
    return true;
}

// Two clocks run in these tests. The engine's steps follow the manual time, which moves only when
// a test advances it, while loading and queued signals need the real event loop. A wait with
// QTest::qWaitFor alone turns the loop and leaves manual time standing; runUntil moves both.
// Settings that a test needs at launch are set before startApplication, and the window accessors
// work only after it.
class MainWindowPlayout : public testing::Test {
protected:
    // Stored before the application exists, because the window engages the stored output as it
    // appears. The simulated card must already be there to give its identifier, which is why rig
    // is the first member.
    MainWindowPlayout() {
        services.settings.selectedOutputStableID.set(QString::fromStdString(rig.stableId("Kona 5")));
        services.settings.defaultOutputFormat.set(AJAOutputFormat::hd1080p25);
        services.settings.outputMode.set(AJAOutputMode::fixed);
    }

    // A project of two frame-numbered clips made by ffmpeg, saved in the temporary folder.
    QString writeProject() {
        // Two seconds at 25 frames per second give the 50 frames written into each row's info
        // below.
        const QString source = QString::fromStdString(test::numberedClipWithTimecode(2));
        QList<PlaylistItem> rows;
        for (const char* name : {"intro.mov", "show.mov"}) {
            // Each row gets its own copy of the same clip, so that a test can tell by the file
            // path which row the player has loaded.
            const QString path = folder.filePath(name);
            QFile::copy(source, path);
            VideoFileInfo info;
            info.filename = name;
            info.frameRate = 25;
            info.totalFrames = 50;
            info.duration = 2;
            rows.append(PlaylistItem(QUrl::fromLocalFile(path), info));
        }
        // The rows are written by a playlist and a project manager of their own, so the
        // application under test learns of them only by opening the saved file.
        PlaylistManager playlist;
        playlist.setItems(rows);
        ProjectServices projectServices;
        projectServices.settings = &services.settings;
        ProjectManager writer(projectServices);
        const QString project = folder.filePath("Gala.orvelo");
        // A failed save is reported here but does not stop the test; the path is returned all the
        // same and the opening that follows then fails too.
        EXPECT_TRUE(writer.saveProject("Gala", playlist, project));
        return project;
    }

    void startApplication() {
        // The answering dialogs and their save panel go into the services before the application
        // is constructed, so the commands of a test meet prepared answers and no real dialog
        // blocks the run.
        AppServices appServices = services.services();
        appServices.projectDialogs = &dialogs;
        appServices.projectSavePanel = dialogs.savePanel();
        app = std::make_unique<BrennascopeApp>(appServices);
        app->buildMainWindow();
        app->showMainWindow();
    }

    // Fits only the two-row project of writeProject, since it waits for exactly two rows. The
    // answer is set before the signal because the open dialog is asked while the command runs. A
    // failed assertion leaves this helper only; the calling test goes on.
    void openFromTheMenu(const QString& project) {
        dialogs.openAnswer = project;
        emit services.notifier.openProject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller().playlist().items().size() == 2; }, test::kPatienceMs));
    }

    // Lets the engine run until the condition holds.
    bool runUntil(const std::function<bool()>& condition) {
        // Manual time moves before the condition is looked at, so even a condition that already
        // holds costs at least one step of 10 ms. The limit is in real time: a condition that
        // never holds ends the wait after kPatienceMs with false.
        return QTest::qWaitFor(
            [&] {
                time.advance(10ms);
                return condition();
            },
            test::kPatienceMs);
    }

    // These accessors dereference the application without a check: they are valid from
    // startApplication until app is reset.
    WindowController& controller() { return *app->windowController(); }
    ContentView& contentView() { return *app->mainWindow()->contentView(); }
    PlaylistSidebar& sidebar() { return *app->mainWindow()->contentView()->playlistSidebar(); }

    test::SimulatedCardRig rig{R"({"name": "Kona 5"})"};
    test::ManualTime time;
    QTemporaryDir folder;
    test::TestAppServices services;
    test::AnsweringProjectDialogs dialogs;
    // Makes the player's web renderers where a test asks; outlives the application.
    test::FakeRendererFleet webRenderers;
    // Declared last and therefore destroyed first, while the card, the time, the services and the
    // dialogs it was given still exist. A new member that the application uses belongs above this
    // one.
    std::unique_ptr<BrennascopeApp> app;
};

TEST_F(MainWindowPlayout, AProjectOpenedFromTheMenuPlaysOutToTheCardFromADoubleClickedRow) {
    const QString project = writeProject();
    // The recorder has to exist before the launch, as the lines checked below are logged while the
    // window appears.
    log::Recorder recorder;
    startApplication();
    EXPECT_TRUE(inOrder(recorder.lines(),
                        {"[APP-LIFECYCLE] PlaylistView appeared, initializing...", "[UNDO] window undo manager wired",
                         "[APP-LIFECYCLE] PlaylistView initialization complete"}));
    VideoPlayer& player = *app->videoPlayer();
    EXPECT_TRUE(player.isAJADeviceReady()) << "the window engaged the stored output as it appeared";

    openFromTheMenu(project);
    EXPECT_EQ(controller().project().currentProjectName(), "Gala");
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller().playlist().selectedIndex() == 0; }, test::kPatienceMs))
        << "the first row is selected once the rows are in";
    EXPECT_FALSE(sidebar().isShowingEmptyState());
    // Lets the playlist handle its pending events first, so that the row views for the new items
    // can be asked for.
    QCoreApplication::processEvents();
    PlaylistItemView* row = sidebar().list()->rowView(1);
    ASSERT_NE(row, nullptr) << "the project's rows show in the playlist";
    EXPECT_EQ(row->inputs().item.filename, "show.mov");

    // Two single clicks at the same point, with 200 ms of manual time between them, make up the
    // double click.
    const QPointF body = row->rowLayout().bodyRect.center();
    test::clickAt(*row, body);
    time.advance(200ms);
    test::clickAt(*row, body);
    const QString show = folder.filePath("show.mov");
    // The path is checked along with the loaded state, since a loaded file alone would not prove
    // that it is the clicked row's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isFileLoaded() && player.getCurrentFilePath() == show; },
                                test::kPatienceMs));
    EXPECT_EQ(controller().playlist().currentIndex(), 1);

    // Drops the arrivals recorded up to now, so that only pictures sent after the play press can
    // satisfy the check at the end.
    rig.forgetArrivals();
    TransportPanel* panel = contentView().transportPanel();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(&panel->playPauseButton(), Qt::LeftButton);
    // Thirty steps make 300 ms of manual time. At 25 frames per second a frame lasts 40 ms, so
    // seven whole frames fall due.
    for (int step = 0; step < 30; ++step) time.advance(10ms);
    EXPECT_TRUE(rig.waitForArrival(20).has_value()) << "the clip's pictures reach the card";
}

TEST_F(MainWindowPlayout, ReloadPageInAWebRowsMenuReloadsItsLiveRenderer) {
    const QString project = writeProject();
    startApplication();
    openFromTheMenu(project);
    // The factory is in place before the web row is added, so the renderer made for that page is a
    // recorded fake.
    app->videoPlayer()->webRenderer().setRendererFactory(webRenderers.factory());
    PlaylistManager& playlist = controller().playlist();
    // items() is read into a copy, and the change takes effect only through updateItem. With
    // autoplay on, row 1 leads on to row 2, so making row 1 current is enough to have the page in
    // row 2 rendered ahead of its turn.
    PlaylistItem show = playlist.items()[1];
    show.autoplayNext = true;
    playlist.updateItem(show);
    // The page lands behind the two clips, and its index comes back: 2.
    const std::optional<int> page = playlist.addWebPage(QStringLiteral("https://example.org/scores"));
    ASSERT_EQ(page, 2);
    playlist.setCurrentIndex(1);
    ASSERT_TRUE(runUntil([&] { return webRenderers.made().size() == 1; })) << "the follow target's page is rendered";
    // The target's id ties this renderer to the web row, so the counters read later belong to the
    // row whose menu is opened.
    const test::FakeRendererRecord& renderer = *webRenderers.made().front();
    EXPECT_EQ(renderer.target.id, playlist.items()[2].id);

    QCoreApplication::processEvents();
    PlaylistItemView* row = sidebar().list()->rowView(2);
    ASSERT_NE(row, nullptr);
    const QPoint at = row->rect().center();
    // The event carries the same point twice, in the row's coordinates and in the screen's.
    // sendEvent delivers it before returning, so the menu can be looked up in the next step as a
    // child of the list's canvas.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, row->mapToGlobal(at));
    QApplication::sendEvent(row, &event);
    QMenu* menu = sidebar().list()->canvas()->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    // The action is found by its text, so entries may be added or moved around it without breaking
    // the test.
    const auto reload = std::find_if(actions.begin(), actions.end(),
                                     [](const QAction* action) { return action->text() == "Reload Page"; });
    ASSERT_NE(reload, actions.end());
    EXPECT_TRUE((*reload)->isEnabled());
    (*reload)->trigger();
    // Both counters are read straight after the trigger, with no event loop turn or time step
    // between: the reload has to reach the renderer within the call, and once only.
    EXPECT_EQ(renderer.loads, 1);
    EXPECT_EQ(renderer.retryResets, 1);
    // Triggering an action from code does not dismiss its menu, so it is closed by hand.
    menu->close();
}

TEST_F(MainWindowPlayout, AWebRowPlaysItsPageToTheCardAsItChangesAndItsRendererGoesAfterTheRowIsLeft) {
    test::LocalPageServer server;
    startApplication();
    // Pending events are handled first because the row may have been added just before. A failed
    // assertion in here returns from the lambda only, and the test carries on.
    const auto doubleClickRow = [&](int index) {
        QCoreApplication::processEvents();
        PlaylistItemView* row = sidebar().list()->rowView(index);
        ASSERT_NE(row, nullptr);
        const QPointF body = row->rowLayout().bodyRect.center();
        test::clickAt(*row, body);
        time.advance(200ms);
        test::clickAt(*row, body);
    };
    // The page's frame counts (1 to 999) that reached the card, in the order of its
    // transfers; the black before the first snapshot and the page's white before its first
    // paint carry none.
    const auto pageCountsOnTheCard = [&] {
        // Only neighbouring repeats are merged, as a page count may stay on the card for several
        // transfers: 7, 7, 8, 9, 9 becomes 7, 8, 9. A step backwards, such as 8 then 7, is kept
        // and shows up in the order check.
        std::vector<std::int64_t> counts;
        for (const auto& transfer : rig.clipTransfers()) {
            const std::int64_t count = transfer.frameNumber;
            if (count >= 1 && count <= 999 && (counts.empty() || counts.back() != count)) counts.push_back(count);
        }
        return counts;
    };
    PlaylistManager& playlist = controller().playlist();
    const QString address = server.url(QStringLiteral("/band"));
    // The playlist is still empty, so the page becomes row 0 and the clip added next row 1.
    ASSERT_EQ(playlist.addWebPage(address, QStringLiteral("Scores"), std::nullopt), 0);
    const QString clip = folder.filePath("after.mov");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(test::numberedClipWithTimecode(2)), clip));
    playlist.addItems({QUrl::fromLocalFile(clip)});
    // The clip's row is waited for, because addItems is not relied on to have added it by the time
    // it returns.
    ASSERT_TRUE(runUntil([&] { return playlist.items().size() == 2; }));

    // Made before the row is opened, so the start of its renderer cannot be missed.
    log::Recorder recorder;
    doubleClickRow(0);
    VideoPlayer& player = *app->videoPlayer();
    // A web row is recognised in the player like a clip, by comparing the loaded path with the
    // row's own filePath().
    ASSERT_TRUE(runUntil(
        [&] { return player.isFileLoaded() && player.getCurrentFilePath() == playlist.items()[0].filePath(); }));
    EXPECT_TRUE(runUntil(
        [&] { return recorder.contains("[WEB] renderer started for " + address.toStdString() + " (1 live)"); }));

    rig.forgetArrivals();
    QTest::mouseClick(&contentView().transportPanel()->playPauseButton(), Qt::LeftButton);
    // The page steps its count every display frame; the card shows one step after another.
    EXPECT_TRUE(runUntil([&] { return pageCountsOnTheCard().size() >= 10; }))
        << "the page's changing pictures reach the card";
    // Read once after the wait, so the order check and its failure message speak of the same
    // counts. As neighbouring repeats are already merged, a sorted list here is also strictly
    // rising.
    const std::vector<std::int64_t> counts = pageCountsOnTheCard();
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()))
        << "in the page's own order: " << ::testing::PrintToString(counts);

    // Built once, so that the check for its absence and the later one for its presence look for
    // the same text.
    const std::string stopped =
        "[WEB] renderer stopped for " + address.toStdString() + " \u2014 no longer current or next";
    doubleClickRow(1);
    EXPECT_FALSE(recorder.contains(stopped)) << "a row left is kept a while, in case the operator comes back";
    ASSERT_TRUE(runUntil([&] { return player.getCurrentFilePath() == clip; }));
    // The two seconds start only once the clip has replaced the page in the player. The line must
    // be there as soon as advance returns; nothing waits for it afterwards.
    time.advance(2s);
    EXPECT_TRUE(recorder.contains(stopped));
}

TEST_F(MainWindowPlayout, TheColumnsPanelsTheKeysAndAnOSCCommandReachTheEngine) {
    // Binding to port 0 lets the system choose an unused UDP port. The socket is closed again so
    // that the application's receiver can bind to that number.
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    const quint16 port = probe.localPort();
    probe.close();
    // The receiver's settings are stored before the launch, so it comes up with the application.
    // The prefix is the first part of the address sent below: /orvelo/play.
    services.settings.oscRxEnabled.set(true);
    services.settings.oscRxPort.set(port);
    services.settings.oscRxPrefix.set(QStringLiteral("orvelo"));
    const QString project = writeProject();
    startApplication();
    openFromTheMenu(project);

    PreviewColumn* column = contentView().previewColumn();
    TransportPanel* panel = contentView().transportPanel();
    ASSERT_NE(column, nullptr);
    ASSERT_NE(panel, nullptr);
    // The panel has to sit inside the control group, since disabling that group is what locks the
    // transport on a following Backup.
    EXPECT_TRUE(column->controlGroup()->isAncestorOf(panel));
    const LowerPanel& lower = *column->lowerPanel();
    // findChild searches the whole tree below the panel, so a section may be nested deeper without
    // failing these checks.
    EXPECT_NE(lower.findChild<JumpsRow*>(), nullptr);
    EXPECT_NE(lower.findChild<TransitionRow*>(), nullptr);
    EXPECT_NE(lower.findChild<BookmarksSection*>(), nullptr);
    EXPECT_NE(lower.findChild<AudioMeterSection*>(), nullptr);
    EXPECT_NE(lower.findChild<ClipVolumeRow*>(), nullptr);

    VideoPlayer& player = *app->videoPlayer();
    // Both states are asked, so a clip that is paused does not count as rolling whatever
    // isPlaying() says. The test then goes play, pause, play: each step starts from the opposite
    // state, and no condition can hold before its command has arrived.
    const auto rolling = [&player] { return player.isPlaying() && !player.isPaused(); };
    controller().playlist().setCurrentIndex(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isFileLoaded(); }, test::kPatienceMs));

    QTest::mouseClick(&panel->playPauseButton(), Qt::LeftButton);
    EXPECT_TRUE(runUntil(rolling)) << "the play button plays";
    // The key goes to the window itself and not to a control, so it is the window's own handling
    // of keys that is tried.
    QTest::keyClick(app->mainWindow(), Qt::Key_K);
    EXPECT_TRUE(runUntil([&] { return !rolling(); })) << "K in the window pauses";

    QProcess oscsend;
    oscsend.start(QStringLiteral("oscsend"), {QStringLiteral("localhost"), QString::number(port), "/orvelo/play"});
    // waitForFinished does not turn this thread's event loop, and the end of the sender does not
    // prove delivery over UDP. The command is therefore looked for afterwards, while runUntil lets
    // the loop read the datagram.
    ASSERT_TRUE(oscsend.waitForFinished(test::kPatienceMs)) << "oscsend (liblo-tools) did not run";
    EXPECT_TRUE(runUntil(rolling)) << "an OSC /play through the application's receiver plays";
}

TEST_F(MainWindowPlayout, TheSdiAudioNoticeShowsOnceTheCardsCapabilitiesArriveAfterLaunch) {
    // Switched off before the launch, so the later appearance of the notice can come only from
    // what the card reports.
    services.settings.deviceAudioEnabled.set(false);
    startApplication();
    const AudioMeterSection* meters = contentView().previewColumn()->lowerPanel()->findChild<AudioMeterSection*>();
    ASSERT_NE(meters, nullptr);
    // The card's name and its SDI audio reach the column through the player's device poll,
    // after the column was built; no setting changes.
    EXPECT_TRUE(runUntil([&] { return meters->sdiAudioNoticeShown(); }));
    EXPECT_EQ(services.settingsNavigation.attachedDeviceName(), "Kona 5");

    // Turning device audio on has to hide the notice within the assignment: no event loop turn
    // comes between this and the check.
    services.settings.deviceAudioEnabled.set(true);
    EXPECT_FALSE(meters->sdiAudioNoticeShown());
}

// Of the clip pictures the card received after the first `from`, how many carried sound.
int audibleTransfersAfter(const test::SimulatedCardRig& rig, std::size_t from) {
    // The record is read anew at each call, so a polling condition sees it grow. With from at 100
    // and 104 transfers, numbers 100 to 103 are looked at; a from at or past the end gives 0.
    const std::vector<devices::aja::TransferRecord> transfers = rig.clipTransfers();
    int audible = 0;
    for (std::size_t i = from; i < transfers.size(); ++i)
        if (transfers[i].audioBytes > 0 && !transfers[i].audioSilent) ++audible;
    return audible;
}

TEST_F(MainWindowPlayout, ReviewModeFromTheToolsMenuReachesTheJogRowAndTheEngineAtOnce) {
    startApplication();
    VideoPlayer& player = *app->videoPlayer();
    PlaylistItem clip(QUrl::fromLocalFile(QString::fromStdString(test::numberedClipWithTimecode(2))));
    // At double rate the two-second clip is over in one second. Looping keeps pictures coming for
    // the whole test.
    clip.isLooping = true;
    controller().playlist().setItems({clip});
    controller().playlist().setCurrentIndex(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isFileLoaded(); }, test::kPatienceMs));
    TransportPanel& panel = *contentView().transportPanel();
    EXPECT_FALSE(panel.reviewRow().isVisible());

    // Fast forward straight on the player, so that nothing but the menu tells it the mode.
    QTest::mouseClick(&panel.playPauseButton(), Qt::LeftButton);
    player.setPlaybackRate(2);
    // The mark is taken after the rate change, so the sound of normal playback before it is not
    // counted.
    std::size_t from = rig.clipTransfers().size();
    ASSERT_TRUE(runUntil([&] { return audibleTransfersAfter(rig, from) >= 5; })) << "out of review mode it is heard";

    app->menus()->reviewModeAction()->trigger();
    EXPECT_TRUE(panel.reviewRow().isVisible()) << "the jog row shows without a restart";
    ASSERT_NE(panel.findChild<ReviewJogRow*>(), nullptr);
    EXPECT_TRUE(panel.findChild<ReviewJogRow*>()->isVisible());
    // What was queued before the toggle may still carry sound; what follows is silent.
    for (int step = 0; step < 50; ++step) time.advance(10ms);
    // The 500 ms of manual time above let queued material play out; this wait gives work that runs
    // in real time its share as well.
    QTest::qWait(300);
    from = rig.clipTransfers().size();
    // Ten further transfers are required first, as a card that received nothing at all would also
    // show no audible ones.
    ASSERT_TRUE(runUntil([&] { return rig.clipTransfers().size() >= from + 10; }));
    EXPECT_EQ(audibleTransfersAfter(rig, from), 0) << "in review mode fast forward plays silent";

    app->menus()->reviewModeAction()->trigger();
    EXPECT_FALSE(panel.reviewRow().isVisible());
    // A new mark, so that the pictures heard before review mode cannot make up the five.
    from = rig.clipTransfers().size();
    EXPECT_TRUE(runUntil([&] { return audibleTransfersAfter(rig, from) >= 5; })) << "and heard again once it is off";
}

TEST_F(MainWindowPlayout, AFollowingBackupLocksTheSidebarWithTheColumnUntilItTakesLocalControl) {
    startApplication();
    PreviewColumn& column = *contentView().previewColumn();
    SyncEngine& engine = controller().syncEngine();
    // Role and link state are set directly on the engine, so no second machine or network is
    // needed. Neither locks anything by itself: the lock appears once sync is enabled as well.
    engine.setPairing(test::pairingOfRole(SyncRole::backup));
    engine.setLinkState(SyncLinkState::connected);
    EXPECT_TRUE(sidebar().isEnabled()) << "nothing is locked while sync is off";
    services.settings.syncEnabled.set(true);
    EXPECT_FALSE(sidebar().isEnabled());
    EXPECT_FALSE(column.controlGroup()->isEnabled());
    // Local control alone lifts the lock. The role, the link and the sync setting stay as they
    // were.
    controller().mirror().setLocalControl(true);
    EXPECT_TRUE(sidebar().isEnabled());
    EXPECT_TRUE(column.controlGroup()->isEnabled());
}

TEST_F(MainWindowPlayout, TheWindowLendsTheMirrorItsClipPlayheadAndCardGridWhileItLives) {
    const QString project = writeProject();
    startApplication();
    openFromTheMenu(project);
    const SyncMirrorWindowProviders& providers = services.syncMirror.windowProviders();
    // The providers are checked for presence before any of them is called below.
    ASSERT_TRUE(providers.localClipIndex && providers.markSample && providers.alignedPlayDeadline);
    // The double click is handed to the activation directly, without a row view, and takes the
    // row's index counted from 0.
    controller().transport().activation->handleDoubleClick(1);
    VideoPlayer& player = *app->videoPlayer();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player.isFileLoaded() && player.getCurrentFilePath() == folder.filePath("show.mov"); },
        test::kPatienceMs));
    // The mirror counts clips from 1, so the row with index 1 is reported as 2.
    EXPECT_EQ(providers.localClipIndex(), 2);
    EXPECT_EQ(providers.markSample().fps, 25.0);
    // The clip is loaded but was never started, so its playhead is parked.
    EXPECT_TRUE(providers.markSample().parked);
    // The clock is read before the provider is asked, so the result cannot lie below this bound:
    // 100 ms are 100,000,000 ns. Only the lower limit is checked, because fitting to the card's
    // frame grid may move the deadline later.
    const std::int64_t before = wallClockNowNs();
    EXPECT_GE(providers.alignedPlayDeadline(100), before + 100'000'000) << "on the card's frame grid, 100 ms ahead";

    // Destroys the window while the services live on. From here the providers are fetched again
    // from the mirror, and the fixture's window accessors must not be used.
    app.reset();
    EXPECT_FALSE(services.syncMirror.windowProviders().markSample) << "nothing reaches the window once it is gone";
    EXPECT_FALSE(services.syncMirror.relayDelivery());
}

TEST_F(MainWindowPlayout, OnAMirroringPrimaryThePlayButtonIsRelayedAndTheCardStartsOnTheCommonDeadline) {
    const QString project = writeProject();
    startApplication();
    openFromTheMenu(project);
    controller().transport().activation->handleDoubleClick(0);
    VideoPlayer& player = *app->videoPlayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isFileLoaded(); }, test::kPatienceMs));
    // The pairing is made once the clip is loaded, so the press on play is the command this test
    // puts through the relay.
    SyncEngine& engine = controller().syncEngine();
    engine.setPairing(test::pairingOfRole(SyncRole::primary));
    engine.setLinkState(SyncLinkState::connected);
    engine.setPeerMirroring(true);

    rig.forgetArrivals();
    log::Recorder recorder;
    // Taken from the sync clock before the press, so the real deadline can only be later than this
    // value plus 800 ms. Manual time is not advanced in this test.
    const std::int64_t pressed = SyncClock::nowNs();
    QTest::mouseClick(&contentView().transportPanel()->playPauseButton(), Qt::LeftButton);
    // The relay has to be logged by the time the click returns; nothing waits for it.
    EXPECT_TRUE(recorder.contains("[SYNC-RELAY] sent play, both fire in 800 ms"));
    const std::optional<std::int64_t> arrival = rig.waitForArrival(2);
    ASSERT_TRUE(arrival.has_value()) << "the play the mirror delivered here reaches the card";
    EXPECT_GE(*arrival, pressed + 800'000'000) << "not before the deadline the Backup was given";
}

TEST_F(MainWindowPlayout, SaveFromTheMenuAndADismissedPanelShowNoError) {
    startApplication();
    // No such file exists in the folder. The row needs only an address for saving and counting,
    // and the clip is never loaded.
    controller().playlist().setItems({PlaylistItem(QUrl::fromLocalFile(folder.filePath("a.mov")))});
    controller().project().setHasUnsavedChanges(true);
    // The project has no file yet and no panel answer has been prepared, so this save meets a
    // dismissed panel. Neither the player nor the window may turn that into an error.
    emit services.notifier.saveProject();
    EXPECT_FALSE(app->videoPlayer()->errorMessage().has_value());
    EXPECT_FALSE(controller().state().showingError());

    dialogs.savePanelAnswer = folder.filePath("Late.orvelo");
    emit services.notifier.saveProjectAs();
    // The file is there when the command returns, while the unsaved mark may clear later and is
    // waited for. Only then can a new project be started without a question about unsaved changes.
    EXPECT_TRUE(QFile::exists(folder.filePath("Late.orvelo")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller().project().hasUnsavedChanges(); }, test::kPatienceMs));

    emit services.notifier.newProject();
    EXPECT_TRUE(controller().playlist().items().isEmpty());
    // The playlist was emptied just before, so the one row that comes back proves what the saved
    // file holds.
    emit services.notifier.openRecentProject(QUrl::fromLocalFile(folder.filePath("Late.orvelo")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller().playlist().items().size() == 1; }, test::kPatienceMs));
}

TEST_F(MainWindowPlayout, TheTeardownUndoesWhatTheAppearanceInstalled) {
    const QString project = writeProject();
    startApplication();
    EXPECT_TRUE(services.terminationGate.confirmQuit);
    EXPECT_TRUE(services.settingsNavigation.reEngageDeviceHandler);
    const QList<PlaylistItem> rows{PlaylistItem(QUrl::fromLocalFile(folder.filePath("a.mov")))};
    controller().playlist().setItems(rows);
    controller().project().setHasUnsavedChanges(true);
    // Called directly: the window and the application still exist, so the commands sent below
    // could reach them if their connections had been left in place.
    controller().windowDidDisappear();
    EXPECT_FALSE(controller().isShown());
    EXPECT_FALSE(controller().projectCommands().autoSaveRunning());

    // Every project command from the menus finds no window: nothing is asked, written or opened.
    dialogs.openAnswer = project;
    // With answers ready for both panels, a command that still got through would leave a trace:
    // other rows, a recorded request or a file on disk.
    dialogs.savePanelAnswer = folder.filePath("Gone.orvelo");
    emit services.notifier.newProject();
    emit services.notifier.openProject();
    emit services.notifier.openRecentProject(QUrl::fromLocalFile(project));
    emit services.notifier.saveProject();
    emit services.notifier.saveProjectAs();
    // Gives work that a command might have put off until the next loop turn the chance to show
    // before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(controller().playlist().items(), rows);
    EXPECT_TRUE(controller().project().hasUnsavedChanges());
    EXPECT_EQ(dialogs.openRequests, 0);
    EXPECT_TRUE(dialogs.saveChangesQuestions.isEmpty());
    EXPECT_TRUE(dialogs.savePanelRequests.isEmpty());
    EXPECT_FALSE(QFile::exists(folder.filePath("Gone.orvelo")));

    // Nor does the close key reach the quit confirmation any more.
    QTest::keyClick(app->mainWindow(), Qt::Key_W, Qt::ControlModifier);
    // The project still has unsaved changes, so a close key that reached the confirmation would
    // have left an alert here.
    EXPECT_TRUE(dialogs.quitAlerts.isEmpty());
}

TEST_F(MainWindowPlayout, ReEngageDropsTheClipAndTheQuitReleasesTheCardAndTheReceiver) {
    const QString project = writeProject();
    startApplication();
    VideoPlayer& player = *app->videoPlayer();
    openFromTheMenu(project);
    controller().playlist().setCurrentIndex(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isFileLoaded(); }, test::kPatienceMs));

    // The Settings window's road to the output.
    ASSERT_TRUE(services.settingsNavigation.reEngageDeviceHandler);
    // The handler reports success, and the clip is already gone when it returns. The output's
    // readiness is waited for separately.
    EXPECT_TRUE(services.settingsNavigation.reEngageDeviceHandler());
    EXPECT_EQ(controller().playlist().currentIndex(), -1);
    EXPECT_EQ(controller().playlist().selectedIndex(), -1);
    EXPECT_FALSE(player.isFileLoaded());
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.isAJADeviceReady(); }, test::kPatienceMs));
    EXPECT_TRUE(services.settingsNavigation.deviceFormatSupportHandler(1920, 1080, 25.0));

    // The Device tab's list of accepted formats, asked of the card the device poll published.
    SettingsNavigation& navigation = services.settingsNavigation;
    // The name arrives with the device poll. The format list is asked of that card, so it must not
    // be refreshed before the name is known.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !navigation.attachedDeviceName().isEmpty(); }, test::kPatienceMs));
    navigation.refreshSupportedFormats();
    ASSERT_FALSE(navigation.supportedFormatRows().isEmpty());
    EXPECT_EQ(navigation.supportedFormatRows().front().family, QStringLiteral("1080p"));
    // The rates come as one text joined by dots. Splitting it makes the check look for 25 as a
    // whole entry and not as part of another rate.
    EXPECT_TRUE(navigation.supportedFormatRows().front().rates.split(QStringLiteral(" · ")).contains("25"));
    EXPECT_EQ(navigation.supportedFormatsDevice(), navigation.attachedDeviceName());

    log::Recorder recorder;
    // A quit requested before the loop runs has no effect, so it is posted as a zero timer. exec()
    // then starts, quits at once and announces the end of the application, which is what sets off
    // the release of the card.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_TRUE(recorder.contains("[APP-LIFECYCLE] willTerminate — releasing AJA device lease"));
    EXPECT_FALSE(player.isAJADeviceReady());
    EXPECT_FALSE(rig.card(0).currentOwner().has_value()) << "the card is free for another program";
    EXPECT_EQ(services.oscReceiver.statusText(), "Off");
}

TEST_F(MainWindowPlayout, CloseAndCtrlWQuitOnlyWhenTheConfirmationAllows) {
    startApplication();
    int quits = 0;
    // Replaces the real quit by a counter, so that an allowed close does not end the test program.
    app->appDelegate().quitApplication = [&] { ++quits; };
    controller().playlist().setItems({PlaylistItem(QUrl::fromLocalFile(folder.filePath("a.mov")))});
    // The unsaved change is what makes the confirmation ask.
    controller().project().setHasUnsavedChanges(true);

    dialogs.quitAnswer = QuitChoice::cancel;
    app->mainWindow()->close();
    EXPECT_EQ(quits, 0);
    ASSERT_EQ(dialogs.quitAlerts.size(), 1);
    // The recorded alert joins its heading and its text with a vertical bar.
    EXPECT_EQ(dialogs.quitAlerts[0],
              "Save changes to “Untitled”?|The project has unsaved playlist changes. If you "
              "quit without saving, they’ll be lost.");

    QTest::keyClick(app->mainWindow(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialogs.quitAlerts.size(), 1) << "Ctrl+Shift+W is not the close key";
    QTest::keyClick(app->mainWindow(), Qt::Key_W, Qt::ControlModifier);
    // The refused close left the window usable, so the key brings up a second alert.
    EXPECT_EQ(dialogs.quitAlerts.size(), 2);
    EXPECT_EQ(quits, 0);

    dialogs.quitAnswer = QuitChoice::quitWithoutSaving;
    log::Recorder recorder;
    app->mainWindow()->close();
    EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace orvelo
