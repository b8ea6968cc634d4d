#include "sync/mirror/FrameMarkJudge.h"

#include "core/SaturatingMath.h"
#include "log/Log.h"
#include "sync/SyncNumbers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvelo {

namespace {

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
// A seek takes about as long as the player's recent ones did; a frame period more covers one
// a little slower, and one ready sooner waits at the gate.
constexpr double kSeekMarginFrames = 1;
constexpr double kJoinSameClipLeadMs = 800;
constexpr double kJoinOtherClipLeadMs = 1500;
// A peer's mark beyond these cannot be right and runs nothing: a frame before the clip's
// first or one a double cannot count exactly, a clip before the first row, a rate no clip
// has, a mark sent more than an hour from now by the wall clock.
constexpr double kLargestFrame = 9007199254740992.0;
constexpr double kFastestFps = 1000;
constexpr std::int64_t kOldestMarkNs = 3'600'000'000'000;

bool usable(const SyncMessage::FrameMark& mark) {
    return std::isfinite(mark.fps) && mark.fps <= kFastestFps && mark.frame >= 0 &&
           double(mark.frame) <= kLargestFrame && (!mark.clipIndex || *mark.clipIndex >= 1);
}

// The frame the Primary shows at a wall instant, from its mark; none when it cannot be right.
std::optional<std::int64_t> primaryFrameAt(const SyncMessage::FrameMark& mark, std::int64_t wallNs) {
    const std::int64_t sinceMarkNs = saturating::sub(wallNs, mark.wallNs);
    if (sinceMarkNs > kOldestMarkNs || sinceMarkNs < -kOldestMarkNs) return std::nullopt;
    return saturating::rounded(mark.fps * double(sinceMarkNs) / 1e9 + double(mark.frame));
}

// The wall instant a lead ahead, moved onto the output's frame grid when it can be.
std::int64_t aheadOnGrid(const MarkScene& scene, double leadMs) {
    if (scene.onGrid) {
        if (const std::int64_t onGrid = scene.onGrid(leadMs); onGrid > 0) return onGrid;
    }
    return saturating::add(scene.wallNowNs, saturating::truncated(leadMs * 1e6));
}

std::string clipNote(const SyncMessage::FrameMark& mark, bool sameClip) {
    return sameClip ? std::string() : log::format(" (clip %lld)", asLong(*mark.clipIndex));
}

void logUnusable(const SyncMessage::FrameMark& mark) {
    log::line("SYNC-RELAY", log::format("frame mark with unusable numbers (frame %lld, fps %g) — ignored",
                                        asLong(mark.frame), mark.fps));
}

}  // namespace

std::optional<MarkCorrection> FrameMarkJudge::reset() {
    missCount_ = 0;
    return std::nullopt;
}

void FrameMarkJudge::correctionMadeElsewhere(double uptimeSec) {
    missCount_ = 0;
    lastCorrectionAt_ = uptimeSec;
    lastCutError_.reset();
}

std::optional<MarkCorrection> FrameMarkJudge::judge(const SyncMessage::FrameMark& mark, const MarkScene& scene) {
    if (!(mark.fps > 1)) return reset();
    if (!usable(mark)) {
        logUnusable(mark);
        return reset();
    }
    if (scene.uptimeSec - scene.lastRelayDeliveredAt <= kRelaySettleSec ||
        !(scene.uptimeSec - lastCorrectionAt_ > settleSec_)) {
        return reset();
    }
    const MirrorMarkSample& sample = scene.sample;
    const bool sameClip = !mark.clipIndex || scene.localClip == mark.clipIndex;

    if (!mark.playing) {
        if (!mark.paused.value_or(false)) return reset();
        if (sameClip && !sample.playing) {
            if (std::abs(double(sample.frame) - double(mark.frame)) < kOffFrames) return reset();
            // One offending mark is tolerated.
            if (++missCount_ <= 1) return std::nullopt;
        }
        return park(mark, sameClip, scene);
    }

    if (!primaryFrameAt(mark, scene.wallNowNs)) {
        logUnusable(mark);
        return reset();
    }
    // Positive: the Backup is ahead.
    const double error = double(sample.frame) -
                         (double(mark.frame) + mark.fps * double(saturating::sub(scene.wallNowNs, mark.wallNs)) / 1e9);
    if (!(sameClip && sample.playing)) return join(mark, sameClip, error, scene);

    if (!mark.clipIndex && std::abs(error) >= kUncorrectedSec * mark.fps) return reset();
    if (const std::optional<double> lastCut = std::exchange(lastCutError_, std::nullopt)) {
        if (std::abs(error) < kOffFrames) {
            settleSec_ = kFirstSettleSec;
        } else if (std::abs(error - *lastCut) < 1) {
            settleSec_ = std::min(settleSec_ * 2, kLongestSettleSec);
            log::line("SYNC-VERIFY",
                      log::format("corrective cut did not move the error (%.1f → %.1f frames) — reporting bias, not "
                                  "drift; next cut no sooner than %.0f s",
                                  *lastCut, error, settleSec_));
        }
    }
    if (std::abs(error) < kOffFrames) return reset();
    if (double(sample.endFrame) - double(sample.frame) < kNoCutBeforeEndSec * mark.fps) return reset();
    if (++missCount_ < 2) return std::nullopt;
    return cut(mark, error, scene);
}

std::optional<MarkCorrection> FrameMarkJudge::park(const SyncMessage::FrameMark& mark, bool sameClip,
                                                   const MarkScene& scene) {
    missCount_ = 0;
    lastCorrectionAt_ = scene.uptimeSec;
    lastCutError_.reset();
    log::line("SYNC-JOIN",
              log::format("primary parked on frame %lld%s — %s", asLong(mark.frame), clipNote(mark, sameClip).c_str(),
                          scene.sample.playing ? "pausing and parking here too" : "parking here too"));
    return MarkCorrection{MarkCorrection::Kind::park, scene.sample.playing, sameClip ? std::nullopt : mark.clipIndex,
                          double(mark.frame) / mark.fps, 0};
}

std::optional<MarkCorrection> FrameMarkJudge::cut(const SyncMessage::FrameMark& mark, double error,
                                                  const MarkScene& scene) {
    // From the seek's start until its frame shows, the player plays on the frames it had
    // decoded ahead, and holds the last once they run out. With its seeks' time known, the
    // frame shows no sooner than a seek can have it ready, and the seek starts only that long
    // before, so those frames need last no longer than the seek; without it, the seek starts
    // at once and has the whole lead.
    const std::int64_t seekNs =
        scene.sample.seekNs > 0
            ? saturating::add(scene.sample.seekNs, saturating::truncated(kSeekMarginFrames * 1e9 / mark.fps))
            : 0;
    const std::int64_t showAt = aheadOnGrid(scene, std::max(kCutLeadMs, double(seekNs) / 1e6));
    const std::optional<std::int64_t> target = primaryFrameAt(mark, showAt);
    if (!target) return reset();
    // A landing past the last playable frame cannot put the Backup on the Primary's frame, and
    // one later than the marks' first settle time would be judged before it is made.
    if (*target > scene.sample.endFrame || double(saturating::sub(showAt, scene.wallNowNs)) / 1e9 >= kFirstSettleSec) {
        return reset();
    }
    missCount_ = 0;
    lastCorrectionAt_ = scene.uptimeSec;
    lastCutError_ = error;
    log::line("SYNC-VERIFY",
              log::format("backup off by %.1f frames — corrective cut to frame %lld", error, asLong(*target)));
    // Playback goes on until the seek starts; the target frame waits for the instant.
    const std::int64_t showAtNs = saturating::add(scene.nowNs, saturating::sub(showAt, scene.wallNowNs));
    const std::int64_t seekAtNs = seekNs > 0 ? std::max(scene.nowNs, saturating::sub(showAtNs, seekNs)) : scene.nowNs;
    return MarkCorrection{MarkCorrection::Kind::cut,  false,    std::nullopt,
                          double(*target) / mark.fps, showAtNs, seekAtNs};
}

std::optional<MarkCorrection> FrameMarkJudge::join(const SyncMessage::FrameMark& mark, bool sameClip, double error,
                                                   const MarkScene& scene) {
    const std::int64_t startAt = aheadOnGrid(scene, sameClip ? kJoinSameClipLeadMs : kJoinOtherClipLeadMs);
    const std::optional<std::int64_t> target = primaryFrameAt(mark, startAt);
    if (!target) return reset();
    const std::int64_t cueFrame = std::max<std::int64_t>(*target, 0);
    missCount_ = 0;
    lastCorrectionAt_ = scene.uptimeSec;
    lastCutError_.reset();
    const std::int64_t startInNs = saturating::sub(startAt, scene.wallNowNs);
    log::line("SYNC-JOIN",
              log::format("primary playing%s, we are %s (off by %.0f frames) — cueing frame %lld, starting in %.0f ms",
                          clipNote(mark, sameClip).c_str(), scene.sample.playing ? "on another clip" : "parked", error,
                          asLong(cueFrame), double(startInNs) / 1e6));
    // The Backup cues there and starts through its gate at the instant.
    return MarkCorrection{MarkCorrection::Kind::join, false, sameClip ? std::nullopt : mark.clipIndex,
                          double(cueFrame) / mark.fps, saturating::add(scene.nowNs, startInNs)};
}

}  // namespace orvelo
