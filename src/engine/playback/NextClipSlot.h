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
// start-in-black flag, the frames a transition window already showed, the hard-cut flag
// and the loop pre-roll's readiness are atomics.
// The live frame cache's mutex may be taken inside the next-clip mutex, so that a page
// pre-rolled while pictures are pushed for it takes the newest one.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/media/AudioTrackPlan.h"
#include "engine/media/ClipAudioReader.h"
#include "engine/media/ClipReader.h"
#include "engine/media/MediaSource.h"
#include "engine/media/VideoFileInfo.h"
#include "engine/playback/SyntheticClip.h"

namespace orvelo::engine {

class LiveFrameCache;
class PictureConverter;
class NextClipHandoff;

// A reader started at a clip's IN, with the picture it delivers first.
struct PreRolledReader {
    std::unique_ptr<ClipReader> reader;
    std::optional<ReadSample> firstSample;
    // The frame the first picture stands for, and the time the reader was started at.
    int64_t firstFrame = 0;
    double startSeconds = 0;
    // The clip's sound from its IN, for a transition window into it.
    PreRolledAudio audio;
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
    // Shared with the pre-roll's first reader, which reads through it.
    std::shared_ptr<MediaSource> asset;
    int videoTrackIndex = -1;
    // Read at pre-roll time, so that the switch does not go to the file for it.
    VideoFileInfo info;
    bool loop = false;
    int64_t inFrame = -1;
    int64_t outFrame = -1;
    std::string linkedAudioPath;
    // How the movie's own audio tracks are read.
    std::vector<AudioTrackPlan> audioPlans;
    double fadeInSeconds = 0;
    double fadeOutSeconds = 0;
    // Empty when the reader could not be built or started: the switch opens a fresh one.
    PreRolledReader preroll;
    std::optional<NextSynth> synth;
    // The clip on air's own IN, pre-rolled so that a looping clip wraps through a
    // transition; never played as a next clip. A movie's has a reader but no asset.
    bool loopPreroll = false;

    bool occupied() const { return !path.empty() && (asset != nullptr || synth.has_value() || loopPreroll); }
    bool isNextClip() const { return occupied() && !loopPreroll; }
};

// What a transition window needs of the slot's occupant when it opens.
struct WindowSource {
    bool loopPreroll = false;
    int64_t inFrame = -1;
    // The occupant's own frame rate: a synthetic clip's, or the movie's nominal one.
    double frameRate = 0;
    double fadeInSeconds = 0;
};

// A request to pre-roll, compared with the occupant while a window pulls from it.
struct PrerollRequest {
    const std::string& path;
    const std::string& linkedAudioPath;
    int64_t inFrame;
    int64_t outFrame;
    bool loop;
};

// What a reader rebuild needs of the slot, copied out under the lock.
struct PrerollTarget {
    std::string path;
    // The opened file, for the first reader to read through; null: the reader opens `path`.
    std::shared_ptr<MediaSource> asset;
    int videoTrackIndex = -1;
    int64_t inFrame = -1;
    double frameRate = 0;
    double durationSeconds = 0;
    std::vector<AudioTrackPlan> audioPlans;
    std::string linkedAudioPath;
    uint64_t generation = 0;
};

// The rebuild target of an occupied clip, for results of `generation`.
PrerollTarget prerollTargetOf(const NextClip& clip, uint64_t generation);

// Opens and starts a reader at the target's IN and decodes its first picture, and opens
// its sound; empty when that fails. Opening is bounded in time like every open of the
// engine; the opens, and every later read of the pictures and the sound, give up once
// `*giveUp` is true (a stop's flag, which outlives the slot).
// A `converter` kept from another reader of the same raster is reused with its pool.
PreRolledReader preRollReader(const PrerollTarget& target, const std::atomic<bool>* giveUp,
                              std::unique_ptr<PictureConverter> converter = nullptr);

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
    // Empties the slot (forgetting its start-in-black flag, window frames, hard cut and
    // loop pre-roll) and answers what it held; pre-rolls still running are refused.
    NextClip takeClip();
    // As takeClip, but a loop pre-roll stays: the application clears only next clips.
    NextClip takeNextClip();

    // --- Transition windows, on the decoder thread ---
    // The occupant when it can feed a window: a synthetic clip, or a movie whose reader
    // started; nothing otherwise.
    std::optional<WindowSource> windowSource() const;
    // The occupant's next picture for a window, or empty when it has none: a synthetic
    // clip's picture every time, a movie's pre-rolled pictures one after the other. The
    // reader then stands at the frame after the last picture taken, so that a switch that
    // enters there keeps it.
    RetainedPixelBuffer pullWindowPicture();
    // The occupant's pre-rolled sound, taken by a window that blends into it.
    PreRolledAudio takeWindowAudio();
    // Keeps the running pre-roll when `request` names the occupant (only its start-in-
    // black flag is taken): a window is pulling from it.
    bool keepForRequest(const PrerollRequest& request, bool cueBlack);

    // --- The loop pre-roll ---
    // Starts arming: only when the slot is empty or holds the loop pre-roll, which is let
    // go into `previous`. Answers the generation to install with, or nothing.
    std::optional<uint64_t> beginLoopPreroll(NextClip& previous);
    // Installs an armed loop pre-roll made at `inFrame`, when `generation` is still current.
    bool installLoopPreroll(uint64_t generation, NextClip& clip, int64_t inFrame);
    bool holdsLoopPreroll() const;
    // Empties the slot when it holds the loop pre-roll, answering what it held.
    std::optional<NextClip> takeLoopPreroll();
    bool loopPrerollReady() const { return loopReady_; }
    int64_t loopPrerollInFrame() const { return loopInFrame_; }

    // True while a next clip (not the loop pre-roll) is in the slot.
    bool occupied() const;
    // Sets the occupant's loop flag; false when the slot is empty.
    bool setLoop(bool loop);
    // The gain in dB given with the last pre-roll; it goes with the clip at the switch.
    double takeGainDb();

    bool cueBlack() const { return cueBlack_; }
    bool takeCueBlack() { return cueBlack_.exchange(false); }
    // No window for the occupant: it failed in a way it would fail again.
    void setHardCut() { hardCut_ = true; }
    bool hardCut() const { return hardCut_; }
    // Frames of the next clip already shown by a completed transition window; the
    // switch enters the clip after them.
    void noteWindowFramesConsumed(int64_t frames) { windowFramesConsumed_ = frames; }
    int64_t takeWindowFramesConsumed() { return windowFramesConsumed_.exchange(0); }

private:
    void publishOccupied();
    // Under the mutex: empties the slot into the returned clip.
    NextClip emptyLocked();

    NextClipHandoff& handoff_;
    mutable std::mutex mutex_;
    NextClip clip_;
    double gainDb_ = 0;
    uint64_t generation_ = 0;
    std::atomic<bool> cueBlack_{false};
    std::atomic<int64_t> windowFramesConsumed_{0};
    std::atomic<bool> hardCut_{false};
    std::atomic<bool> loopReady_{false};
    std::atomic<int64_t> loopInFrame_{-1};
};

}  // namespace orvelo::engine
