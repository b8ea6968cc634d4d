#include "engine/playback/EmitLoop.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/base/DecodedFrameQueue.h"
#include "engine/base/EngineClock.h"
#include "engine/media/ClipInformation.h"
#include "engine/output/DisplayLag.h"
#include "engine/output/preview/PreviewFeed.h"
#include "engine/playback/BlackCue.h"
#include "engine/playback/BufferMonitor.h"
#include "engine/playback/NextClipHandoff.h"
#include "engine/playback/PlaybackDiagnostics.h"
#include "engine/playback/PlaybackRun.h"
#include "engine/playback/PlayerFrameWriter.h"
#include "engine/playback/SeekHandoff.h"
#include "engine/playback/SinkSlot.h"
#include "engine/playback/StartGate.h"
#include "engine/playback/TransportState.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr int kStartPrefillCap = 10;
constexpr int kResumePrefillCap = 12;
constexpr double kUpsampleBelow = 0.95;
constexpr double kPaceDiagnosticsInterval = 1.0;
constexpr uint64_t kEveryGeneration = ~uint64_t(0);
// Room for the audio of a decimated write (a few frames of a low rate), reserved once
// so that gathering does not allocate per frame.
constexpr size_t kGatheredAudioReserve = size_t(4) * 2048 * kSinkAudioBytesPerSampleFrame;
constexpr int kUpsampleLagDepth = 4;
// A play waits for the decoder to fill the queue before its first frame for as long as
// the decoder keeps delivering: once a frame has come it gives up after this long without
// a new one, and in any case after the cap in all. The wait looks at the transport and the
// queue this often meanwhile.
constexpr auto kStartFillPatience = std::chrono::seconds(1);
constexpr auto kStartFillCap = std::chrono::seconds(5);
constexpr auto kStartFillLook = std::chrono::milliseconds(10);
// The fill ends this long before an armed start instant, so the gate's wait meets it.
constexpr auto kStartFillGateMargin = std::chrono::milliseconds(2);
// Pictures farther than this from the frame on the output are not previewed, and a
// seek hold ignores frames this far from its target.
constexpr int64_t kNearbyFrames = 90;
// Frames from before a seek that lands at an instant play on until this many frame slots
// before it.
constexpr int64_t kSlotWaitsBeforeLanding = 2;

}  // namespace

EmitLoop::EmitLoop(const EmitParts& parts)
    : parts_(parts), device_(parts.sink.pacing().device), stallWatch_(parts.run, parts.transport, parts.clipInfo) {}

void EmitLoop::run() {
    startRun();
    // Kept from frame to frame: each pop hands the spent frame's audio storage back.
    DecodedFrame item;
    while (!parts_.run.stopRequested()) {
        if (parts_.transport.paused()) {
            if (!pausedStep()) break;
            std::this_thread::sleep_for(kPausedPoll);
            lastEmitSeconds_ = engineClockSeconds();
            wasPaused_ = true;
            continue;
        }
        if (wasPaused_) {
            resumeStep(heldForResume_ ? &item : nullptr);
            wasPaused_ = false;
            pausedEntered_ = false;
        }

        if (!heldForResume_ && !stallWatch_.pop(parts_.queue, item)) break;
        heldForResume_ = false;
        // Right after a write, so well before the device's next slot.
        {
            std::lock_guard range(parts_.transport.playedRangeMutex());
            followTrimOutLocked();
        }
        if (parts_.transport.paused()) {
            // Paused while this landing was awaited: it shows as a paused landing does,
            // black included, and is not played on.
            if (item.kind == DecodedFrame::Kind::AfterSeek || item.kind == DecodedFrame::Kind::LoopRestart) {
                enterPause();
                wasPaused_ = true;
                if (!showWhilePaused(item)) break;
                continue;
            }
            // Paused while this frame was awaited: the output stays on the frame the pause
            // found, and this one waits for the resume (a seek meanwhile drops it below).
            if (item.kind == DecodedFrame::Kind::Frame) {
                heldForResume_ = true;
                continue;
            }
        }
        // Frames decoded before the latest seek are dropped unseen, but while that seek's
        // landing waits for its instant: until shortly before it they play on.
        const bool beforeSeek = item.kind == DecodedFrame::Kind::Frame && item.generation < parts_.seeks.generation();
        if (beforeSeek && !playsOnBeforeLanding()) {
            item.picture.reset();
            continue;
        }
        // So are frames past trim OUT: the decoder ends the clip or wraps it behind them.
        if (pastTrimOut(item)) {
            item.picture.reset();
            continue;
        }
        // The gate and the published frame's hold belong to the seek's own frames.
        if (!beforeSeek) {
            const int64_t passedInstant =
                parts_.startGate.waitIfArmed("resume", uint64_t(item.generation), parts_.run, parts_.transport);
            if (passedInstant != 0 && item.kind == DecodedFrame::Kind::AfterSeek)
                catchUpLateLanding(item, passedInstant);
            const int64_t holdTarget = parts_.seeks.takeHoldTarget();
            if (holdTarget >= 0) {
                holdFrame_ = holdTarget;
                holdCounter_ = 15;
            }
        }
        writePaceDiagnostics();
        if (item.isEndMarker()) {
            endOfClip(item);
            break;
        }
        if (item.picture) framePath(item);
    }
    if (device_ != nullptr && !dropsCounted_) parts_.bufferMonitor.countDrops(device_->framesDropped());
    parts_.transport.endRun();
    parts_.bufferMonitor.runEnded();
    log::line("EMIT", "playbackLoop (emit) finished");
}

bool EmitLoop::playsOnBeforeLanding() const {
    // A write may wait for one slot, and for a second when the device is nearly full: a
    // frame written later than that would hold the landing back past its instant. Those
    // written just before it are flushed by the landing unseen.
    const double slowerRate =
        std::min(sourceRate_ > 0 ? sourceRate_ : outputRate_, outputRate_ > 0 ? outputRate_ : sourceRate_);
    if (slowerRate <= 0) return false;
    const auto slotNs = int64_t(1e9 / slowerRate);
    return parts_.startGate.nsLeftBeforeSeekLands(parts_.seeks.generation()) > kSlotWaitsBeforeLanding * slotNs;
}

void EmitLoop::catchUpLateLanding(DecodedFrame& item, int64_t instantNs) {
    // Outputs that land a seek at one instant (a Primary and its Backup) show one frame at
    // each slot after it: one that reached the instant late skips the frames the others have
    // already shown, instead of trailing them until the next correction. Only frames the
    // decoder delivers within a frame period each are taken; the landing keeps its kind.
    const double rate = parts_.clipInfo.snapshot().frameRate;
    if (rate <= 0) return;
    const auto period = std::chrono::nanoseconds(int64_t(1e9 / rate));
    const int64_t sought = item.frameNumber;
    for (;;) {
        const int64_t due = sought + std::llround(double(engineClockNs() - instantNs) * rate / 1e9) *
                                         std::max(parts_.transport.rate(), 1);
        if (item.frameNumber >= due) break;
        if (!parts_.queue.waitForItem(std::chrono::steady_clock::now() + period)) break;
        DecodedFrame::Kind front;
        int64_t frontFrame = 0;
        if (!parts_.queue.peekFront(front, frontFrame) || front != DecodedFrame::Kind::Frame) break;
        if (parts_.transport.pastTrimOut(frontFrame)) break;
        if (!parts_.queue.tryPop(item)) break;
        item.kind = DecodedFrame::Kind::AfterSeek;
    }
    if (item.frameNumber != sought)
        log::line("SYNC-DIAG", log::format("late landing moved on from frame %lld to %lld",
                                           static_cast<long long>(sought), static_cast<long long>(item.frameNumber)));
}

int EmitLoop::prefillCreditFor(int cap) const {
    if (device_ == nullptr || !device_->isReady() || upsample_) return 0;
    return std::min(std::max(device_->deviceBufferCapacity() - device_->deviceBufferLevel() - 1, 0), cap);
}

void EmitLoop::startRun() {
    log::line("EMIT", "playbackLoop (emit) starting");
    parts_.lag.unprime();
    const bool switched = parts_.nextClip.switchHappened();
    // The device plays on into this clip from the frames of the one before still queued.
    if (switched) parts_.written.markClipBefore();
    if (!switched) prepareColdStart();
    const bool gated = parts_.startGate.instantNs() != 0;
    parts_.startGate.waitIfArmed("cold start", kEveryGeneration, parts_.run, parts_.transport);
    // A decoder slower than the instant's lead leaves the first frame late, however exact the
    // gate: said, for a pair whose outputs then start apart.
    if (gated && parts_.queue.size() == 0 && !parts_.run.stopRequested())
        log::line("SYNC-DIAG", "cold start gate opened before the first frame was decoded: it leaves once decoded");
    lastEmitSeconds_ = engineClockSeconds();
    sourceRate_ = parts_.clipInfo.snapshot().frameRate;
    outputRate_ = parts_.sink.pacing().outputRate;
    fixedOutput_ = parts_.sink.pacing().fixedOutput;
    upsample_ = fixedOutput_ && sourceRate_ > 0 && outputRate_ > 0 && sourceRate_ < kUpsampleBelow * outputRate_;
    paceDiagnostics_ = paceDiagnosticsEnabled();
    // Writes that fill the device's queue up front need no slot wait.
    prefillCredit_ = switched ? 0 : prefillCreditFor(kStartPrefillCap);
    gatheredAudio_.reserve(kGatheredAudioReserve);
}

void EmitLoop::prepareColdStart() {
    // A seamless switch has the device's queue to live on and starts at once (it does not
    // come here). Otherwise what the device still holds from before the play (a parked
    // picture's pre-roll) gives way, so that the first write primes the device afresh
    // and the played frames follow one another from the first on.
    if (device_ != nullptr) parts_.sink.flushPacingDevice(false);
    forgetWritten();
    // A run that starts paused decodes nothing until it is played.
    if (!parts_.transport.paused()) fillQueueBeforeStart();
}

void EmitLoop::fillQueueBeforeStart() {
    // The output shows a frame at every one of its slots from the first on. The decoder
    // is slowest over a clip's first frames (a UHD clip's above all), so the play starts
    // with the queue full: the frames decoded ahead carry the output over that, instead
    // of it showing pictures again. The cued picture stays up meanwhile. A busy machine
    // decodes slowly but steadily, so the wait lasts while frames keep coming. The first
    // frame comes only once every frame thread of the decoder has begun a picture on
    // memory new to it, one after the other, so until then only the cap ends the wait. A
    // start instant armed on the gate is kept: the fill gives way before it.
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    auto lastArrival = started;
    int decoded = parts_.queue.size();
    bool full = false;
    while (!full && !parts_.run.stopRequested() && !parts_.transport.paused() && parts_.run.decoderRunning()) {
        const auto now = Clock::now();
        if (const int size = parts_.queue.size(); size != decoded) {
            decoded = size;
            lastArrival = now;
        }
        auto until = std::min(started + kStartFillCap, now + kStartFillLook);
        if (decoded > 0) until = std::min(until, lastArrival + kStartFillPatience);
        if (const int64_t beforeInstant = parts_.startGate.nsLeftBeforeInstant(); beforeInstant != INT64_MAX)
            until = std::min(until, now + std::chrono::nanoseconds(beforeInstant) - kStartFillGateMargin);
        if (until <= now) break;
        full = parts_.queue.waitUntilFull(until);
    }
    const double waitedMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    log::line("EMIT",
              log::format("cold start: %d of %d frames decoded ahead in %.0f ms%s", parts_.queue.size(),
                          parts_.queue.capacity(), waitedMs, full ? "" : " \u2014 starting before the queue is full"));
}

bool EmitLoop::pausedStep() {
    enterPause();
    // Frames left queued to play until a seek's instant give way to its landing, which a
    // pause shows at once.
    for (DecodedFrame stale; parts_.queue.frontIsFrameBefore(parts_.seeks.generation()) && parts_.queue.tryPop(stale);)
        stale.picture.reset();
    // Ordinary frames stay queued while paused; a loop restart or a seek's landing
    // frame shows at once.
    DecodedFrame::Kind front;
    if (!parts_.queue.peekFrontKind(front) || front == DecodedFrame::Kind::Frame) return true;
    // What comes behind the frame held for the resume plays after it; only a seek's
    // landing shows now, and the seek drops the held frame.
    if (heldForResume_ && front != DecodedFrame::Kind::AfterSeek) return true;
    DecodedFrame item;
    if (!parts_.queue.tryPop(item)) return true;
    return showWhilePaused(item);
}

void EmitLoop::enterPause() {
    if (pausedEntered_) return;
    pausedEntered_ = true;
    log::line("SYNC-DIAG", log::format("paused wall=%lld frame=%lld", static_cast<long long>(engineClockNs()),
                                       static_cast<long long>(parts_.transport.frame())));
    parts_.lag.unprime();
    if (device_ != nullptr) {
        parts_.bufferMonitor.countDrops(device_->framesDropped());
        dropsCounted_ = true;
        parts_.sink.flushPacingDevice(parts_.transport.reviewMode());
        forgetWritten();
        parts_.transport.noteOutputFlushedOnPause();
    }
    // A start-in-black clip arrives parked with black on the output.
    if (parts_.blackCue.takeRequestOnPause()) parts_.writer.cueBlackOnLoadedClip();
}

bool EmitLoop::showWhilePaused(DecodedFrame& item) {
    if (item.isEndMarker()) {
        parts_.bufferMonitor.countUnderrun("VIDEO_STREAM");
        return false;
    }
    if (!item.picture) return true;
    // A seek that a paired machine lands at the same instant waits for it while paused too,
    // or the two outputs show it a slot apart.
    if (item.kind == DecodedFrame::Kind::AfterSeek)
        parts_.startGate.waitIfArmed("paused seek", uint64_t(item.generation), parts_.run, parts_.transport);
    parts_.transport.setFrame(item.frameNumber);
    const bool black = parts_.blackCue.takeBlackFor(item.frameNumber);
    if (!black) parts_.preview.show(item.picture);
    parts_.sink.cuePacingDevice(item);
    if (black) {
        parts_.writer.cueBlackOnLoadedClip();
        return true;
    }
    parts_.writer.emitFrameWithAudio(item.picture, item.audio.empty() ? nullptr : item.audio.data(), item.audio.size(),
                                     true, item.monitorAudio.empty() ? nullptr : item.monitorAudio.data(),
                                     item.monitorAudio.size(), item.monitorLanes);
    noteWritten(item.frameNumber, item.picture, item.audio.empty() ? nullptr : item.audio.data(), item.audio.size());
    return true;
}

void EmitLoop::resumeStep(const DecodedFrame* held) {
    // What the device repeated while paused is dropped from its count unseen.
    parts_.sink.resetDropBaseline();
    dropsCounted_ = false;
    // The device's queue was flushed at the pause, leaving the frame on the output: play
    // goes on with the frame after it, however far the decoder got ahead, so that outputs
    // resumed together (a Primary and its Backup) show one frame at each slot. At the end of
    // the played range the decoder restarts at the frame on the output, and ends from there.
    SeekHandoff& seeks = parts_.seeks;
    if (parts_.transport.takeOutputFlushedOnPause() && !seeks.pending()) {
        const int64_t onAir = parts_.transport.frame();
        const bool lastPlayable = onAir + 1 >= parts_.clipInfo.totalFrames() || parts_.transport.pastTrimOut(onAir + 1);
        const int64_t next = lastPlayable ? onAir : onAir + 1;
        if (nextQueuedFrame(held) != next) {
            seeks.request(double(next) / std::max(sourceRate_, 1.0));
            parts_.queue.drain();
        }
    }
    prefillCredit_ = prefillCreditFor(kResumePrefillCap);
    std::this_thread::sleep_for(std::chrono::microseconds(int64_t(1'000'000 / std::max(sourceRate_, 1.0))));
    parts_.bufferMonitor.playResumed();
}

int64_t EmitLoop::nextQueuedFrame(const DecodedFrame* held) const {
    // A frame held from before a seek made while paused is dropped unseen: the queue's
    // front comes next.
    if (held != nullptr && held->generation >= parts_.seeks.generation()) return held->picture ? held->frameNumber : -1;
    DecodedFrame::Kind kind;
    int64_t frame = -1;
    if (!parts_.queue.peekFront(kind, frame) || kind == DecodedFrame::Kind::EndOfClip ||
        kind == DecodedFrame::Kind::EndWithNextClip)
        return -1;
    return frame;
}

void EmitLoop::writePaceDiagnostics() {
    if (!paceDiagnostics_) return;
    const double now = engineClockSeconds();
    if (now - lastPaceDiagnosticsSeconds_ < kPaceDiagnosticsInterval) return;
    lastPaceDiagnosticsSeconds_ = now;
    const int queued = parts_.queue.size();
    const int capacity = parts_.queue.capacity();
    log::diagnostic(log::switchedOn, "PACE-DIAG",
                    log::format("decodeQ=%d/%d deviceQ=%d outFPS=%.1f frame=%lld", queued, capacity,
                                device_ != nullptr ? device_->deviceBufferLevel() : -1,
                                device_ != nullptr ? device_->observedFPS() : 0.0,
                                static_cast<long long>(parts_.transport.frame())));
}

void EmitLoop::endOfClip(const DecodedFrame& marker) {
    if (marker.kind == DecodedFrame::Kind::EndOfClip) {
        // The frames still in the device reach the output first.
        while (!parts_.run.stopRequested() && parts_.lag.size() >= 2) {
            waitForFrameSlot();
            publishOldestAfterEnd();
        }
        // The last frame stays up for its interval.
        if (!parts_.run.stopRequested()) waitForFrameSlot();
        // The clip ends on the last picture really shown, which is the counted end only
        // when the whole clip could be read.
        if (shownFrame_ && !parts_.lag.empty())
            parts_.transport.setFrame(std::max<int64_t>(parts_.lag.oldest().frame, 0));
    }
    if (marker.kind != DecodedFrame::Kind::EndOfClip || !shownFrame_)
        parts_.transport.parkAtClipEnd(parts_.clipInfo.snapshot().totalFrames);
    parts_.transport.reportEnded();
    parts_.bufferMonitor.countUnderrun("VIDEO_STREAM");
}

void EmitLoop::waitForFrameSlot() {
    if (device_ != nullptr)
        device_->waitForNextFrameTime();
    else if (IVideoOutputSink* fallback = parts_.sink.pacing().fallback)
        fallback->waitForNextFrameTime();
}

// --- The display lag --------------------------------------------------------------
// The oldest written frame still queued in the output is the one actually on it: it is
// what the engine publishes as the current frame and hands to the preview.

int EmitLoop::measureLagDepth() const {
    if (upsample_) return kUpsampleLagDepth;
    if (device_ != nullptr) return std::max(int(device_->deviceBufferLevel()), 1);
    return 1;
}

void EmitLoop::appendToDisplayLag(int64_t frame, const RetainedPixelBuffer& picture) {
    parts_.lag.append(frame, picture);
    shownFrame_ = true;
}

void EmitLoop::publish(bool newFrame) {
    DisplayLag::CaughtUp caughtUp;
    parts_.lag.trimTo(size_t(lagDepth_), caughtUp);
    if (parts_.lag.empty()) return;

    const DisplayLagEntry& onOutput = parts_.lag.oldest();
    const int64_t frame = std::max<int64_t>(onOutput.frame, 0);
    bool publishable = true;
    if (holdCounter_ != 0) {
        // After a frame seek, frames still queued from before it must not make the
        // published frame jump back.
        publishable = holdFrame_ < 0 || std::llabs(frame - holdFrame_) <= kNearbyFrames;
        if (newFrame) {
            if (--holdCounter_ == 0)
                holdFrame_ = -1;
            else if (publishable)
                holdFrame_ = frame;
        }
    }
    if (!publishable) return;

    parts_.transport.setFrame(frame);
    for (int i = 0; i < caughtUp.count; ++i)
        if (std::llabs(caughtUp.frames[i] - frame) > kNearbyFrames) caughtUp.pictures[i].reset();
    parts_.preview.publish(std::span(caughtUp.pictures, size_t(caughtUp.count)), onOutput.picture,
                           parts_.lag.claimForPreview(onOutput));
    parts_.lag.prime();
}

void EmitLoop::publishOldestAfterEnd() {
    parts_.lag.dropOldest();
    const DisplayLagEntry& onOutput = parts_.lag.oldest();
    parts_.transport.setFrame(std::max<int64_t>(onOutput.frame, 0));
    parts_.preview.publish({}, onOutput.picture, parts_.lag.claimForPreview(onOutput));
}

}  // namespace orvelo::engine
