#pragma once

// The long-lived services the application object starts, in one place so that tests can
// start the application on their own stores and without a desktop bus. AppServices.cpp
// is the services wiring: it makes the application's own instances and connects them.

#include "app/SyncLinkStartup.h"
#include "app/SyncMirrorStartup.h"
#include "model/ProjectManager.h"

#include <functional>

namespace orvelo {

class AppNotifier;
class AppSettings;
class AudioMeterState;
class CountdownDisplayWindowController;
class CountdownEngine;
class CountdownSurfaceCoordinator;
class CountdownWindows;
class FileLogger;
class LogCapture;
class LTCMonitorWindowController;
class LTCReceiver;
class OSCLogWindowController;
class OutputSnapshotSource;
class PersistenceController;
class ProjectDialogPresenter;
class PlayoutActivity;
class ProjectSettingsSync;
class RecentProjectsStore;
class ScreenProvider;
class SettingsNavigation;
class SettingsRegistry;
class SleepPreventer;
class SyncDrift;
class SyncMedia;
class SyncEngine;
class SyncMirror;
class SystemStatsWindowController;
class TerminationGate;
class UpdateVersionDisplay;
class UserDefaults;
}  // namespace orvelo

class OSCReceiver;
class OSCSender;

namespace orvelo {

struct EngineHooks;
struct ProjectServices;
struct VideoPlayerServices;

struct AppServices {
    // The application's own services on the standard user defaults.
    static AppServices shared();

    UserDefaults& store;
    AppSettings& settings;
    const SettingsRegistry& registry;
    AppNotifier& notifier;
    TerminationGate& terminationGate;
    SyncEngine& syncEngine;
    // Starts the link on its own thread; empty where a test builds its own world.
    SyncLinkStarter startSyncLink;
    SyncMirror& syncMirror;
    // Drift enforcement behind the mirror.
    SyncDrift& syncDrift;
    // The Backup's media: manifest, resolution and the copy into its show folder.
    SyncMedia& syncMedia;
    // The clock channel and the deadline scheduler the mirror runs while the link is up.
    SyncTimingParts syncTiming;
    // This machine's output settings for the heartbeat, readable from the link's thread.
    OutputSnapshotSource& outputSnapshots;
    ProjectSettingsSync& settingsSync;
    SleepPreventer& sleepPreventer;
    PlayoutActivity& playoutActivity;
    EngineHooks& engineHooks;
    // The countdown model the main window feeds and every countdown surface shows.
    CountdownEngine& countdownEngine;
    CountdownSurfaceCoordinator& countdown;
    // The full-screen countdown on a chosen display; none where a test builds its own world.
    CountdownDisplayWindowController* countdownDisplay = nullptr;
    // The countdown's windows, page server and DeckLink output, and the screens the
    // application object places windows on: set by it as start-up makes the windows.
    CountdownWindows* countdownWindows = nullptr;
    const ScreenProvider* screens = nullptr;
    LTCReceiver& ltcReceiver;
    OSCReceiver& oscReceiver;
    // The countdown's (time left) and the status destinations.
    OSCSender& timecodeSender;
    OSCSender& statusSender;
    OSCLogWindowController& oscLogWindow;
    // Return in the countdown's OSC host field: the sender takes the typed host at once
    // rather than when the typing settles. Set once the main window's control exists.
    std::function<void()> commitOSCHost = nullptr;
    SettingsNavigation& settingsNavigation;
    AudioMeterState& audioMeters;
    const UpdateVersionDisplay& versionDisplay;
    // The windows of the Tools menu.
    SystemStatsWindowController& systemStats;
    LTCMonitorWindowController& ltcMonitor;
    // Created when start-up reaches them: they load their stores.
    std::function<PersistenceController&()> persistence;
    std::function<RecentProjectsStore&()> recentProjects;
    // The transport's debug lines; its file is made at the first line.
    std::function<FileLogger&()> fileLogger;
    // The recordings and journal snapshots the Help tab's Logs page drives; none where a test
    // builds its own world.
    LogCapture* logCapture = nullptr;
    // This copy's instance number on this machine; above 1 is preview-only.
    qint64 instance = 1;
    // The project dialogs; without them, Qt's file dialogs over the main window.
    ProjectDialogPresenter* projectDialogs = nullptr;
    ProjectSavePanel projectSavePanel;

    // What a project manager and a player are made with, from the services above.
    ProjectServices projectServices() const;
    VideoPlayerServices playerServices() const;
};

}  // namespace orvelo
