/*
 * Sends the Primary's playhead on a repeating timer and moves each beacon the clock hears to this
 * object's thread for evaluation. Once started, the timer runs whatever the role or link state,
 * and each tick decides afresh whether to send, so beacons resume by themselves after a reconnect.
 * Published values go through setters that signal only a real change.
 */
#include "sync/SyncDrift.h"

#include "core/ThreadHandOff.h"
#include "sync/SyncClock.h"
#include "sync/SyncEngine.h"

#include <utility>

namespace orvelo {

SyncDrift& SyncDrift::shared() {
    static SyncDrift* instance = new SyncDrift;
    return *instance;
}

SyncDrift::~SyncDrift() {
    if (beaconTimer_ != 0) appScheduler().cancel(beaconTimer_);
}

void SyncDrift::install(SyncDriftServices services) { services_ = std::move(services); }

void SyncDrift::hearBeaconsOf(SyncClock& clock) {
    // A child: calls still queued when this object goes are dropped with it.
    if (!beaconsToHere_) beaconsToHere_ = new ThreadHandOff(this);
    // The hand-off's pointer is captured by value because this handler runs on the clock's thread.
    clock.setOnBeacon([this, toHere = beaconsToHere_](const QString& clipUUID, std::int64_t frame, bool playing,
                                                      std::int64_t primarySentNs) {
        toHere->post([this, beacon = DriftBeacon{clipUUID, frame, playing, primarySentNs}] { evaluate(beacon); });
    });
}

void SyncDrift::startBeacons() {
    if (beaconTimer_ != 0) return;
    scheduleBeaconTick();
}

void SyncDrift::stopBeacons() {
    // The id is zeroed as the task is cancelled, so a later startBeacons can arm a new timer; the
    // learned seek bias is kept.
    if (beaconTimer_ != 0) appScheduler().cancel(std::exchange(beaconTimer_, 0));
    setDriftFrames(0);
    setBeaconAgeSec(-1);
    setChainDiverged(false);
}

void SyncDrift::scheduleBeaconTick() {
    beaconTimer_ = appScheduler().schedule(kBeaconPeriod, [this] {
        // Each tick arms the next one, and does so before sending: a stopBeacons called while
        // sending then finds an id to cancel.
        beaconTimer_ = 0;
        scheduleBeaconTick();
        sendBeaconIfPrimary();
    });
}

void SyncDrift::sendBeaconIfPrimary() {
    const SyncEngine* engine = services_.engine;
    if (!engine || !engine->isPairedPrimary() || engine->linkState() != SyncLinkState::connected) return;
    if (!localPosition_ || !services_.sendBeacon) return;
    const std::optional<DriftLocalPosition> position = localPosition_();
    if (!position) return;
    // The frame rate stays here: the Backup extrapolates at its own clip's rate.
    services_.sendBeacon(position->uuid, position->frame, position->playing);
}

void SyncDrift::setDriftFrames(double frames) {
    if (driftFrames_ == frames) return;
    driftFrames_ = frames;
    emit changed();
}

void SyncDrift::setBeaconAgeSec(double seconds) {
    if (beaconAgeSec_ == seconds) return;
    beaconAgeSec_ = seconds;
    emit changed();
}

void SyncDrift::setChainDiverged(bool diverged) {
    if (chainDiverged_ == diverged) return;
    chainDiverged_ = diverged;
    emit changed();
}

}  // namespace orvelo
