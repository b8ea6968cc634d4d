/*
 * Drives one playback run: it takes decoded frames off the queue and acts on pause, resume, seek
 * holds and the end of the clip until a stop, an end marker or a failed pop. startRun settles the
 * rates and the prefill credit before the first frame. The first pausedStep of a pause flushes the
 * device and leaves flushedOnPause for resumeStep, which then decides whether the decoder must
 * seek back. The hold armed in run is counted down by publish, whose display lag endOfClip empties
 * when the clip runs out.
 */
#include "engine/EmitLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/BufferMonitor.h"
#include "engine/EngineClock.h"
#include "engine/PlaybackDiagnostics.h"
#include "engine/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr auto kPausedPoll = std::chrono::milliseconds(16);
constexpr int kStartPrefillCap = 10;
constexpr int kResumePrefillCap = 12;
// Frames of drift between decoder and output after which a resume re-seeks.
constexpr int64_t kResumeDriftFrames = 2;
// With a fixed output, 25 into 50 upsamples because 25 is below 47.5, while 59.94 into 60 does
// not.
constexpr double kUpsampleBelow = 0.95;
constexpr double kPaceDiagnosticsInterval = 1.0;
constexpr uint64_t kEveryGeneration = ~uint64_t(0);
// Room for the audio of a decimated write (a few frames of a low rate), reserved once
// so that gathering does not allocate per frame.
constexpr size_t kGatheredAudioReserve = size_t(4) * 2048 * kSinkAudioBytesPerSampleFrame;

}  // namespace

EmitLoop::EmitLoop(VideoFilePlayer::Impl& impl) : p_(impl), device_(impl.devicePacingSink) {}

void EmitLoop::run() {
    startRun();
    while (!p_.stopRequested) {
        if (p_.paused) {
            if (!pausedStep()) break;
            std::this_thread::sleep_for(kPausedPoll);
            // Moved on at each paused pass, so that on resume it is about one poll old instead of
            // as old as the pause.
            lastEmitSeconds_ = engineClockSeconds();
            wasPaused_ = true;
            continue;
        }
        // This comes before the pop because resumeStep may drain the queue; a frame popped earlier
        // would escape the drain.
        if (wasPaused_) {
            resumeStep();
            wasPaused_ = false;
            pausedEntered_ = false;
        }

        DecodedFrame item;
        if (!p_.frameQueue.pop(item)) break;
        // Frames decoded before the latest seek are dropped unseen.
        if (item.kind == DecodedFrame::Kind::Frame && item.generation < p_.seekGeneration) continue;
        p_.waitForStartGateIfArmed("resume", uint64_t(item.generation));
        // The exchange consumes the target, so one seek arms the hold once. publish then counts
        // the 15 down, one for each new frame.
        const int64_t holdTarget = p_.seekHoldTarget.exchange(-1);
        if (holdTarget >= 0) {
            holdFrame_ = holdTarget;
            holdCounter_ = 15;
        }
        writePaceDiagnostics();
        if (item.isEndMarker()) {
            endOfClip(item);
            break;
        }
        if (item.picture) framePath(item);
    }
    p_.playing = false;
    BufferMonitor::shared().runEnded();
    log::line("EMIT", "playbackLoop (emit) finished");
}

// Free places in the device's queue less one, limited to `cap`: capacity 8 at level 2 gives 5, and
// an empty queue of 16 gives 15, cut to 10 at a start. A full queue gives 0.
int EmitLoop::prefillCreditFor(int cap) const {
    if (device_ == nullptr || !device_->isReady() || upsample_) return 0;
    return std::min(std::max(device_->deviceBufferCapacity() - device_->deviceBufferLevel() - 1, 0), cap);
}

void EmitLoop::startRun() {
    log::line("EMIT", "playbackLoop (emit) starting");
    p_.lagPrimed = false;
    // The gate is waited for before the clock is read, so the wait does not count as time since
    // the last emit.
    p_.waitForStartGateIfArmed("cold start", kEveryGeneration);
    lastEmitSeconds_ = engineClockSeconds();
    sourceRate_ = p_.fileInfoSnapshot().frameRate;
    outputRate_ = p_.runOutputRate;
    fixedOutput_ = p_.runFixedOutput;
    const bool switched = p_.switchHappened;
    // Must be set before prefillCreditFor is called below, which gives no credit to an upsampled
    // run. An unknown rate (0) on either side rules upsampling out.
    upsample_ = fixedOutput_ && sourceRate_ > 0 && outputRate_ > 0 && sourceRate_ < kUpsampleBelow * outputRate_;
    paceDiagnostics_ = paceDiagnosticsEnabled();
    // Writes that fill the device's queue up front need no slot wait.
    prefillCredit_ = switched ? 0 : prefillCreditFor(kStartPrefillCap);
    gatheredAudio_.reserve(kGatheredAudioReserve);
}

// Called once per poll while paused; only the first call of a pause flushes. It returns false
// solely for an end marker, which ends the run without going through endOfClip, so the ended
// callback is not called from here.
bool EmitLoop::pausedStep() {
    if (!pausedEntered_) {
        pausedEntered_ = true;
        log::line("SYNC-DIAG", log::format("paused wall=%lld frame=%lld", static_cast<long long>(engineClockNs()),
                                          static_cast<long long>(p_.currentFrame.load())));
        // Until publish primes the lag again, the frames it drops from the lag are not sent to the
        // preview as catch-up.
        p_.lagPrimed = false;
        if (device_ != nullptr) {
            std::lock_guard lock(p_.sinkMutex);
            device_->flushPendingFrames();
            if (p_.reviewMode) device_->resetAudioOutput();
            p_.flushedOnPause = true;
        }
    }

    // Ordinary frames stay queued while paused; a loop restart or a seek's landing
    // frame shows at once.
    DecodedFrame::Kind front;
    if (!p_.frameQueue.peekFrontKind(front) || front == DecodedFrame::Kind::Frame) return true;
    DecodedFrame item;
    // The queue may have been emptied since the peek, so finding nothing here is normal and the
    // next poll looks again.
    if (!p_.frameQueue.tryPop(item)) return true;
    if (item.isEndMarker()) {
        BufferMonitor::shared().countUnderrun("VIDEO_STREAM");
        return false;
    }
    if (!item.picture) return true;
    p_.currentFrame = item.frameNumber;
    {
        // The preview lock is released before the sink lock is taken, so the two are never nested
        // here.
        std::lock_guard lock(p_.previewMutex);
        p_.currentFramePicture = item.picture;
    }
    if (device_ != nullptr) {
        std::lock_guard lock(p_.sinkMutex);
        const auto& tc = item.sdiTimecode;
        const auto& ltc = item.analogLtcTimecode;
        // These apply to the next frame written, so they must be set before emitFrameWithAudio
        // below.
        device_->setNextFrameTimecode(tc[0], tc[1], tc[2], tc[3], item.sdiDropFrame);
        device_->setNextFrameAnalogLTC(ltc[0], ltc[1], ltc[2], ltc[3], item.analogLtcDropFrame);
        device_->resetDropBaseline();
    }
    p_.emitFrameWithAudio(item.picture, item.audio.empty() ? nullptr : item.audio.data(), item.audio.size(), true,
                          item.monitorAudio.empty() ? nullptr : item.monitorAudio.data(), item.monitorAudio.size(),
                          item.monitorLanes);
    return true;
}

void EmitLoop::resumeStep() {
    {
        std::lock_guard lock(p_.sinkMutex);
        if (IDeviceSink* device = p_.deviceSinkLocked()) device->resetDropBaseline();
    }
    // The device's queue was flushed at the pause: the decoder restarts at the frame on
    // the output instead of continuing from where it got ahead.
    if (p_.flushedOnPause.exchange(false) && !p_.seekPending &&
        std::abs(p_.decoderPosition - p_.currentFrame) > kResumeDriftFrames) {
        // With frame 100 on the output, the decoder at 108 and 25 fps, the drift of 8 exceeds 2
        // and the seek goes to 4.0 s. The time is stored before the flag that announces it, and
        // the drain discards what was decoded ahead.
        p_.pendingSeekTime = double(p_.currentFrame) / std::max(sourceRate_, 1.0);
        p_.seekPending = true;
        p_.frameQueue.drain();
    }
    prefillCredit_ = prefillCreditFor(kResumePrefillCap);
    // Waits one source frame, 40 ms at 25 fps; an unknown rate counts as 1 fps and waits a full
    // second.
    std::this_thread::sleep_for(std::chrono::microseconds(int64_t(1'000'000 / std::max(sourceRate_, 1.0))));
}

// Writes at most one line per interval; a deviceQ of -1 means there is no device.
void EmitLoop::writePaceDiagnostics() {
    if (!paceDiagnostics_) return;
    const double now = engineClockSeconds();
    if (now - lastPaceDiagnosticsSeconds_ < kPaceDiagnosticsInterval) return;
    lastPaceDiagnosticsSeconds_ = now;
    const int queued = p_.frameQueue.size();
    const int capacity = p_.frameQueue.capacity();
    log::line("PACE-DIAG", log::format("decodeQ=%d/%d deviceQ=%d outFPS=%.1f frame=%lld", queued, capacity,
                                      device_ != nullptr ? device_->deviceBufferLevel() : -1,
                                      device_ != nullptr ? device_->observedFPS() : 0.0,
                                      static_cast<long long>(p_.currentFrame.load())));
}

void EmitLoop::endOfClip(const DecodedFrame& marker) {
    if (marker.kind == DecodedFrame::Kind::EndOfClip) {
        // The frames still in the device reach the output first.
        while (!p_.stopRequested && p_.displayLag.size() >= 2) {
            // publishOldestAfterEnd pops one entry and then reads the new front, so the loop needs
            // at least two. Four entries give three waits here, and the wait after the loop covers
            // the last frame.
            waitForFrameSlot();
            publishOldestAfterEnd();
        }
        // The last frame stays up for its interval.
        if (!p_.stopRequested) waitForFrameSlot();
    }
    const VideoFileInfo info = p_.fileInfoSnapshot();
    if (info.totalFrames >= 1) {
        const int64_t trimOut = p_.trimOut;
        // trimOut is exclusive and a value below 1 means no trim: of 250 frames, a trimOut of 100
        // leaves frame 99 as current, while 0 or 300 leaves 249.
        const int64_t end = trimOut >= 1 ? std::min(info.totalFrames, trimOut) : info.totalFrames;
        p_.currentFrame = end - 1;
    }
    if (VideoFilePlayer::Callback ended = p_.videoEndedCallback) ended();
    BufferMonitor::shared().countUnderrun("VIDEO_STREAM");
}

// The device has precedence over the fallback sink; with neither, this returns at once.
void EmitLoop::waitForFrameSlot() {
    if (device_ != nullptr)
        device_->waitForNextFrameTime();
    else if (p_.fallbackPacingSink != nullptr)
        p_.fallbackPacingSink->waitForNextFrameTime();
}

}  // namespace orvelo::engine
