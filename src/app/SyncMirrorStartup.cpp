/*
 * Connects the mirror to the link, clock, scheduler, drift enforcement, media work, settings and
 * desktop. installSyncMirror() fills one set of services, lets the media work share its folder
 * lookup, then hands the set to the mirror and installs drift enforcement on top. Afterwards
 * control runs through the stored callbacks: messages go out through the engine, while pushed
 * settings, recent projects and output snapshots go to their local owners. Those callbacks refer
 * to the neighbours' objects, which must outlive them.
 */
#include "app/SyncMirrorStartup.h"

#include "app/AppNotifier.h"
#include "app/LocalDisplays.h"
#include "app/LocalOutputDevices.h"
#include "app/RecentProjectsStore.h"
#include "app/SleepInhibitor.h"
#include "core/ThreadHandOff.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "sync/SyncClock.h"
#include "sync/SyncDrift.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"
#include "sync/SyncScheduler.h"
#include "sync/media/SyncMedia.h"
#include "sync/parity/OutputParity.h"
#include "ui/ScreenProvider.h"

#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

namespace orvelo {

namespace {

// Drift enforcement on the mirror's engine, clock and scheduler, hearing the clock's beacons.
void installSyncDrift(SyncDrift& drift, SyncMirror& mirror, const SyncMirrorNeighbours& neighbours) {
    // Named here so that the beacon callback captures the clock itself and does not depend on the
    // neighbours struct after this function returns.
    SyncClock& clock = neighbours.timing.clock;
    drift.install(SyncDriftServices{
        .engine = &neighbours.engine,
        .mirror = &mirror,
        .settings = &neighbours.settings,
        .time = syncTimeBaseOf(clock, neighbours.timing.scheduler),
        .sendBeacon = [&clock](const QString& clipUUID, std::int64_t frame,
                               bool playing) { clock.sendBeacon(clipUUID, frame, playing); },
    });
    drift.hearBeaconsOf(clock);
}

// The media work on the mirror's link, folders and settings; a manifest pass on the Backup
// re-applies the project when the resolved media changed.
void installSyncMedia(SyncMedia& media, SyncMirror& mirror, const SyncMirrorNeighbours& neighbours,
                      std::function<MirrorFolderPlaces()> folderPlaces) {
    SyncMediaServices services;
    services.engine = &neighbours.engine;
    services.settings = &neighbours.settings;
    services.send = [&engine = neighbours.engine](const SyncMessage& message) { engine.send(message); };
    services.folderPlaces = std::move(folderPlaces);
    // Closes the loop from media back to mirror: the resolution goes on unchanged to the mirror,
    // which decides what to re-apply.
    services.mediaResolved = [&mirror](const QByteArray& resolution) { mirror.reapplyAfterMediaLanded(resolution); };
    services.openFolder = [](const QUrl& folder) { return QDesktopServices::openUrl(folder); };
    media.install(std::move(services));
}

// Matching this machine's output settings to the Primary's snapshot, for the output kind
// selected now.
std::function<void(const SyncMessage::OutputSettingsSnapshot&)> outputSettingsMatcher(
    SyncMirror& mirror, const SyncMirrorNeighbours& neighbours) {
    // The hand-off is a child of the mirror and is deleted with it. The returned function holds
    // only a raw pointer to it, so it must not be called after the mirror is gone.
    const OutputParity::ApplyServices parity =
        outputParityServices(neighbours.settings, neighbours.navigation, new ThreadHandOff(&mirror));
    // The output kind is asked for on each snapshot, so a snapshot that arrives after the operator
    // changes outputs is matched against the new kind.
    return [parity, &engine = neighbours.engine](const SyncMessage::OutputSettingsSnapshot& snapshot) {
        OutputParity::apply(snapshot, engine.localOutputKind(), parity);
    };
}

}  // namespace

// The result holds plain pointers and owns none of the three arguments. The caller must give
// mainThread an owner that lives as long as the result is used, as outputSettingsMatcher() does
// with the mirror.
OutputParity::ApplyServices outputParityServices(AppSettings& settings, SettingsNavigation& navigation,
                                                 ThreadHandOff* mainThread) {
    // Screens and devices are passed as functions, so they are looked up when matching needs them
    // and not frozen at start-up.
    return {
        .settings = &settings,
        .navigation = &navigation,
        .outputs = {.screens = [screens = QtScreenProvider()] { return localDisplays(screens); },
                    .devices = localOutputDevices},
        .mainThread = mainThread,
    };
}

// Call this once the neighbours' objects exist. The struct itself may go afterwards, since the
// callbacks capture its members, not the struct.
void installSyncMirror(SyncMirror& mirror, const SyncMirrorNeighbours& neighbours) {
    SyncMirrorServices services;
    services.engine = &neighbours.engine;
    services.clock = &neighbours.timing.clock;
    services.scheduler = &neighbours.timing.scheduler;
    services.drift = &neighbours.drift;
    services.media = &neighbours.media;
    services.settings = &neighbours.settings;
    services.time = syncTimeBaseOf(neighbours.timing.clock, neighbours.timing.scheduler);
    services.send = [&engine = neighbours.engine](const SyncMessage& message) { engine.send(message); };
    services.syncInterface = [&settings = neighbours.settings] { return settings.syncInterface.value(); };
    services.applyRemoteSettings = [&settingsSync =
                                        neighbours.settingsSync](const std::optional<ProjectSettings>& remote) {
        settingsSync.applyRemote(remote);
    };
    // Copies the function that finds the store and calls it only when a project is added, so the
    // store is not requested during installation.
    services.addRecentProject = [recent = neighbours.recentProjects](const QString& path) {
        recent().add(QUrl::fromLocalFile(path));
    };
    // Worked out anew on each call, so the show folder is derived from the settings as they are
    // then; the instance number is fixed at installation.
    services.folderPlaces = [&settings = neighbours.settings, instance = neighbours.instance] {
        return MirrorFolderPlaces{
            backupLocalShowFolder(settings, instance),
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("ORVELO")),
            instance,
        };
    };
    services.applyOutputSettings = outputSettingsMatcher(mirror, neighbours);
    // Without a sleep hold, holdTimingActivity stays empty. SleepInhibitor does not count holds,
    // so if another user shared this object, the release() below would end that user's hold too.
    if (SleepInhibitor* hold = neighbours.timing.sleepHold) {
        services.holdTimingActivity = [hold](bool held) {
            if (held) {
                hold->hold(QStringLiteral("ORVELO Primary/Backup timing"));
            } else {
                hold->release();
            }
        };
    }
    // Must come before mirror.install(): this passes a copy of folderPlaces, and the move below
    // would leave nothing dependable to copy.
    installSyncMedia(neighbours.media, mirror, neighbours, services.folderPlaces);
    mirror.install(std::move(services));
    installSyncDrift(neighbours.drift, mirror, neighbours);
    QObject::connect(&mirror, &SyncMirror::orveloMirrorProjectApplied, &neighbours.notifier,
                     &AppNotifier::orveloMirrorProjectApplied);
    QObject::connect(&mirror, &SyncMirror::orveloRemoteUpdateCheck, &neighbours.notifier,
                     &AppNotifier::orveloRemoteUpdateCheck);
}

}  // namespace orvelo
