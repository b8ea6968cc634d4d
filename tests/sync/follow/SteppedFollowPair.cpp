/*
 * Joins two machines in memory so that a test can step them through following each other. Each
 * mirror's messages are logged in its own sent list and handed to the other mirror by a task on
 * the shared clock, so nothing arrives until a test advances it. The constructor makes the Backup
 * follow and starts the heartbeat before either link comes up; from then on the work runs from
 * advance().
 */
#include "SteppedFollowPair.h"

#include "SyncPairingOfRole.h"
#include "remote/osc/OSCCommand.h"

namespace orvelo::test {

namespace {

constexpr std::int64_t kBackupBootsLaterNs = 5'000'000'000;
constexpr std::chrono::milliseconds kHeartbeatPeriod{250};
// After this a relayed play has started on both and its quiet time is over.
constexpr std::chrono::milliseconds kPlaySettles{3000};

}  // namespace

SteppedFollowPair::Machine::Machine(SteppedFollowPair& pair, SyncRole role, bool beacons, SimulatedPlayer::Setup setup)
    : syncTime(pair.time) {
    const bool isPrimary = role == SyncRole::primary;
    if (!isPrimary) {
        syncTime.bootOffsetNs = kBackupBootsLaterNs;
        // The wall offset shrinks by as much as the boot clock gains, so both wall clocks agree. A
        // Primary instant of 10 s is 15 s on the Backup, and adding primaryMinusLocalNs to that
        // gives 10 s again.
        syncTime.wallMinusLocalNs -= kBackupBootsLaterNs;
        syncTime.primaryMinusLocalNs = -kBackupBootsLaterNs;
    }
    engine.setPairing(pairingOfRole(role));
    engine.setLinkState(SyncLinkState::connected);
    engine.setPeerBuild(320);
    engine.setLocalOutputKindProvider([] { return QStringLiteral("aja"); });
    engine.setPeerOutputKind(QStringLiteral("aja"));

    SyncMirrorServices services;
    services.engine = &engine;
    services.settings = &settings;
    services.time = syncTime.timeBase();
    services.send = [&pair, this, isPrimary](const SyncMessage& message) {
        sent.push_back(message);
        // Picked when a message is sent, because the Primary's machine is built before the
        // Backup's exists. The task below keeps its own copy of the message.
        SyncMirror& peer = isPrimary ? pair.backup.mirror : pair.primary.mirror;
        pair.time.schedule(pair.journey, [&peer, message] { peer.handle(message); });
    };
    if (beacons) {
        services.drift = &drift;
        drift.install(SyncDriftServices{
            .engine = &engine,
            .mirror = &mirror,
            .settings = &settings,
            .time = syncTime.timeBase(),
            .sendBeacon =
                [&pair, this](const QString& clipUUID, std::int64_t frame, bool playing) {
                    const DriftBeacon beacon{clipUUID, frame, playing, syncTime.localNowNs()};
                    pair.time.schedule(pair.journey, [&pair, beacon] { pair.backup.drift.evaluate(beacon); });
                },
        });
    }
    mirror.install(std::move(services));
    player = std::make_unique<SimulatedPlayer>(isPrimary ? QStringLiteral("Primary") : QStringLiteral("Backup"), mirror,
                                               syncTime.timeBase(), setup, beacons ? &drift : nullptr);
    engine.providers().setIsPlaying(player->playingFlag());
}

SteppedFollowPair::SteppedFollowPair() : SteppedFollowPair(Options{}) {}

SteppedFollowPair::SteppedFollowPair(Options options)
    : primary(*this, SyncRole::primary, options.beacons, {}),
      backup(*this, SyncRole::backup, options.beacons,
             {.seekTime = options.backupSeekTime, .framesDecodedAhead = options.backupFramesDecodedAhead}) {
    backup.mirror.setLocalControl(false);
    // The first beat runs at once, after the Backup gave up local control, so the Primary already
    // counts it as mirroring when the links come up.
    heartbeat();
    primary.mirror.linkCameUp();
    backup.mirror.linkCameUp();
}

void SteppedFollowPair::heartbeat() {
    primary.engine.setPeerMirroring(!backup.mirror.localControl());
    // Each beat books the next, so one is pending from construction on. It reads the Backup's
    // state directly, with no journey in between.
    time.schedule(kHeartbeatPeriod, [this] { heartbeat(); });
}

void SteppedFollowPair::advance(std::chrono::milliseconds step) { time.advance(step); }

void SteppedFollowPair::playBoth() {
    primary.mirror.interceptTransport(OSCCommand::plain(OSCCommand::Case::play));
    advance(kPlaySettles);
}

}  // namespace orvelo::test
