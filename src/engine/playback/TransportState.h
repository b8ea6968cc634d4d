#pragma once

// The transport: whether a run plays or is paused, the frame now on the output, the
// playback rate, looping with its trim IN and OUT, review mode, and the report that a
// clip has played out.
//
// Every field is an atomic, set from the caller's thread and from the decoder and emit
// threads, each value on its own. The played-range lock ties trim OUT to the emit
// thread's writes (see playedRangeMutex).

#include <atomic>
#include <cstdint>
#include <mutex>

namespace orvelo::engine {

class TransportState {
public:
    using Callback = void (*)();

    bool playing() const { return playing_; }
    bool paused() const { return paused_; }
    // A run starts playing, paused when it was asked to start paused.
    void beginRun();
    // The next run starts paused, parked on its first frame.
    void startNextRunPaused() { startPaused_ = true; }
    bool startsNextRunPaused() const { return startPaused_; }
    // The emit thread's run is over.
    void endRun() {
        playing_ = false;
        sourceNotResponding_ = false;
    }
    // Neither playing nor paused.
    void halt();
    // False when not playing or already paused.
    bool pause();
    void resume() { paused_ = false; }

    // The device's queue was flushed at a pause, so a resume may have to re-seek.
    void noteOutputFlushedOnPause() { flushedOnPause_ = true; }
    bool takeOutputFlushedOnPause() { return flushedOnPause_.exchange(false); }
    void forgetOutputFlushedOnPause() { flushedOnPause_ = false; }

    // The output ran out of frames while the clip's source left a read unanswered: the
    // picture on it is frozen, not playing. Cleared when frames come again or the run ends.
    void setSourceNotResponding(bool notResponding) { sourceNotResponding_ = notResponding; }
    bool sourceNotResponding() const { return sourceNotResponding_; }

    int64_t frame() const { return currentFrame_; }
    void setFrame(int64_t frame) { currentFrame_ = frame; }
    // Keeps the frame inside a clip of `totalFrames` (when it has any).
    void keepWithin(int64_t totalFrames);
    // The last frame of the played range: trim OUT when set and inside the clip.
    void parkAtClipEnd(int64_t totalFrames);

    // 1 (normal) to 32 frames consumed per output frame; out of range is clamped.
    void setRate(int rate);
    int rate() const { return rate_; }

    void setLooping(bool looping) { looping_ = looping; }
    bool looping() const { return looping_; }
    // Trim IN and OUT frames, -1 for none. Set under playedRangeMutex while a run may
    // be writing; a new OUT is noted for the emit thread.
    void setTrims(int64_t inFrame, int64_t outFrame);
    int64_t trimIn() const { return trimIn_; }
    int64_t trimOut() const { return trimOut_; }
    // `frame` lies at or past trim OUT, so it must not reach the output.
    bool pastTrimOut(int64_t frame) const;
    // Held by the emit thread from checking a frame against trim OUT until the frame is
    // written, and by whoever moves OUT, so that no frame checked against the old OUT
    // reaches the output after the new one is in place.
    std::mutex& playedRangeMutex() const { return playedRangeMutex_; }
    // True once after trim OUT moved.
    bool takeTrimOutMoved() { return trimOutMoved_.exchange(false); }
    // The frame of the clip the output device shows at its next slot, as the emit thread
    // left it after its latest write; -1 when nothing written waits for a slot, it is the
    // clip before a switch's, or it is not known.
    void setFrameShownNext(int64_t frame) { frameShownNext_ = frame; }
    int64_t frameShownNext() const { return frameShownNext_; }
    // The clip frame the emit thread wrote last, as it left it; -1 as above.
    void setFrameWrittenLast(int64_t frame) { frameWrittenLast_ = frame; }
    int64_t frameWrittenLast() const { return frameWrittenLast_; }
    // Frames of the latest written that the device gave back when OUT moved, for the emit
    // thread to write again those inside the range. Under playedRangeMutex.
    void noteFramesGivenBackForOut(int32_t frames) { givenBackForOut_ += frames; }
    int32_t takeFramesGivenBackForOut() { return givenBackForOut_.exchange(0); }

    // The clip's gain in dB, kept as a linear factor: -60 dB and below mutes, above
    // +24 dB is held at +24.
    void setClipGainDb(double db);
    float clipGain() const { return clipGain_; }

    // Review mode plays fast-forward and seek landings silent.
    void setReviewMode(bool enabled) { reviewMode_ = enabled; }
    bool reviewMode() const { return reviewMode_; }
    bool silencesAudio(bool afterSeek) const { return reviewMode_ && (rate_ != 1 || afterSeek); }

    // Called on an engine thread when a clip has played out; null switches it off.
    void setEndedCallback(Callback callback) { endedCallback_ = callback; }
    Callback endedCallback() const { return endedCallback_; }
    void reportEnded() const;

private:
    std::atomic<bool> playing_{false};
    std::atomic<bool> paused_{false};
    // A run takes the flag when it begins.
    std::atomic<bool> startPaused_{false};
    std::atomic<bool> flushedOnPause_{false};
    std::atomic<bool> sourceNotResponding_{false};
    std::atomic<int64_t> currentFrame_{0};
    std::atomic<int32_t> rate_{1};
    std::atomic<bool> looping_{false};
    std::atomic<int64_t> trimIn_{-1};
    std::atomic<int64_t> trimOut_{-1};
    std::atomic<bool> trimOutMoved_{false};
    std::atomic<int64_t> frameShownNext_{-1};
    std::atomic<int64_t> frameWrittenLast_{-1};
    std::atomic<int32_t> givenBackForOut_{0};
    mutable std::mutex playedRangeMutex_;
    std::atomic<float> clipGain_{1.0f};
    std::atomic<bool> reviewMode_{false};
    std::atomic<Callback> endedCallback_{nullptr};
};

}  // namespace orvelo::engine
