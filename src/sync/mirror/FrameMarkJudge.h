#pragma once

// The Backup's judgement of the Primary's frame marks: when its own playhead is off by
// enough, for long enough, to make a corrective cut, to join the playing Primary through the
// start gate, or to park where the parked Primary parks, and the pacing between corrections.
// Logs each correction it decides; the mirror carries it out.

#include "sync/model/SyncMessage.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace orvelo {

// Where the local playhead is.
struct MirrorMarkSample {
    std::int64_t frame = 0;
    double fps = 0;
    // Plays forward at normal speed.
    bool playing = false;
    // At normal speed and not playing: paused or stopped on a frame.
    bool parked = false;
    // The last playable frame: the OUT point when set inside the clip, else the last frame.
    std::int64_t endFrame = 0;
    // How long the player's recent seeks took from the request until their frame was ready;
    // 0 while it has made none. A seek while playing lives on the frames decoded ahead so long.
    std::int64_t seekNs = 0;
};

// What the Backup knows when a mark arrives.
struct MarkScene {
    MirrorMarkSample sample;
    // The loaded row's clip index; none without one.
    std::optional<qint64> localClip;
    // Seconds of uptime now, and when a relayed command last ran here.
    double uptimeSec = 0;
    double lastRelayDeliveredAt = 0;
    std::int64_t nowNs = 0;
    std::int64_t wallNowNs = 0;
    // A wall instant at least leadMs ahead on the output's frame grid; 0 or less when none.
    std::function<std::int64_t(double leadMs)> onGrid;
};

// What to do about a mark.
struct MarkCorrection {
    enum class Kind { park, cut, join };
    Kind kind = Kind::park;
    // The Backup plays and must pause first (park).
    bool pauseFirst = false;
    // The clip to load before seeking: the Primary's, when it differs.
    std::optional<qint64> loadFirst;
    // Where to seek, in seconds of the clip.
    double seconds = 0;
    // The local instant the seek's frame shows (cut) or playback starts (join).
    std::int64_t gateNs = 0;
    // The local instant to hand a cut's seek to the player; until then it plays on.
    std::int64_t seekAtNs = 0;
};

class FrameMarkJudge {
public:
    // One mark, on a Backup that follows with no delay; none when nothing is to be done.
    std::optional<MarkCorrection> judge(const SyncMessage::FrameMark& mark, const MarkScene& scene);
    // Anything that stops marks being judged (not following, a delay) ends a run of misses.
    void forgetMisses() { missCount_ = 0; }
    // Drift enforcement moved the playhead at this uptime: the marks let it settle as after a
    // cut of their own, and a cut before it can no longer be judged by the error after it.
    void correctionMadeElsewhere(double uptimeSec);
    // Seconds of uptime of the last correction, the marks' own or another's; 0 for none.
    double lastCorrectionAt() const { return lastCorrectionAt_; }

private:
    std::optional<MarkCorrection> park(const SyncMessage::FrameMark& mark, bool sameClip, const MarkScene& scene);
    std::optional<MarkCorrection> cut(const SyncMessage::FrameMark& mark, double error, const MarkScene& scene);
    std::optional<MarkCorrection> join(const SyncMessage::FrameMark& mark, bool sameClip, double error,
                                       const MarkScene& scene);
    std::optional<MarkCorrection> reset();

    int missCount_ = 0;
    double lastCorrectionAt_ = 0;
    double settleSec_ = 3.0;
    std::optional<double> lastCutError_;
};

}  // namespace orvelo
