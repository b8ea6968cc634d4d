/*
 * Wires a SyncDrift to a mirror, settings and stepped time so that a test can feed it beacons and
 * read what came out. A beacon goes from beacon() through beaconOf(), which stamps it with the
 * Primary's clock, into evaluate(); commands that result reach the mirror's delivery and are
 * stored with their time. Scheduled ones run when the test advances the time.
 */
#include "DriftWorld.h"

#include "SyncPairingOfRole.h"
#include "core/SaturatingMath.h"

namespace orvelo::test {

DriftWorld::DriftWorld(SyncRole role) {
    engine.setPairing(pairingOfRole(role));
    engine.setLinkState(SyncLinkState::connected);
    SyncMirrorServices mirrorServices;
    mirrorServices.engine = &engine;
    mirrorServices.settings = &settings;
    mirrorServices.time = syncTime.timeBase();
    mirror.install(std::move(mirrorServices));
    mirror.setRelayDelivery([this](const OSCCommand& command) { delivered.push_back({nowNs(), command}); });
    drift.install(driftServices());
    // Read from local at each call, so a test changes what the player reports by assigning to it.
    drift.setLocalPosition([this] { return local; });
    drift.setIndexForClipUUID([this](const QString& clipUUID) -> std::optional<std::int64_t> {
        const auto row = playlist.find(clipUUID);
        if (row == playlist.end()) return std::nullopt;
        return row->second;
    });
}

SyncDriftServices DriftWorld::driftServices() {
    return SyncDriftServices{
        .engine = &engine,
        .mirror = &mirror,
        .settings = &settings,
        .time = syncTime.timeBase(),
        .sendBeacon =
            [this](const QString& clipUUID, std::int64_t frame, bool playing) {
                sentBeacons.push_back({clipUUID, frame, playing});
            },
    };
}

DriftBeacon DriftWorld::beaconOf(const QString& clipUUID, std::int64_t frame, bool playing,
                                 std::chrono::nanoseconds sentAgo) const {
    // With the Primary 7 s ahead, local time 10 s and sentAgo 16 ms, the stamp is 16.984 s.
    const std::int64_t primaryNowNs = saturating::add(nowNs(), syncTime.primaryMinusLocalNs);
    return DriftBeacon{clipUUID, frame, playing, saturating::sub(primaryNowNs, sentAgo.count())};
}

void DriftWorld::beacon(const QString& clipUUID, std::int64_t frame, bool playing, std::chrono::nanoseconds sentAgo) {
    drift.evaluate(beaconOf(clipUUID, frame, playing, sentAgo));
}

std::vector<int> DriftWorld::beaconEverySecond(const QString& clipUUID, std::int64_t frame, bool playing, int seconds) {
    std::vector<int> withCommand;
    for (int second = 0; second <= seconds; ++second) {
        if (second > 0) advance(std::chrono::seconds(1));
        // Taken after the advance, so a seek that falls due during that second is not counted;
        // only a command delivered by the evaluation itself is.
        const std::size_t before = delivered.size();
        beacon(clipUUID, frame, playing);
        if (delivered.size() > before) withCommand.push_back(second);
    }
    return withCommand;
}

void DriftWorld::load(const QString& clipUUID, std::int64_t frame, double fps, bool playing) {
    local = DriftLocalPosition{clipUUID, frame, fps, playing};
}

}  // namespace orvelo::test
