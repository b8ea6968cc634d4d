#pragma once

// Every service the application object starts, on a temporary user-defaults store and
// without any desktop bus, so that a test can run the start-up sequence as often as it
// likes.

#include "app/AppNotifier.h"
#include "app/AppServices.h"
#include "app/EngineHooks.h"
#include "app/PersistenceController.h"
#include "app/PlayoutActivity.h"
#include "app/RecentProjectsStore.h"
#include "app/SleepInhibitor.h"
#include "app/SleepPreventer.h"
#include "mainwindow/TerminationGate.h"
#include "countdown/CountdownSurfaceCoordinator.h"
#include "remote/LTCReceiver.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settings/SettingsRegistry.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncEngine.h"

#include "../settings/SettingsTestStore.h"

#include <QDBusConnection>
#include <QTemporaryDir>

#include <optional>

namespace orvelo::test {

class TestAppServices {
public:
    explicit TestAppServices(int instance = 1) : instance_(instance) {
        engineHooks.setHideCursorOnExternal = [this](bool hide) { hideCursorCalls.append(hide); };
    }

    AppServices services() {
        return AppServices{
            fixture.store(), settings,        notifier,        terminationGate, syncEngine,
            settingsSync,    sleepPreventer,  playoutActivity, engineHooks,     countdown,
            ltcReceiver,     settingsNavigation,
            [this]() -> PersistenceController& {
                if (!persistence) persistence.emplace(dataFolder.path(), true);
                return *persistence;
            },
            [this]() -> RecentProjectsStore& {
                if (!recentProjects) recentProjects.emplace(fixture.store());
                return *recentProjects;
            },
            instance_,
        };
    }

    SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    SettingsRegistry registry{settings};
    ProjectSettingsSync settingsSync{registry, settings, fixture.store()};
    AppNotifier notifier;
    TerminationGate terminationGate;
    SyncEngine syncEngine;
    // Named connections that were never opened: no bus at all.
    SleepInhibitor inhibitor{QDBusConnection(QStringLiteral("orvelo-test-no-session-bus")),
                             QDBusConnection(QStringLiteral("orvelo-test-no-system-bus"))};
    SleepPreventer sleepPreventer{settings, inhibitor};
    PlayoutActivity playoutActivity;
    EngineHooks engineHooks;
    CountdownSurfaceCoordinator countdown{settings};
    LTCReceiver ltcReceiver;
    SettingsNavigation settingsNavigation;
    QTemporaryDir dataFolder;
    std::optional<PersistenceController> persistence;
    std::optional<RecentProjectsStore> recentProjects;
    QList<bool> hideCursorCalls;

private:
    int instance_;
};

}  // namespace orvelo::test
