#include "sync/SyncMirror.h"

#include "core/SaturatingMath.h"
#include "log/Log.h"
#include "remote/osc/OSCCommand.h"
#include "sync/SyncEngine.h"
#include "sync/engine/SyncLinkRules.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

namespace {

using Case = OSCCommand::Case;

// Off by this many frames or more on two marks in a row: cut.
constexpr double kOffFrames = 1.5;
// A relayed command that ran this recently still settles; its marks are not judged.
constexpr double kRelaySettleSec = 2;
constexpr double kFirstSettleSec = 3;
constexpr double kLongestSettleSec = 60;
// No cut this close to the clip's end.
constexpr double kNoCutBeforeEndSec = 2.5;
// A mark that names no clip and is this far off is taken for another clip, not corrected.
constexpr double kUncorrectedSec = 30;
constexpr double kCutLeadMs = 350;
constexpr double kJoinSameClipLeadMs = 800;
constexpr double kJoinOtherClipLeadMs = 1500;
// A parked Primary marks every fourth tick (every 2 s).
constexpr int kParkedMarkEvery = 4;
// Frames beyond this cannot be counted exactly in a double: the peer's numbers are unusable.
constexpr double kLargestFrame = 9007199254740992.0;

long long asLong(std::int64_t value) { return static_cast<long long>(value); }

// The frame the Primary shows at a wall instant, from its mark; none when the numbers cannot
// be used.
std::optional<std::int64_t> markFrameAt(const SyncMessage::FrameMark& mark, std::int64_t wallNs) {
    const double frame =
        std::round(mark.fps * double(saturating::sub(wallNs, mark.wallNs)) / 1e9 + double(mark.frame));
    if (!std::isfinite(frame) || std::abs(frame) > kLargestFrame) return std::nullopt;
    return static_cast<std::int64_t>(frame);
}

}  // namespace

void SyncMirror::frameMarkStep() {
    if (!relayIsOpen()) {
        markPeerWasMirroring_ = false;
        return;
    }
    const bool wasMirroring = std::exchange(markPeerWasMirroring_, true);
    if (!window_.markSample) return;
    const MirrorMarkSample sample = window_.markSample();
    if (!(sample.fps > 1)) return;
    ++markTickCount_;
    // A parked Primary marks once as soon as the Backup mirrors, then every 2 s.
    const bool due = sample.playing || (sample.parked && (!wasMirroring || markTickCount_ % kParkedMarkEvery == 0));
    if (!due || !services_.send) return;
    services_.send(SyncMessage{SyncMessage::FrameMark{sample.frame, services_.time.wallNowNs(), sample.fps,
                                                      sample.playing, loadedClipIndex(), sample.parked}});
}

void SyncMirror::verifyMark(const SyncMessage::FrameMark& mark) {
    const auto reset = [this] { markMissCount_ = 0; };
    if (!isBackup() || localControl_ || effectiveBehindSec_ != 0 || !linkIsConnected() || !(mark.fps > 1) ||
        !window_.markSample) {
        return reset();
    }
    if (!std::isfinite(mark.fps) || std::abs(double(mark.frame)) > kLargestFrame) {
        log::line("SYNC-RELAY", log::format("frame mark with unusable numbers (frame %lld, fps %g) — ignored",
                                            asLong(mark.frame), mark.fps));
        return reset();
    }
    const MirrorMarkSample sample = window_.markSample();
    const double uptime = uptimeSec();
    if (uptime - lastRelayDeliveredAt_ <= kRelaySettleSec || !(uptime - lastCorrectionAt_ > correctionSettleSec_)) {
        return reset();
    }
    const std::optional<qint64> localClip = loadedClipIndex();
    const bool sameClip = !mark.clipIndex || localClip == mark.clipIndex;
    const std::int64_t wallNow = services_.time.wallNowNs();

    if (!mark.playing) {
        if (!mark.paused.value_or(false)) return reset();
        if (sameClip && !sample.playing) {
            if (std::abs(double(sample.frame) - double(mark.frame)) < kOffFrames) return reset();
            // One offending mark is tolerated.
            if (++markMissCount_ <= 1) return;
        }
        return parkLikePrimary(mark, sameClip, sample.playing, uptime);
    }

    const std::optional<std::int64_t> primaryNow = markFrameAt(mark, wallNow);
    if (!primaryNow) {
        log::line("SYNC-RELAY", log::format("frame mark with unusable numbers (frame %lld, fps %g) — ignored",
                                            asLong(mark.frame), mark.fps));
        return reset();
    }
    // Positive: the Backup is ahead.
    const double error = double(sample.frame) -
                         (double(mark.frame) + mark.fps * double(saturating::sub(wallNow, mark.wallNs)) / 1e9);
    if (!(sameClip && sample.playing)) return joinPrimary(mark, sameClip, sample.playing, error, wallNow, uptime);

    if (!mark.clipIndex && std::abs(error) >= kUncorrectedSec * mark.fps) return reset();
    if (const std::optional<double> lastCut = std::exchange(lastCutErr_, std::nullopt)) {
        if (std::abs(error) < kOffFrames) {
            correctionSettleSec_ = kFirstSettleSec;
        } else if (std::abs(error - *lastCut) < 1) {
            correctionSettleSec_ = std::min(correctionSettleSec_ * 2, kLongestSettleSec);
            log::line("SYNC-VERIFY",
                      log::format("corrective cut did not move the error (%.1f → %.1f frames) — reporting bias, not "
                                  "drift; next cut no sooner than %.0f s",
                                  *lastCut, error, correctionSettleSec_));
        }
    }
    if (std::abs(error) < kOffFrames) return reset();
    if (double(sample.endFrame) - double(sample.frame) < kNoCutBeforeEndSec * mark.fps) return reset();
    if (++markMissCount_ < 2) return;
    cutTo(mark, error, wallNow, uptime);
}

void SyncMirror::parkLikePrimary(const SyncMessage::FrameMark& mark, bool sameClip, bool backupPlaying,
                                 double uptime) {
    markMissCount_ = 0;
    lastCorrectionAt_ = uptime;
    lastCutErr_.reset();
    const std::string clipNote = sameClip ? std::string() : log::format(" (clip %lld)", asLong(*mark.clipIndex));
    log::line("SYNC-JOIN", log::format("primary parked on frame %lld%s — %s", asLong(mark.frame), clipNote.c_str(),
                                       backupPlaying ? "pausing and parking here too" : "parking here too"));
    if (backupPlaying) deliverScheduled(OSCCommand::plain(Case::pause));
    deliverRelayed(OSCCommand::withNumber(Case::gotoSeconds, double(mark.frame) / mark.fps),
                   sameClip ? std::nullopt : mark.clipIndex);
}

void SyncMirror::cutTo(const SyncMessage::FrameMark& mark, double errorFrames, std::int64_t wallNow, double uptime) {
    std::int64_t showAt = saturating::add(wallNow, saturating::truncated(kCutLeadMs * 1e6));
    if (window_.alignedPlayDeadline) {
        if (const std::int64_t onGrid = window_.alignedPlayDeadline(kCutLeadMs); onGrid > 0) showAt = onGrid;
    }
    const std::optional<std::int64_t> target = markFrameAt(mark, showAt);
    if (!target) return;
    markMissCount_ = 0;
    lastCorrectionAt_ = uptime;
    lastCutErr_ = errorFrames;
    log::line("SYNC-VERIFY",
              log::format("backup off by %.1f frames — corrective cut to frame %lld", errorFrames, asLong(*target)));
    // Playback goes on; the target frame waits for the instant.
    pendingSeekGateNs_ = saturating::add(services_.time.localNowNs(), saturating::sub(showAt, wallNow));
    deliverScheduled(OSCCommand::withNumber(Case::gotoSeconds, double(*target) / mark.fps));
}

void SyncMirror::joinPrimary(const SyncMessage::FrameMark& mark, bool sameClip, bool backupPlaying,
                             double errorFrames, std::int64_t wallNow, double uptime) {
    const double leadMs = sameClip ? kJoinSameClipLeadMs : kJoinOtherClipLeadMs;
    std::int64_t startAt = saturating::add(wallNow, saturating::truncated(leadMs * 1e6));
    if (window_.alignedPlayDeadline) {
        if (const std::int64_t onGrid = window_.alignedPlayDeadline(leadMs); onGrid > 0) startAt = onGrid;
    }
    const std::optional<std::int64_t> target = markFrameAt(mark, startAt);
    if (!target) return;
    const std::int64_t cueFrame = std::max<std::int64_t>(*target, 0);
    markMissCount_ = 0;
    lastCorrectionAt_ = uptime;
    lastCutErr_.reset();
    const std::int64_t startInNs = saturating::sub(startAt, wallNow);
    const std::string clipNote = sameClip ? std::string() : log::format(" (clip %lld)", asLong(*mark.clipIndex));
    log::line("SYNC-JOIN",
              log::format("primary playing%s, we are %s (off by %.0f frames) — cueing frame %lld, starting in %.0f ms",
                          clipNote.c_str(), backupPlaying ? "on another clip" : "parked", errorFrames,
                          asLong(cueFrame), double(startInNs) / 1e6));
    deliverRelayed(OSCCommand::withNumber(Case::gotoSeconds, double(cueFrame) / mark.fps),
                   sameClip ? std::nullopt : mark.clipIndex);
    // The Backup cues there and starts through its gate at the instant.
    pendingPlayGateNs_ = saturating::add(services_.time.localNowNs(), startInNs);
    deliverScheduled(OSCCommand::plain(Case::play));
}

void SyncMirror::requestMirrorFromPrimary() { requestMirrorControl(true); }

void SyncMirror::requestStopMirroring() { requestMirrorControl(false); }

void SyncMirror::requestMirrorControl(bool follow) {
    if (!isPrimary()) return;
    if (!SyncLinkRules::peerTakesMirrorControl(services_.engine->peerBuild())) {
        log::line("SYNC-RELAY", "peer build too old for mirrorControl — update it");
        return;
    }
    log::line("SYNC-RELAY", follow ? "requesting backup to mirror" : "requesting backup to STOP mirroring");
    if (services_.send) services_.send(SyncMessage{SyncMessage::MirrorControl{follow}});
}

void SyncMirror::receiveMirrorControl(const SyncMessage::MirrorControl& control) {
    log::line("SYNC-RELAY", log::format("primary asked mirrorControl(%d)", control.follow ? 1 : 0));
    setLocalControl(!control.follow);
    setRejoinPending(false);
}

}  // namespace orvelo
