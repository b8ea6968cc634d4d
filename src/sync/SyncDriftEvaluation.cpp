#include "sync/SyncDrift.h"

#include "core/SaturatingMath.h"
#include "log/Log.h"
#include "remote/osc/OSCCommand.h"
#include "settings/AppSettings.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"
#include "sync/SyncNumbers.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace orvelo {

namespace {

using Case = OSCCommand::Case;

// The shortest settle time, and the least time between two enforcements (a gap of exactly
// this much is not enough).
constexpr double kMinimumSettleSec = 3;
constexpr std::int64_t kEnforceSpacingNs = 3 * kNsPerSecond;
// Paused on one clip, the two playheads may be this many frames apart.
constexpr double kPausedToleranceFrames = 5;
// Playing one clip, a drift of more than this is corrected, at most once in 5 s.
constexpr double kDriftToleranceFrames = 1.5;
constexpr std::int64_t kCorrectionSpacingNs = 5 * kNsPerSecond + 1;
// A landing is judged from 0.3 s after it, and no later than 2.5 s after it.
constexpr std::int64_t kBiasSampleAfterNs = 300'000'000;
constexpr std::int64_t kBiasSampleWithinNs = 2'500'000'000;
constexpr double kBiasLearningRate = 0.7;
constexpr double kBiasLimitFrames = 15;
// The rate used when the local clip reports none usable.
constexpr double kFallbackFps = 30;

// Seconds of a frame position at the rate, 0 for a position before the start; none when the
// numbers give no real position.
std::optional<double> targetSeconds(double frames, double fps) {
    const double seconds = frames / fps;
    if (!std::isfinite(seconds)) return std::nullopt;
    return seconds < 0 ? 0.0 : seconds;
}

const char* playState(bool playing) { return playing ? "PLAYING" : "PAUSED"; }

}  // namespace

bool SyncDrift::mayEvaluate() const {
    const SyncEngine* engine = services_.engine;
    const SyncTimeBase& time = services_.time;
    if (!engine || !engine->isPairedBackup()) return false;
    if (!services_.mirror || services_.mirror->localControl() || !services_.settings) return false;
    if (!time.localNowNs || !time.primaryFromLocalNs || !time.scheduleAt) return false;
    return time.clockHealthy && time.clockHealthy();
}

void SyncDrift::evaluate(const DriftBeacon& beacon) {
    setBeaconAgeSec(0);
    if (!mayEvaluate()) return;

    const double behindSec = services_.mirror->effectiveBehindSec();
    Moment moment;
    moment.nowNs = services_.time.localNowNs();
    moment.settleNs = saturating::truncated(std::max(kMinimumSettleSec, behindSec + 2) * 1e9);
    moment.sinceEnforceNs = saturating::sub(moment.nowNs, lastEnforceNs_);

    const std::optional<DriftLocalPosition> local = localPosition_ ? localPosition_() : std::nullopt;
    if (!local) {
        if (const std::optional<std::int64_t> index = clipIndexToLoad(beacon.clipUUID, moment)) {
            enforce(moment.nowNs,
                    log::format("enforcing: nothing loaded here, primary in clip %lld", static_cast<long long>(*index)),
                    OSCCommand::withInteger(Case::loadIndex, *index));
        }
        return;
    }

    const double fps = local->fps > 1 ? local->fps : kFallbackFps;
    // Where the Primary is now, as far behind as this Backup is set to run.
    double expected = static_cast<double>(beacon.frame);
    if (beacon.playing) {
        const std::int64_t elapsedNs =
            saturating::sub(services_.time.primaryFromLocalNs(moment.nowNs), beacon.primarySentNs);
        const std::int64_t behindNs = saturating::truncated(behindSec * 1e9);
        expected += fps * static_cast<double>(saturating::sub(elapsedNs, behindNs)) / 1e9;
    }

    if (local->uuid != beacon.clipUUID) {
        setChainDiverged(true);
        if (const std::optional<std::int64_t> index = clipIndexToLoad(beacon.clipUUID, moment)) {
            enforce(moment.nowNs,
                    log::format("enforcing: load clip %lld to match primary", static_cast<long long>(*index)),
                    OSCCommand::withInteger(Case::loadIndex, *index));
        }
        return;
    }
    setChainDiverged(false);
    evaluateSameClip(beacon, *local, expected, fps, moment);
}

void SyncDrift::evaluateSameClip(const DriftBeacon& beacon, const DriftLocalPosition& local, double expected,
                                 double fps, const Moment& moment) {
    if (beacon.playing != local.playing) {
        if (!mismatchAllows(moment)) return;
        enforce(moment.nowNs,
                log::format("enforcing: primary is %s, we are %s — %s", playState(beacon.playing),
                            playState(local.playing), beacon.playing ? "play" : "pause"),
                OSCCommand::plain(beacon.playing ? Case::play : Case::pause));
        return;
    }
    // A local rate that is not finite gives no real position: nothing to publish, learn or
    // seek to.
    if (!std::isfinite(expected)) return;

    if (!beacon.playing) {
        setDriftFrames(0);
        const double apartFrames = std::abs(static_cast<double>(local.frame) - expected);
        if (services_.mirror->effectiveBehindSec() != 0 || apartFrames <= kPausedToleranceFrames) {
            mismatchSinceNs_ = 0;
            return;
        }
        if (!mismatchAllows(moment)) return;
        const std::optional<double> target = targetSeconds(expected, fps);
        if (!target) return;
        enforce(moment.nowNs,
                log::format("enforcing: paused position %lld → %.3fs", static_cast<long long>(local.frame), *target),
                OSCCommand::withNumber(Case::gotoSeconds, *target));
        return;
    }

    mismatchSinceNs_ = 0;
    const double drift = static_cast<double>(local.frame) - expected;
    setDriftFrames(drift);
    sampleLandingBias(moment.nowNs, drift);
    considerCorrection(moment, drift, expected, fps);
}

bool SyncDrift::mismatchAllows(const Moment& moment) {
    if (mismatchSinceNs_ == 0) {
        mismatchSinceNs_ = moment.nowNs;
        return false;
    }
    if (saturating::sub(moment.nowNs, mismatchSinceNs_) < moment.settleNs) return false;
    return moment.sinceEnforceNs > kEnforceSpacingNs;
}

std::optional<std::int64_t> SyncDrift::clipIndexToLoad(const QString& clipUUID, const Moment& moment) {
    if (!mismatchAllows(moment) || !indexForClipUUID_) return std::nullopt;
    // A clip this playlist does not hold leaves the disagreement standing for the next beacon.
    return indexForClipUUID_(clipUUID);
}

void SyncDrift::enforce(std::int64_t nowNs, const std::string& logLine, const OSCCommand& command) {
    lastEnforceNs_ = nowNs;
    log::line("SYNC-DRIFT", logLine);
    services_.mirror->noteDriftCorrection();
    execute(command);
}

void SyncDrift::sampleLandingBias(std::int64_t nowNs, double drift) {
    if (biasSampleDeadlineNs_ <= 0 || biasSampleAfterNs_ >= nowNs) return;
    // A cut, a join or a relayed command after the landing moved the playhead: the drift now
    // is theirs, not the landing's.
    const bool ownLanding = services_.mirror->deliveryCount() == deliveriesAtLanding_;
    if (ownLanding && nowNs < biasSampleDeadlineNs_) {
        seekBiasFrames_ = std::clamp(seekBiasFrames_ - kBiasLearningRate * drift, -kBiasLimitFrames, kBiasLimitFrames);
        log::line("SYNC-DRIFT", log::format("landing bias now %.1f frames", seekBiasFrames_));
    }
    biasSampleAfterNs_ = 0;
    biasSampleDeadlineNs_ = 0;
}

void SyncDrift::considerCorrection(const Moment& moment, double drift, double expected, double fps) {
    const std::int64_t nowNs = moment.nowNs;
    if (!(std::abs(drift) > kDriftToleranceFrames) || services_.mirror->effectiveBehindSec() != 0) return;
    if (saturating::sub(nowNs, lastCorrectionNs_) < kCorrectionSpacingNs) return;
    // A drift measured while a cut, a join or a relayed seek settles is theirs to judge; a
    // seek on top of it would land on a moving playhead and teach the bias its error.
    const double settleSec = double(moment.settleNs) / 1e9;
    if (services_.mirror->secondsSinceLastCorrection() <= settleSec ||
        services_.mirror->secondsSinceLastDelivery() <= settleSec) {
        return;
    }
    const std::int64_t leadNs = saturating::truncated(services_.settings->syncLeadMs.value() * 1e6);
    // Where the Primary will be once the lead has passed, shifted by what the landings taught.
    const std::optional<double> target =
        targetSeconds(expected + fps * static_cast<double>(leadNs) / 1e9 + seekBiasFrames_, fps);
    if (!target) return;
    lastCorrectionNs_ = nowNs;
    log::line("SYNC-DRIFT", log::format("correcting %.1f-frame drift → goto %.3fs", drift, *target));
    const std::int64_t deadlineNs = saturating::add(nowNs, leadNs);
    biasSampleAfterNs_ = saturating::add(deadlineNs, kBiasSampleAfterNs);
    biasSampleDeadlineNs_ = saturating::add(deadlineNs, kBiasSampleWithinNs);
    services_.mirror->noteDriftCorrection();
    services_.time.scheduleAt(deadlineNs, [self = QPointer<SyncDrift>(this), targetSec = *target,
                                           deliveries = services_.mirror->deliveryCount()] {
        if (self) self->runCorrection(targetSec, deliveries);
    });
}

void SyncDrift::runCorrection(double targetSec, std::uint64_t deliveriesAtDecision) {
    // The operator may have paused or taken local control while the seek waited; a relayed
    // seek or a cut that ran meanwhile put the playhead where the Primary's is now, and the
    // target, aimed from the position before, would undo it.
    const std::optional<DriftLocalPosition> local = localPosition_ ? localPosition_() : std::nullopt;
    if (!local || !local->playing || !services_.mirror || services_.mirror->localControl() ||
        services_.mirror->deliveryCount() != deliveriesAtDecision) {
        // No landing: nothing to learn from.
        biasSampleAfterNs_ = 0;
        biasSampleDeadlineNs_ = 0;
        return;
    }
    execute(OSCCommand::withNumber(Case::gotoSeconds, targetSec));
    deliveriesAtLanding_ = services_.mirror->deliveryCount();
}

void SyncDrift::execute(const OSCCommand& command) { services_.mirror->deliverScheduled(command); }

}  // namespace orvelo
