/*
 * Builds one self-contained world of services and hands it to the application object as a bundle
 * that refers to its members. Settings come first and most services are built on them, so the
 * order of declaration is also the order of dependency. The persistence, recent-projects and log
 * services are made only when the application first asks. Calls to the output device end in
 * counters that a test can read. The world must outlive the application built on it, so a test
 * declares it first.
 */
#pragma once

// Every service the application object starts, on a temporary user-defaults store and
// without any desktop bus, so that a test can run the start-up sequence as often as it
// likes.

#include "ScriptedLTCInput.h"
#include "app/AppNotifier.h"
#include "app/AppServices.h"
#include "app/EngineHooks.h"
#include "app/FileLogger.h"
#include "app/PersistenceController.h"
#include "app/PlayoutActivity.h"
#include "app/RecentProjectsStore.h"
#include "app/SleepInhibitor.h"
#include "app/SleepPreventer.h"
#include "app/UpdateVersionDisplay.h"
#include "core/AppTermination.h"
#include "countdown/CountdownEngine.h"
#include "countdown/CountdownSurfaceCoordinator.h"
#include "mainwindow/TerminationGate.h"
#include "player/AudioMeterState.h"
#include "remote/LTCMonitorWindowController.h"
#include "remote/LTCReceiver.h"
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
#include "sync/SyncScheduler.h"
#include "sync/media/SyncMedia.h"
#include "sync/parity/OutputSnapshotSource.h"
#include "tools/stats/SystemStatsMonitor.h"
#include "tools/stats/SystemStatsWindowController.h"

#include "../settings/SettingsTestStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace orvelo::test {

class TestAppServices {
public:
    // `plantSettingsFile` puts what the store then finds at its path.
    explicit TestAppServices(int instance = 1, const std::function<void(const QString& path)>& plantSettingsFile = {})
        : fixture(plantSettingsFile), instance_(instance) {
        // These hooks, like the factories in services(), capture this, so the object has to stay
        // where it was built. A test may replace or add hooks before it builds the application.
        engineHooks.setHideCursorOnExternal = [this](bool hide) { hideCursorCalls.append(hide); };
        engineHooks.shutdownOutputDevice = [this] { ++outputShutdowns; };
    }
    // The Tools windows go with the world that opened them.
    ~TestAppServices() {
        // Runs while the members are still alive, so both windows go before the monitor, the
        // receiver and the settings they were opened on. Deleting a null window does nothing.
        systemStats.destroyWindow();
        delete ltcMonitor.window();
    }

    // Makes a new bundle at each call, but always over the same members, so what the application
    // changes can be read back from this object.
    AppServices services() {
        return AppServices{
            .store = fixture.store(),
            .settings = settings,
            .registry = registry,
            .notifier = notifier,
            .terminationGate = terminationGate,
            .syncEngine = syncEngine,
            .syncMirror = syncMirror,
            .syncDrift = syncDrift,
            .syncMedia = syncMedia,
            .syncTiming = {syncClock, syncScheduler, nullptr},
            .outputSnapshots = outputSnapshots,
            .settingsSync = settingsSync,
            .sleepPreventer = sleepPreventer,
            .playoutActivity = playoutActivity,
            .engineHooks = engineHooks,
            .countdownEngine = countdownEngine,
            .countdown = countdown,
            .ltcReceiver = ltcReceiver,
            .oscReceiver = oscReceiver,
            .timecodeSender = timecodeSender,
            .statusSender = statusSender,
            .oscLogWindow = oscLogWindow,
            .settingsNavigation = settingsNavigation,
            .audioMeters = audioMeters,
            .versionDisplay = versionDisplay,
            .systemStats = systemStats,
            .ltcMonitor = ltcMonitor,
            .persistence = [this]() -> PersistenceController& {
                // Built at the first call and returned again at later ones. The optional stays
                // empty until then, which lets a test see whether start-up asked for it.
                if (!persistence) persistence.emplace(dataFolder.path(), true);
                return *persistence;
            },
            .recentProjects = [this]() -> RecentProjectsStore& {
                if (!recentProjects) recentProjects.emplace(fixture.store());
                return *recentProjects;
            },
            .fileLogger = [this]() -> FileLogger& {
                // The log is written to the temporary folder and goes away with it.
                if (!fileLogger) fileLogger.emplace(dataFolder.filePath(QStringLiteral("transport-debug.log")));
                return *fileLogger;
            },
            .instance = instance_,
            .projectDialogs = nullptr,
            .projectSavePanel = nullptr,
        };
    }

    // The quit that ends this application, if any, is over for the next one.
    AppTermination::Scope quitting;
    // Comes before the settings, the registry and the sync, which are each initialised from
    // members above them. Moving one of them up would hand it an object that isn't constructed
    // yet.
    SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    SettingsRegistry registry{settings};
    ProjectSettingsSync settingsSync{registry, settings, fixture.store()};
    AppNotifier notifier;
    TerminationGate terminationGate;
    SyncEngine syncEngine;
    SyncMirror syncMirror;
    SyncDrift syncDrift;
    SyncMedia syncMedia;
    SyncClock syncClock;
    // Puts each action in the application's event queue, so it runs in a later turn of the event
    // loop and not inside the call that scheduled it. This needs a QCoreApplication, and a test
    // has to let the loop run to see the effect.
    SyncScheduler syncScheduler{[](SyncScheduler::Action action) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
    }};
    // The test's own screens; none unless a test adds some.
    std::vector<OutputParity::LocalDisplay> screens;
    // The list is read at each question, so screens added after construction are seen as well.
    OutputSnapshotSource outputSnapshots{settings, [this] { return screens; }};
    // Named connections that were never opened: no bus at all.
    SleepInhibitor inhibitor{QDBusConnection(QStringLiteral("orvelo-test-no-session-bus")),
                             QDBusConnection(QStringLiteral("orvelo-test-no-system-bus"))};
    // Declared after the inhibitor it refers to and therefore destroyed before it.
    SleepPreventer sleepPreventer{settings, inhibitor};
    PlayoutActivity playoutActivity;
    EngineHooks engineHooks;
    CountdownEngine countdownEngine{settings};
    CountdownSurfaceCoordinator countdown{settings};
    ScriptedLTCInputs ltcInputs;
    // Opens its inputs through the scripted ones above, so no audio hardware is involved.
    LTCReceiver ltcReceiver{settings, ltcInputs.factory()};
    OSCLog oscLog;
    // Shares its log with the log window below, so the window shows what this receiver records.
    OSCReceiver oscReceiver{oscLog};
    OSCSender timecodeSender;
    OSCSender statusSender;
    OSCLogWindowController oscLogWindow{oscLog};
    SettingsNavigation settingsNavigation;
    AudioMeterState audioMeters;
    UpdateVersionDisplay versionDisplay;
    SystemStatsMonitor statsMonitor{SystemStatsSources{}};
    SystemStatsWindowController systemStats{statsMonitor, settings};
    LTCMonitorWindowController ltcMonitor{ltcReceiver, fixture.store()};
    // Deleted with its contents on destruction. It stands above the persistence and the file
    // logger, which are destroyed first and so still find their folder.
    QTemporaryDir dataFolder;
    std::optional<PersistenceController> persistence;
    std::optional<RecentProjectsStore> recentProjects;
    std::optional<FileLogger> fileLogger;
    // The values in the order they were passed, one entry a call, so a repeated call shows as
    // well.
    QList<bool> hideCursorCalls;
    // Counts the calls, so a test can tell one release of the output device from two.
    int outputShutdowns = 0;

private:
    // 1 unless the test says otherwise, which makes a full copy. A number above 1 gives a
    // preview-only one.
    int instance_;
};

}  // namespace orvelo::test
