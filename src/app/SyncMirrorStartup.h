#pragma once

// The Primary/Backup mirror as the application installs it: the link, the timing stack
// (clock channel, deadline scheduler, a sleep hold while it runs), drift enforcement on the
// clock's beacons, the settings a push carries, Open Recent, the folders of the mirrored
// projects and matching the output settings to the Primary's.

#include "sync/parity/OutputParity.h"

#include <QtGlobal>

#include <functional>

namespace orvelo {

class AppNotifier;
class AppSettings;
class ProjectSettingsSync;
class RecentProjectsStore;
class SettingsNavigation;
class SleepInhibitor;
class SyncClock;
class SyncDrift;
class SyncMedia;
class SyncEngine;
class SyncMirror;
class SyncScheduler;
class ThreadHandOff;

struct SyncTimingParts {
    SyncClock& clock;
    SyncScheduler& scheduler;
    // Held while the timing stack runs; nullptr where a test has no desktop bus.
    SleepInhibitor* sleepHold = nullptr;
};

struct SyncMirrorNeighbours {
    SyncEngine& engine;
    const SyncTimingParts& timing;
    AppSettings& settings;
    ProjectSettingsSync& settingsSync;
    std::function<RecentProjectsStore&()> recentProjects;
    AppNotifier& notifier;
    SyncDrift& drift;
    SyncMedia& media;
    // Brings the output up again after matching switched it to another device.
    SettingsNavigation& navigation;
    qint64 instance = 1;
};

void installSyncMirror(SyncMirror& mirror, const SyncMirrorNeighbours& neighbours);

// Matching output settings on this machine's own screens and output devices, writing
// through the settings and bringing a newly chosen output up through the navigation.
OutputParity::ApplyServices outputParityServices(AppSettings& settings, SettingsNavigation& navigation,
                                                 ThreadHandOff* mainThread);

}  // namespace orvelo
