#pragma once

// The next-clip slot: at most one clip pre-rolled beside the one that plays, so that
// the switch to it only moves references and starts threads on a reader that is
// already reading. Holds the opened file with its first video track and information,
// the played range, the loop flag, the linked audio and the gain, and the reader
// started at the clip's IN with its first picture already decoded.
//
// Lock: the next-clip mutex guards every field; it is first in the lock order and is
// never held across a file open, a reader start or a wait for a thread. Pre-rolls open
// and start outside it and hand their result in under it; a result made for an older
// generation (a newer pre-roll or a clear came meanwhile) is refused, and what is taken
// out of the slot is let go by the caller after the lock is released. The
// start-in-black flag and the frames a transition window already showed are atomics.
// The live frame cache's mutex may be taken inside the next-clip mutex, so that a page
// pre-rolled while pictures are pushed for it takes the newest one.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/ClipReader.h"
#include "engine/MediaSource.h"
#include "engine/SyntheticClip.h"
#include "engine/VideoFileInfo.h"

namespace orvelo::engine {

class LiveFrameCache;
class NextClipHandoff;

// A reader started at a clip's IN, with the picture it delivers first.
struct PreRolledReader {
    std::unique_ptr<ClipReader> reader;
    std::optional<ReadSample> firstSample;
    // The frame the first picture stands for, and the time the reader was started at.
    int64_t firstFrame = 0;
    double startSeconds = 0;
};

// A pre-rolled still, audio file or live page: its picture made at the output raster.
struct NextSynth {
    SynthPictures pictures;
    double rate = 0;
    bool live = false;
};

// One pre-rolled clip: a movie (opened file and reader) or a synthetic clip.
struct NextClip {
    std::string path;
    std::unique_ptr<MediaSource> asset;
    int videoTrackIndex = -1;
    // Read at pre-roll time, so that the switch does not go to the file for it.
    VideoFileInfo info;
    bool loop = false;
    int64_t inFrame = -1;
    int64_t outFrame = -1;
    std::string linkedAudioPath;
    // Empty when the reader could not be built or started: the switch opens a fresh one.
    PreRolledReader preroll;
    std::optional<NextSynth> synth;

    bool occupied() const { return !path.empty() && (asset != nullptr || synth.has_value()); }
};

// What a reader rebuild needs of the slot, copied out under the lock.
struct PrerollTarget {
    std::string path;
    int videoTrackIndex = -1;
    int64_t inFrame = -1;
    double frameRate = 0;
    double durationSeconds = 0;
    uint64_t generation = 0;
};

// The rebuild target of an occupied clip, for results of `generation`.
PrerollTarget prerollTargetOf(const NextClip& clip, uint64_t generation);

// Says that a pre-roll of `path` was overtaken by a newer one or a clear and is dropped.
void logPreRollSuperseded(const std::string& path);

class NextClipSlot {
public:
    // Keeps the playback threads' view of whether a next clip is pre-rolled true to the slot.
    explicit NextClipSlot(NextClipHandoff& handoff) : handoff_(handoff) {}

    // A pre-roll begins: stores the gain and the start-in-black flag, empties the slot
    // into `previous` and answers the generation its result must carry to be taken.
    uint64_t begin(double gainDb, bool cueBlack, NextClip& previous);
    // Takes `clip` when `generation` is still current; false leaves it with the caller.
    // On success `clip` holds what the slot held before.
    bool install(uint64_t generation, NextClip& clip);
    // As install; a live page first takes the cache's picture of its size, pushed after
    // its own was made (`fromCache` then true).
    bool installLivePage(uint64_t generation, NextClip& clip, const LiveFrameCache& cache, bool& fromCache);
    // A pushed picture of the live page `key` waiting in the slot with pictures of the same
    // size: it replaces them, and `pictures` holds the replaced ones.
    bool replaceLive(const std::string& key, SynthPictures& pictures);
    // Takes `preroll` as the slot's reader when `generation` is still current; on success
    // `preroll` holds the reader it replaced.
    bool installReader(uint64_t generation, PreRolledReader& preroll);
    // The occupant's rebuild target; nothing when the slot is empty or holds no movie.
    std::optional<PrerollTarget> prerollTarget() const;
    // Empties the slot (forgetting its start-in-black flag and window frames) and answers
    // what it held; pre-rolls still running are refused.
    NextClip takeClip();

    bool occupied() const;
    // Sets the occupant's loop flag; false when the slot is empty.
    bool setLoop(bool loop);
    // The gain in dB given with the last pre-roll; it goes with the clip at the switch.
    double takeGainDb();

    bool takeCueBlack() { return cueBlack_.exchange(false); }
    // Frames of the next clip already shown by a completed transition window; the
    // switch enters the clip after them.
    void noteWindowFramesConsumed(int64_t frames) { windowFramesConsumed_ = frames; }
    int64_t takeWindowFramesConsumed() { return windowFramesConsumed_.exchange(0); }

private:
    void publishOccupied();

    NextClipHandoff& handoff_;
    mutable std::mutex mutex_;
    NextClip clip_;
    double gainDb_ = 0;
    uint64_t generation_ = 0;
    std::atomic<bool> cueBlack_{false};
    std::atomic<int64_t> windowFramesConsumed_{0};
};

}  // namespace orvelo::engine
