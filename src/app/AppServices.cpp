/*
 * Makes the application's long-lived objects and hands them out as bundles of services. Objects
 * built from other services are members of one static struct, made together on the first call of
 * AppServices::shared(); most others come from static functions of their own classes. shared()
 * gathers both kinds into one AppServices, and projectServices() and playerServices() pick from it
 * what a project and the video player need. The member order in the struct matters: while being
 * made, a member may use only those declared above it.
 */
#include "app/AppServices.h"

#include "app/AppNotifier.h"
#include "app/BuildInfo.h"
#include "app/EngineHooks.h"
#include "app/FileLogger.h"
#include "app/LocalDisplays.h"
#include "app/PersistenceController.h"
#include "app/PlayoutActivity.h"
#include "app/RecentProjectsStore.h"
#include "app/SleepInhibitor.h"
#include "app/SleepPreventer.h"
#include "app/SystemWakeWatch.h"
#include "app/UpdateVersionDisplay.h"
#include "core/LogCapture.h"
#include "core/UserDefaults.h"
#include "countdown/CountdownDisplayWindowController.h"
#include "countdown/CountdownEngine.h"
#include "countdown/CountdownFullScreenView.h"
#include "countdown/CountdownSurfaceCoordinator.h"
#include "mainwindow/TerminationGate.h"
#include "mainwindow/playlist/DesktopServices.h"
#include "model/ProjectManager.h"
#include "player/AudioMeterState.h"
#include "player/VideoPlayerServices.h"
#include "remote/LTCMonitorWindowController.h"
#include "remote/LTCReceiver.h"
#include "remote/RtAudioLTCInput.h"
#include "remote/osc/OSCLog.h"
#include "remote/osc/OSCReceiver.h"
#include "remote/osc/OSCSender.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settings/SettingsNavigation.h"
#include "settings/SettingsRegistry.h"
#include "settingsui/OSCLogWindowController.h"
#include "sync/SyncClock.h"
#include "sync/SyncDrift.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"
#include "sync/SyncSandbox.h"
#include "sync/SyncScheduler.h"
#include "sync/media/SyncMedia.h"
#include "sync/pairing/SyncPairingStore.h"
#include "sync/parity/OutputSnapshotSource.h"
#include "tools/stats/SystemStatsMonitor.h"
#include "tools/stats/SystemStatsWindowController.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

namespace orvelo {
namespace {

// Files in the Documents folder, shown in the session's file manager.
LogCaptureServices applicationLogCapture(DesktopServices& desktop) {
    // revealFile keeps a reference to the desktop services, so that object must live as long as
    // the returned services are used.
    LogCaptureServices services;
    services.logsFolder = LogCapture::defaultLogsFolder();
    // A build made without a build number is named by its version.
    services.identity.build = kOrveloBuild.isEmpty() ? kOrveloVersion : kOrveloBuild;
    services.revealFile = [&desktop](const QString& file) { desktop.revealFile(file); };
    services.openFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    return services;
}

// The application's instances that are made from other services. Made together on first
// use, once the application object exists, and kept for the whole run.
struct ApplicationInstances {
    // Declared first because the registry, the countdown and further members below take it in
    // their constructors. Members are destroyed in reverse order, so it also outlasts them.
    AppSettings settings{UserDefaults::standard()};
    SettingsRegistry registry{settings};
    ProjectSettingsSync settingsSync{registry, settings, UserDefaults::standard()};
    SleepInhibitor sleepInhibitor{QDBusConnection::sessionBus(), QDBusConnection::systemBus()};
    SleepPreventer sleepPreventer{settings, sleepInhibitor};
    // A hold of its own: the operator's sleep setting does not govern the sync timing's.
    SleepInhibitor syncTimingHold{QDBusConnection::sessionBus(), QDBusConnection::systemBus()};
    // After a suspend the clock channel's samples describe another time: it starts over.
    SystemWakeWatch wakeWatch{QDBusConnection::systemBus(), [] { SyncClock::shared().noteWake(); }};
    CountdownEngine countdownEngine{settings};
    CountdownSurfaceCoordinator countdown{settings};
    EngineHooks engineHooks = playerEngineHooks();
    LTCReceiver ltcReceiver{settings, makeRtAudioLTCInput};
    LTCMonitorWindowController ltcMonitor{ltcReceiver, UserDefaults::standard()};
    // Never destroyed, as before: its socket thread runs until the process ends.
    OSCReceiver& oscReceiver = *new OSCReceiver(OSCLog::shared());
    OSCLogWindowController oscLogWindow{OSCLog::shared()};
    // Has to stand above countdownDisplay, which takes it, and outputSnapshots, whose function
    // reads it.
    QtScreenProvider screens;
    // The factory captures this, so the struct must stay where it was made and not be copied or
    // moved. Each run of it makes a new view on the one countdown engine above.
    CountdownDisplayWindowController countdownDisplay{settings, screens,
                                                      [this] { return new CountdownFullScreenView(countdownEngine); }};
    // The displays are looked up each time the function is called, not listed once at start.
    OutputSnapshotSource outputSnapshots{settings, [this] { return localDisplays(screens); }};
    SyncPairingStore syncPairingStore{UserDefaults::standard()};
    // Declared above logCapture, whose revealFile function refers to it; destruction in reverse
    // order then keeps it until logCapture is gone.
    SystemDesktopServices desktop;
    LogCapture logCapture{applicationLogCapture(desktop)};
    SystemStatsWindowController systemStats{SystemStatsMonitor::shared(), settings};
};

ApplicationInstances& instances() {
    // C++ makes this once, even with several threads calling. A member's constructor that called
    // AppServices::shared() would enter it again while it is being made, which is undefined
    // behaviour.
    static ApplicationInstances made;
    return made;
}

}  // namespace

AppServices AppServices::shared() {
    // Each call puts together a new bundle around the same instances. The designated initialisers
    // below must follow the field order of AppServices. Persistence, recent projects and the file
    // logger are given as functions, so building the bundle does not yet reach for them.
    ApplicationInstances& made = instances();
    return AppServices{
        .store = UserDefaults::standard(),
        .settings = made.settings,
        .registry = made.registry,
        .notifier = AppNotifier::shared(),
        .terminationGate = TerminationGate::shared(),
        .syncEngine = SyncEngine::shared(),
        .startSyncLink = syncLinkStarter(made.syncPairingStore),
        .syncMirror = SyncMirror::shared(),
        .syncDrift = SyncDrift::shared(),
        .syncMedia = SyncMedia::shared(),
        .syncTiming = {SyncClock::shared(), SyncScheduler::shared(), &made.syncTimingHold},
        .outputSnapshots = made.outputSnapshots,
        .settingsSync = made.settingsSync,
        .sleepPreventer = made.sleepPreventer,
        .playoutActivity = PlayoutActivity::shared(),
        .engineHooks = made.engineHooks,
        .countdownEngine = made.countdownEngine,
        .countdown = made.countdown,
        .countdownDisplay = &made.countdownDisplay,
        .ltcReceiver = made.ltcReceiver,
        .oscReceiver = made.oscReceiver,
        .timecodeSender = OSCSender::shared(),
        .statusSender = OSCSender::status(),
        .oscLogWindow = made.oscLogWindow,
        .settingsNavigation = SettingsNavigation::shared(),
        .audioMeters = AudioMeterState::shared(),
        .versionDisplay = UpdateVersionDisplay::shared(),
        .systemStats = made.systemStats,
        .ltcMonitor = made.ltcMonitor,
        .persistence = []() -> PersistenceController& { return PersistenceController::shared(); },
        .recentProjects = []() -> RecentProjectsStore& {
            // Made on the first call of the lambda; being static, it is one store for every
            // bundle.
            static RecentProjectsStore store(UserDefaults::standard());
            return store;
        },
        .fileLogger = []() -> FileLogger& { return FileLogger::shared(); },
        .logCapture = &made.logCapture,
        .instance = SyncSandbox::instance(),
        .projectDialogs = nullptr,
        .projectSavePanel = nullptr,
    };
}

ProjectServices AppServices::projectServices() const {
    ProjectServices services;
    services.registry = &registry;
    services.settingsSync = &settingsSync;
    services.settings = &settings;
    // Captures the engine instead of this, so the function does not go through the bundle it came
    // from, and it asks for the role anew on each call.
    services.isPairedBackup = [&syncEngine = syncEngine] { return syncEngine.isPairedBackup(); };
    // Qt returns an empty string when it cannot determine the folder, and it does not create the
    // folder.
    services.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return services;
}

VideoPlayerServices AppServices::playerServices() const {
    // Filled by position, so this order must match the fields of VideoPlayerServices.
    return VideoPlayerServices{settings, syncMirror, audioMeters, settingsNavigation, instance};
}

}  // namespace orvelo
