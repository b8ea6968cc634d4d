/*
 * Wires one machine's clock, scheduler, drift enforcement, mirror and simulated player around an
 * engine it only borrows, and turns the Qt event loop until a pair of such sides follows. Actions
 * pass from the scheduler through toMain, and each one the mirror schedules leaves an entry in
 * scheduled. The services go in before the player is made, because its constructor hooks into
 * mirror and drift. The destructor undoes the engine's hooks first.
 */
#include "LiveMirrorSide.h"

#include "core/UserDefaults.h"
#include "sync/SyncClockLink.h"
#include "sync/SyncTimeBase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <atomic>
#include <memory>

namespace orvelo::test {

namespace {

// What it takes on a loaded machine: an offset needs a few bursts of probes.
constexpr std::chrono::milliseconds kBringUpPatience{30'000};

}  // namespace

// The scheduler's callback uses toMain, which is declared earlier and so is built before the
// scheduler and destroyed after it. Keep that order of declarations.
LiveMirrorSide::LiveMirrorSide(const QString& name, SyncEngine& startedEngine, UserDefaults& defaults,
                               const QString& folder, SimulatedPlayer::Setup setup)
    : engine(startedEngine), settings(defaults), settingsSync(registry, settings, defaults),
      scheduler([this](SyncScheduler::Action action) { toMain.post(std::move(action)); }, &SyncClock::nowNs,
                SyncScheduler::ThreadPolicy::normal) {
    ProjectServices projectServices;
    projectServices.registry = &registry;
    projectServices.settingsSync = &settingsSync;
    projectServices.settings = &settings;
    projectServices.isPairedBackup = [this] { return engine.isPairedBackup(); };
    projectServices.documentsFolder = folder + QStringLiteral("/Documents");
    project = std::make_unique<ProjectManager>(projectServices);

    // The pairing's secret keys the clock; the Primary listens on any free port and its hello
    // tells the Backup which.
    connectClockToLink(clock, engine);
    clock.setServices(SyncClockServices{
        .reannounceHello = [this] { toMain.post([this] { engine.reannounceHello(); }); },
        .interfaceAddress = [](const QString&) -> std::optional<QHostAddress> { return std::nullopt; },
        .listenPort = 0,
    });

    drift.install(SyncDriftServices{
        .engine = &engine,
        .mirror = &mirror,
        .settings = &settings,
        .time = syncTimeBaseOf(clock, scheduler),
        .sendBeacon = [this](const QString& clipUUID, std::int64_t frame,
                             bool playing) { clock.sendBeacon(clipUUID, frame, playing); },
    });
    drift.hearBeaconsOf(clock);

    SyncMirrorServices services;
    services.engine = &engine;
    services.clock = &clock;
    services.scheduler = &scheduler;
    services.drift = &drift;
    services.settings = &settings;
    services.send = [this](const SyncMessage& message) {
        if (std::holds_alternative<SyncMessage::FrameMark>(message.payload)) ++marksSent_;
        engine.send(message);
    };
    services.applyRemoteSettings = [this](const std::optional<ProjectSettings>& remote) {
        settingsSync.applyRemote(remote);
    };
    services.folderPlaces = [folder] { return MirrorFolderPlaces{{}, folder + QStringLiteral("/AppData/ORVELO"), 1}; };
    services.time = syncTimeBaseOf(clock, scheduler);
    // The init capture copies the old function before the assignment replaces it; calling
    // services.time.scheduleAt from inside would recurse. The entry is kept by index because a
    // later push_back may move the vector's storage, and the start time is read before action() so
    // that the action's own duration is not counted.
    services.time.scheduleAt = [this, schedule = services.time.scheduleAt](std::int64_t atLocalNs,
                                                                           SyncTimeBase::Action action) {
        const std::size_t entry = scheduled.size();
        scheduled.push_back(ScheduledRun{atLocalNs, 0});
        schedule(atLocalNs, [this, entry, action = std::move(action)] {
            scheduled[entry].ranAtNs = SyncClock::nowNs();
            action();
        });
    };
    mirror.install(std::move(services));

    player = std::make_unique<SimulatedPlayer>(name, mirror, syncTimeBaseOf(clock, scheduler), setup, &drift);
    SyncLocalProviders& providers = engine.providers();
    providers.setIsPlaying(player->playingFlag());
    // The link's heartbeat reads a copy of the mirror's follow state.
    auto following = std::make_shared<std::atomic<bool>>(!mirror.localControl());
    QObject::connect(&mirror, &SyncMirror::localControlChanged, &mirror,
                     [following, this] { following->store(!mirror.localControl()); });
    // The provider owns a share of the atomic flag and touches no mirror state, so it stays
    // callable for as long as the link keeps it.
    providers.setMirroring([following] { return following->load(); });

    mirror.attach(playlist, *project);
}

LiveMirrorSide::~LiveMirrorSide() {
    // The link outlives this side: nothing it calls may reach what ends here.
    SyncLocalProviders& providers = engine.providers();
    // The destructor body runs before the members are destroyed, so these callbacks are dropped
    // while what they use is still whole.
    providers.setClockPort(nullptr);
    providers.setIsPlaying(nullptr);
    providers.setMirroring(nullptr);
    // The player's destructor clears its hooks in mirror and drift, so both must still exist here.
    player.reset();
}

// The condition is tested before the deadline, so one that already holds succeeds even with zero
// patience. The deadline is looked at only between turns, so a slow handler can stretch the wait.
bool turnLoopUntil(const std::function<bool()>& condition, std::chrono::milliseconds patience,
                   const std::function<void()>& eachTurn) {
    const QDeadlineTimer deadline(patience);
    // The loop sleeps until something arrives, as the application's does; this wakes it when
    // only time passing can make the condition hold.
    QTimer wake;
    wake.start(2);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        if (eachTurn) eachTurn();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Each of the three steps gets the full 30 s, so a failing bring-up can take about 90 s. failure
// is written only when a step times out.
bool bringUpFollowing(LiveMirrorSide& primary, LiveMirrorSide& backup, const std::function<void()>& eachTurn,
                      std::string& failure) {
    const auto step = [&](const char* what, const std::function<bool()>& condition) {
        if (turnLoopUntil(condition, kBringUpPatience, eachTurn)) return true;
        failure = what;
        return false;
    };
    // A port of 0 means the clock is not bound yet and must not count as a match.
    if (!step("the Backup did not learn the Primary's clock port", [&] {
            return primary.clock.boundPort() != 0 && backup.engine.peerClockPort() == primary.clock.boundPort();
        })) {
        return false;
    }
    // What the link's hook does when a hello brings a new clock port.
    backup.mirror.refreshClockTarget();
    if (!step("the Backup's clock did not become healthy", [&] { return backup.clock.healthy(); })) return false;
    // Control is given up only after the clock is healthy. The shared following flag then changes,
    // and the link's heartbeat carries it to the Primary for the last step.
    backup.mirror.setLocalControl(false);
    return step("the Primary never saw its Backup mirroring", [&] { return primary.engine.peerMirroring(); });
}

}  // namespace orvelo::test
