#pragma once

// The long-lived services the application object starts, in one place so that tests can
// start the application on their own stores and without a desktop bus. AppServices.cpp
// is the services wiring: it makes the application's own instances and connects them.

#include <functional>

namespace orvelo {

class AppNotifier;
class AppSettings;
class CountdownSurfaceCoordinator;
class LTCMonitorWindowController;
class LTCReceiver;
class PersistenceController;
class PlayoutActivity;
class ProjectSettingsSync;
class RecentProjectsStore;
class SettingsNavigation;
class SleepPreventer;
class SyncEngine;
class SystemStatsWindowController;
class TerminationGate;
class UpdateVersionDisplay;
class UserDefaults;
struct EngineHooks;
struct ProjectServices;

struct AppServices {
    // The application's own services on the standard user defaults.
    static AppServices shared();

    UserDefaults& store;
    AppSettings& settings;
    AppNotifier& notifier;
    TerminationGate& terminationGate;
    SyncEngine& syncEngine;
    ProjectSettingsSync& settingsSync;
    SleepPreventer& sleepPreventer;
    PlayoutActivity& playoutActivity;
    EngineHooks& engineHooks;
    CountdownSurfaceCoordinator& countdown;
    LTCReceiver& ltcReceiver;
    SettingsNavigation& settingsNavigation;
    const UpdateVersionDisplay& versionDisplay;
    // The windows of the Tools menu.
    SystemStatsWindowController& systemStats;
    LTCMonitorWindowController& ltcMonitor;
    // Created when start-up reaches them: they load their stores.
    std::function<PersistenceController&()> persistence;
    std::function<RecentProjectsStore&()> recentProjects;
    // This copy's instance number on this machine; above 1 is preview-only.
    int instance = 1;
};

// The application's own project services: its settings, registry and sync role.
ProjectServices applicationProjectServices();

}  // namespace orvelo
