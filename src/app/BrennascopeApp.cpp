/*
 * Starts the application and ties its services to the main window. The constructor runs the whole
 * start-up on the services it is given; buildMainWindow then makes the player, the window, its
 * menus and the controller, and showMainWindow has the controller wire itself when the window
 * first appears. These calls must come in that order, since each uses objects the one before has
 * made. Menu commands arrive partly as direct callbacks and partly as notifier signals, which are
 * routed to the controller or its shortcuts. The destructor takes down the users of an object
 * before the object itself.
 */
#include "app/BrennascopeApp.h"

#include "app/AboutPanel.h"
#include "app/AppMenus.h"
#include "app/AppNotifier.h"
#include "app/BuildInfo.h"
#include "app/CountdownStartup.h"
#include "app/EngineHooks.h"
#include "app/FileLogger.h"
#include "app/LocalDisplays.h"
#include "app/PlayoutActivity.h"
#include "app/RecentProjectsStore.h"
#include "app/SettingsPanelMakers.h"
#include "app/SleepPreventer.h"
#include "app/SyncLinkStartup.h"
#include "app/SyncMirrorStartup.h"
#include "app/SyncProviders.h"
#include "app/UpdateChecker.h"
#include "app/WebPageRenderers.h"
#include "core/AppTime.h"
#include "core/UserDefaults.h"
#include "countdown/CountdownDisplayWindowController.h"
#include "countdown/CountdownSurfaceCoordinator.h"
#include "log/Log.h"
#include "mainwindow/ContentView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProjectSaveDialog.h"
#include "mainwindow/TerminationGate.h"
#include "mainwindow/control/WindowControl.h"
#include "mainwindow/playlist/RelocationDialog.h"
#include "mainwindow/transport/ShortcutSubscriptions.h"
#include "mainwindow/window/ProjectDialogs.h"
#include "mainwindow/window/WindowController.h"
#include "player/ExternalDisplayBackend.h"
#include "player/VideoPlayer.h"
#include "remote/LTCMonitorWindowController.h"
#include "remote/LTCReceiver.h"
#include "remote/osc/OSCReceiver.h"
#include "remote/osc/OSCSender.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/OSCLogWindowController.h"
#include "settingsui/SettingsView.h"
#include "sync/SyncClockLink.h"
#include "sync/SyncEngine.h"
#include "tools/stats/SystemStatsWindowController.h"
#include "ui/GlobalFocusDismisser.h"
#include "ui/PaintingThreads.h"
#include "ui/ScreenProvider.h"
#include "ui/Theme.h"
#include "ui/WindowPlacement.h"

#include <atomic>
#include <memory>

#include <QApplication>
#include <QDateTime>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>

#include <chrono>
#include <cstdlib>

namespace orvelo {
namespace {
constexpr std::chrono::milliseconds kFirstUpdateCheckDelay{3000};

// A box over the window whose one "OK" only dismisses it; it goes once closed.
QMessageBox* dismissibleMessage(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* window) {
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    return box;
}
}  // namespace

// Must run before the application object is constructed, because Qt needs the context-sharing
// attribute by then.
void setPlayoutEnvironment() {
    // The last argument, 1, overwrites a value inherited from the shell, so the outcome does not
    // depend on how the program was launched.
    setenv("VK_DISABLE_LOGGING", "1", 1);
    setenv("VK_SUPPRESS_WARNINGS", "1", 1);
    // The web engine shares its drawing contexts with the application's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// services_ is declared before the members initialised from it, so they bind to the stored copy
// rather than to the moved-from parameter. The references inside still point at services owned
// elsewhere, which must outlive this object. startUp() runs in the body, when every member exists.
BrennascopeApp::BrennascopeApp(AppServices services)
    : services_(std::move(services)), mainWindowRescue_(services_.settings, screens_, services_.countdownDisplay),
      appDelegate_(services_.terminationGate, services_.notifier, services_.engineHooks) {
    startUp();
}

BrennascopeApp::~BrennascopeApp() {
    // The countdown display outlives this object and its rescue.
    if (services_.countdownDisplay) services_.countdownDisplay->setMainWindowEviction(nullptr);
    // The scheduled task holds a bare pointer to the updater, so it has to be gone before
    // updaterController_ is destroyed.
    appScheduler().cancel(firstUpdateCheck_);
    // No parent is passed when Settings is created, so it is deleted here. The QPointer is null if
    // Settings was never opened, and deleting null does nothing.
    delete settingsWindow_;
    transcodeWindow_.destroyWindow();
    services_.systemStats.destroyWindow();
    // The window's views use the controller; the controller's pre-rolls use the player.
    mainWindow_.reset();
    windowController_.reset();
    videoPlayer_.reset();
}

void BrennascopeApp::startUp() {
    persistenceController_ = &services_.persistence();

    UpdateChecker::forgetLastCheckTime(services_.store);
    updaterController_ =
        std::make_unique<UpdateChecker>(services_.store, services_.versionDisplay, kOrveloVersion, kOrveloBuild);
    // With the updater as context object, the connection disappears together with it. Checks of
    // both kinds report here; presentUpdateResult sorts out those the user asked for.
    QObject::connect(updaterController_.get(), &UpdateChecker::checkFinished, updaterController_.get(),
                     [this](const UpdateCheckResult& result) { presentUpdateResult(result); });

    recentProjects_ = &services_.recentProjects();

    // The cast yields null when the process runs a QCoreApplication or QGuiApplication; the
    // styling is then skipped and start-up goes on.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        applyDarkAppearance(*application);
    keepPaintingThreadsReady();
    GlobalFocusDismisser::install();

    log::line("APP INIT",
              "Brennascope Started at " +
                  QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")).toStdString());

    services_.settings.setMainWindowRescue([this] { rescueMainWindow(); });
    if (services_.countdownDisplay)
        services_.countdownDisplay->setMainWindowEviction(
            [this](const ScreenInfo& covered) { mainWindowRescue_.evictMainWindow(covered); });
    installSyncProviders(services_.syncEngine, services_.settings, services_.engineHooks);
    followScreenChanges(services_.outputSnapshots);
    player::installExternalDisplayWindows(
        [](const QScreen& screen) { return stableDisplayNumber(screen.name(), screen.serialNumber()); });

    const qint64 instance = services_.instance;
    if (instance > 1)
        log::line("SYNC-SANDBOX",
                  QStringLiteral("instance %1: preview-only (no device output, no OSC RX, no countdown surfaces)")
                      .arg(instance)
                      .toStdString());

    const SyncLinkNeighbours syncNeighbours{services_.settings, services_.settingsSync, services_.syncMirror,
                                            services_.outputSnapshots, services_.syncTiming.clock};
    // Installed before the link starts, because the link runs on its own thread and could
    // otherwise ask for state that has no provider yet.
    installSyncStateProviders(services_.syncEngine, syncNeighbours);
    // An empty starter leaves this step out; the clock, mirror and configure steps below still
    // run.
    if (services_.startSyncLink)
        services_.startSyncLink(services_.syncEngine, syncLinkHooks(syncNeighbours, pairingDialog_));
    connectClockToLink(services_.syncTiming.clock, services_.syncEngine);
    installSyncMirror(services_.syncMirror,
                      {services_.syncEngine, services_.syncTiming, services_.settings, services_.settingsSync,
                       services_.recentProjects, services_.notifier, services_.syncDrift, services_.syncMedia,
                       services_.settingsNavigation, instance});
    // Comes after the providers, link, clock and mirror are connected, so that whatever the stored
    // settings switch on finds its neighbours in place.
    services_.syncEngine.configure(services_.settings.syncEnabled.value(), services_.settings.syncInterface.value());

    QObject::connect(&services_.notifier, &AppNotifier::orveloRemoteUpdateCheck, updaterController_.get(),
                     &UpdateChecker::checkForUpdates);

    services_.sleepPreventer.start();
    services_.playoutActivity.begin();
    // The current value is pushed once by hand because the changed signal reports only later
    // changes.
    services_.engineHooks.setHideCursorOnExternal(services_.settings.hideCursorOnExternal.value());
    QObject::connect(&services_.settings.hideCursorOnExternal, &SettingBase::changed, [this] {
        services_.engineHooks.setHideCursorOnExternal(services_.settings.hideCursorOnExternal.value());
    });

    // Constructed before countdown.start() below, since the constructor hooks the surfaces into
    // the coordinator; started first, the coordinator would find those hooks missing.
    countdownWindows_ =
        std::make_unique<CountdownWindows>(services_.countdownEngine, services_.settings, services_.store,
                                           services_.countdown, services_.countdownDisplay);
    services_.countdownWindows = countdownWindows_.get();
    services_.screens = &screens_;
    if (instance < 2) {
        services_.countdown.start();
        services_.ltcReceiver.start();
    }

    SyncEngine& syncEngine = services_.syncEngine;
    services_.settingsSync.setPairedBackupCheck([&syncEngine] { return syncEngine.isPairedBackup(); });
    services_.settingsSync.start();

    updaterController_->setAutomaticallyChecksForUpdates(true);
    // The returned id is kept for the destructor, which cancels the check if the program closes
    // within the 3000 ms.
    firstUpdateCheck_ = appScheduler().schedule(
        kFirstUpdateCheckDelay, [updater = updaterController_.get()] { updater->checkForUpdatesInBackground(); });
}

// Needs start-up done, as it dereferences recentProjects_. The player comes first because the
// window controller takes a reference to it, and the window comes before the controller because
// the dialogs and the playlist view attach to it.
void BrennascopeApp::buildMainWindow() {
    videoPlayer_ = std::make_unique<VideoPlayer>(services_.playerServices());
    installWebPageRenderers(*videoPlayer_);
    mainWindow_ = std::make_unique<MainWindow>(services_.settings, services_.terminationGate);
    // MenuCommands is filled by position, so the lambdas must keep the order of its fields; two
    // swapped entries of the same type would compile and answer the wrong menu item.
    menus_ = new AppMenus(*mainWindow_->menuBar(), services_.notifier, *recentProjects_, services_.store,
                          MenuCommands{
                              [this] { showAboutPanel(mainWindow_.get()); },
                              [this] { updaterController_->checkForUpdates(); },
                              [this] { showSettingsWindow(); },
                              [this] { showGuide(); },
                              [] { AppDelegate::terminate(); },
                              [this] { services_.systemStats.show(); },
                              [this] { services_.ltcMonitor.show(); },
                          });
    pairingDialog_.setWindow(mainWindow_.get());
    buildWindowController();
    installPlayingProvider();
}

// The flag is shared by the signal handler and the provider, so it stays valid for the link even
// after the player is destroyed. It is seeded with the present state because the handler first
// writes at the next signal. When playback starts, the handler stores true, and the link's next
// question loads true without touching the player.
void BrennascopeApp::installPlayingProvider() {
    // The link asks on its own thread: it reads a copy the player's signal keeps current.
    auto playing = std::make_shared<std::atomic<bool>>(videoPlayer_->isPlaying());
    QObject::connect(videoPlayer_.get(), &VideoPlayer::playbackStateChanged, videoPlayer_.get(),
                     [playing, player = videoPlayer_.get()] { *playing = player->isPlaying(); });
    services_.syncEngine.providers().setIsPlaying([playing] { return playing->load(); });
}

void BrennascopeApp::rescueMainWindow() {
    if (const auto programScreen = mainWindowRescue_.programOutputScreen())
        mainWindowRescue_.evictMainWindow(*programScreen);
}

void BrennascopeApp::buildWindowController() {
    ProjectServices projectServices = services_.projectServices();
    projectServices.savePanel =
        services_.projectSavePanel ? services_.projectSavePanel : projectSaveDialog(mainWindow_.get());
    ProjectDialogPresenter* dialogs = services_.projectDialogs;
    if (dialogs == nullptr) {
        // The member keeps the fallback presenter alive, because the controller is handed only a
        // reference to it.
        ownProjectDialogs_ = std::make_unique<FileDialogPresenter>(mainWindow_.get());
        dialogs = ownProjectDialogs_.get();
    }
    RecentProjectsStore& recent = *recentProjects_;
    WindowServices window{
        .settings = services_.settings,
        .store = services_.store,
        .player = *videoPlayer_,
        .projectServices = std::move(projectServices),
        .syncEngine = services_.syncEngine,
        .mirror = services_.syncMirror,
        .drift = services_.syncDrift,
        .media = services_.syncMedia,
        .navigation = services_.settingsNavigation,
        .settingsSync = services_.settingsSync,
        .ltcReceiver = services_.ltcReceiver,
        .oscReceiver = services_.oscReceiver,
        .timecodeSender = services_.timecodeSender,
        .statusSender = services_.statusSender,
        .countdown = services_.countdownEngine,
        .syncInstance = services_.instance,
        .setHideCursorOnExternal = services_.engineHooks.setHideCursorOnExternal,
        .gate = services_.terminationGate,
        .transcode = transcode_,
        .screens = screens_,
        .launch =
            ProjectLaunchServices{
                .takePendingOpenURL = []() -> std::optional<QUrl> {
                    // Taking the URL also empties it, so it is opened once: with one URL pending,
                    // the first call returns it, and a second call finds an empty URL and returns
                    // nothing, unless another has arrived in between.
                    const QUrl url = std::exchange(AppDelegate::pendingOpenURL, QUrl());
                    return url.isEmpty() ? std::nullopt : std::optional<QUrl>(url);
                },
                .documentOpenCount = [] { return AppDelegate::documentOpenCount; },
                .addRecentProject = [&recent](const QUrl& url) { recent.add(url); },
                .clearLostNotice = [&engine = services_.syncEngine] { engine.clearLostNotice(); },
            },
        .requestQuit = [] { AppDelegate::terminate(); },
        .rescueMainWindow = [this] { mainWindowRescue_.rescueAtLaunch(); },
        .showTranscode =
            [this](PlaylistManager& playlist, ProjectManager& project, const std::optional<QUuid>& preselect) {
                transcodeWindow_.show(playlist, project, preselect);
            },
        .showCountdownPreview = [this] { countdownWindows_->preview.show(); },
        .audioMeters = services_.audioMeters,
        .openSettings = [this] { showSettingsWindow(); },
        .debugLog =
            [logger = services_.fileLogger](const QString& message, const char* function, int line) {
                // The transport's lines name their function; the file is the transport.
                logger().log(message, QStringLiteral("Transport"), QString::fromUtf8(function), line);
            },
    };
    windowController_ =
        std::make_unique<WindowController>(std::move(window), *dialogs, relocationDialog(mainWindow_.get()));
    mainWindow_->contentView()->installPlaylistView(*windowController_);
    WindowController* controller = windowController_.get();
    // Looks the controller up at each call instead of capturing it, so that a call made during
    // shutdown, once it has been reset, does nothing.
    services_.commitOSCHost = [this] {
        if (windowController_) windowController_->control().pushes().commitOSCHost();
    };
    AppNotifier& notifier = services_.notifier;
    // The controller is the receiver of these connections, so Qt removes them when it is
    // destroyed, while the notifier lives on.
    QObject::connect(&notifier, &AppNotifier::newProject, controller, &WindowController::newProject);
    QObject::connect(&notifier, &AppNotifier::openProject, controller, &WindowController::openProject);
    QObject::connect(&notifier, &AppNotifier::openRecentProject, controller, &WindowController::openRecentProject);
    QObject::connect(&notifier, &AppNotifier::saveProject, controller, &WindowController::saveProject);
    QObject::connect(&notifier, &AppNotifier::saveProjectAs, controller, &WindowController::saveProjectAs);
    QObject::connect(&notifier, &AppNotifier::transcodeReloadCurrentClip, controller,
                     &WindowController::transcodeReloadCurrentClip);
    // This one links signal to signal: the transcode manager's request is re-emitted by the
    // notifier, and the connection above carries it to the controller.
    QObject::connect(&transcode_, &TranscodeManager::reloadCurrentClipRequested, &notifier,
                     &AppNotifier::transcodeReloadCurrentClip);
    QObject::connect(&notifier, &AppNotifier::openTranscode, controller, &WindowController::openTranscode);
    ShortcutSubscriptions* shortcuts = &controller->shortcuts();
    QObject::connect(&notifier, &AppNotifier::orveloDuplicateSelectedClip, shortcuts,
                     &ShortcutSubscriptions::orveloDuplicateSelectedClip);
    QObject::connect(&notifier, &AppNotifier::orveloAddFiles, shortcuts, &ShortcutSubscriptions::orveloAddFiles);
    QObject::connect(&notifier, &AppNotifier::orveloAddWebPage, shortcuts, &ShortcutSubscriptions::orveloAddWebPage);
    QObject::connect(&notifier, &AppNotifier::muteAllChannels, shortcuts, &ShortcutSubscriptions::muteAllChannels);
    QObject::connect(&notifier, &AppNotifier::orveloMirrorProjectApplied, shortcuts,
                     &ShortcutSubscriptions::orveloMirrorProjectApplied);
}

void BrennascopeApp::showMainWindow() {
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
    // The window wires itself (the stored output included) once, as it first appears.
    if (!windowAppeared_) {
        // Set before the wiring runs, so that a nested showMainWindow(), for instance from an
        // event handled meanwhile, cannot wire the window a second time.
        windowAppeared_ = true;
        windowController_->windowDidAppear(*mainWindow_);
        presentSettingsFileNotice();
    }
}

void BrennascopeApp::presentSettingsFileNotice() {
    // Said once, as the window first appears: the operator would otherwise find the settings
    // back at their defaults with no word why.
    const std::optional<QString>& notice = services_.store.loadNotice();
    if (!notice) return;
    QMessageBox* box =
        dismissibleMessage(QMessageBox::Warning, QStringLiteral("Settings File"), *notice, mainWindow_.get());
    box->setObjectName(QStringLiteral("settingsFileNotice"));
    // open() returns at once, unlike exec(), so the launch is not held up until the box is
    // dismissed.
    box->open();
}

// The QPointer turns null if the window is deleted, and the next request then builds a new one;
// otherwise the existing window is shown again.
void BrennascopeApp::showSettingsWindow() {
    if (!settingsWindow_) {
        settingsWindow_ =
            new SettingsView(services_.settingsNavigation, services_.settings, settingsPanelMakers(services_));
        settingsWindow_->setWindowTitle(QStringLiteral("ORVELO Settings"));
        // Settings can be asked for before the main window exists; the primary screen serves then.
        // It can be null when no screen is connected, and placement is skipped.
        const QScreen* screen = mainWindow_ ? mainWindow_->screen() : QGuiApplication::primaryScreen();
        if (screen) placeInsideScreen(*settingsWindow_, *screen);
    }
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

SettingsView* BrennascopeApp::settingsWindow() const { return settingsWindow_; }

void BrennascopeApp::showGuide() {
    // The sub-tab first: an open Settings window takes the request as soon as the tab is set.
    services_.settingsNavigation.setRequestedHelpSubTab(HelpSubTab::guide);
    services_.settingsNavigation.setRequestedTab(SettingsTab::help);
    showSettingsWindow();
}

// Until the window is visible, only the delegate receives the documents and nothing is shown
// early. Once it is visible, showMainWindow() brings it to the front, even for an empty list, as a
// second launch without files needs.
void BrennascopeApp::openDocuments(const QList<QUrl>& documents) {
    appDelegate_.openDocuments(documents);
    if (mainWindow_ && mainWindow_->isVisible()) showMainWindow();
}

bool BrennascopeApp::reviewMode() const { return services_.store.boolValue(AppMenus::reviewModeKey()); }

// Only checks the user asked for get a box; any other result is dropped without a word.
void BrennascopeApp::presentUpdateResult(const UpdateCheckResult& result) {
    if (!result.userInitiated) return;
    QMessageBox* box = dismissibleMessage(QMessageBox::Information, QStringLiteral("Check for Updates"), result.message,
                                          mainWindow_.get());
    if (result.downloadPage.isValid())
        box->setInformativeText(QStringLiteral("Download: ") + result.downloadPage.toString());
    box->open();
}

}  // namespace orvelo
