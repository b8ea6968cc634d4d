// The emit thread's frame path: how many source frames one write consumes, when to wait
// for the output's next frame slot, and the repeats that raise a low source rate to a
// fixed output rate.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/audio/MonitorAudio.h"
#include "engine/base/DecodedFrameQueue.h"
#include "engine/base/EngineClock.h"
#include "engine/media/ClipInformation.h"
#include "engine/output/DisplayLag.h"
#include "engine/output/preview/PreviewFeed.h"
#include "engine/playback/BufferMonitor.h"
#include "engine/playback/ClipMedia.h"
#include "engine/playback/EmitLoop.h"
#include "engine/playback/NextClipHandoff.h"
#include "engine/playback/PlaybackDiagnostics.h"
#include "engine/playback/PlayerFrameWriter.h"
#include "engine/playback/SinkSlot.h"
#include "engine/playback/TransportState.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// A source within five percent of the output rate is not decimated: 30 on 29.97 gives a ratio of
// about 1.001 and stays at one frame per write.
constexpr double kDecimateAbove = 1.05;
// A device queue this full after a slot wait gets one more wait, then a rest.
constexpr int32_t kQueueTestMinCapacity = 12;
constexpr int32_t kQueueTestLevel = 11;
constexpr int kQueueTestRestFrames = 30;
// Upsampled repeats wait for a slot only once the device holds this many frames.
constexpr int32_t kRepeatWaitLevel = 4;

// The order of the tests is the precedence, since several can hold at once: a landing during
// prefill reads BOUND, not PREFILL.
const char* pacingLabel(bool boundKind, bool externalSkip, int prefillCredit, bool emergency, bool upsample) {
    if (boundKind) return "BOUND";
    if (externalSkip) return "EXTSKIP";
    if (prefillCredit > 0) return "PREFILL";
    if (emergency) return "EMRG";
    if (upsample) return "UPSAMP";
    return "VSYNC";
}

}  // namespace

// Handles one popped frame from start to finish: it merges skipped frames into it, publishes what
// the output now shows, then paces and writes. When pace has written the frame itself, as it does
// for repeats, the write here is left out.
void EmitLoop::framePath(DecodedFrame& item) {
    int framesPerWrite = std::max(parts_.transport.rate(), 1);
    if (fixedOutput_ && sourceRate_ > 0 && outputRate_ > 0 && sourceRate_ > kDecimateAbove * outputRate_) {
        // The fraction left over is carried to the next write. A source of 30 on an output of 24
        // adds 1.25 each time: the sums 1.25, 1.5, 1.75 and 2.0 consume 1, 1, 1 and 2 frames, five
        // frames in four writes.
        decimationAccumulator_ += sourceRate_ / outputRate_ * framesPerWrite;
        framesPerWrite = std::max(int(std::floor(decimationAccumulator_)), 1);
        decimationAccumulator_ -= framesPerWrite;
    }
    const uint8_t* audio = nullptr;
    size_t audioBytes = 0;
    // From here audio points into item or gatheredAudio_, so neither may be changed before the
    // write.
    consumeSkippedFrames(item, framesPerWrite, audio, audioBytes);

    // What the lag and the device still hold dates from before the seek. Both are emptied before
    // the landing is appended below; done later, this would throw the landing away too.
    if (item.kind == DecodedFrame::Kind::AfterSeek) {
        parts_.lag.unprime();
        parts_.lag.clear();
        parts_.preview.show(item.picture);
        parts_.transport.setFrame(std::max<int64_t>(item.frameNumber, 0));
        parts_.sink.flushPacingDevice(false);
        forgetWritten();
    }

    // Measured before this frame is written, so it counts what is queued ahead of it. A device
    // holding 5 frames gives 5, an empty one 1, and an upsampled run a fixed 4.
    lagDepth_ = measureLagDepth();
    appendToDisplayLag(item.frameNumber, item.picture);
    publish(true);

    // Must come before pace, which writes the repeats of an upsampled frame itself.
    parts_.sink.setNextFrameTimecodes(item);

    Pacing decision = Pacing::VSync;
    const bool written = pace(item, audio, audioBytes, decision);
    if (frameTraceEnabled()) writeFrameTraceLine(decision, framesPerWrite, item);
    if (!written) {
        // OUT may have moved during the wait for the slot; checked and written under one lock.
        std::lock_guard range(parts_.transport.playedRangeMutex());
        followTrimOutLocked();
        if (!withdrawnPastTrimOut(item.frameNumber)) {
            parts_.writer.emitFrameWithAudio(item.picture, audio, audioBytes,
                                             item.kind == DecodedFrame::Kind::AfterSeek,
                                             item.monitorAudio.empty() ? nullptr : item.monitorAudio.data(),
                                             item.monitorAudio.size(), item.monitorLanes);
            noteWritten(item.frameNumber, item.picture, audio, audioBytes);
        }
    }

    // The run loop keeps item from frame to frame, so the picture is released here instead of
    // being held until the next pop.
    item.picture.reset();
    parts_.transport.keepWithin(parts_.clipInfo.totalFrames());
    parts_.bufferMonitor.onFrameProcessed(decision == Pacing::Prefill);
    // Every frame uses up credit, however it was paced: a landing that arrives with a credit of 10
    // leaves 9. The trace line above needs the value from before this step.
    if (prefillCredit_ > 0) --prefillCredit_;
    lastEmitSeconds_ = engineClockSeconds();
}

// Leaves the newest consumed frame in item, which itself counts as the first. It does not wait for
// more: when the queue runs short, the write takes fewer frames than asked.
void EmitLoop::consumeSkippedFrames(DecodedFrame& item, int framesPerWrite, const uint8_t*& audio, size_t& audioBytes) {
    // At normal speed every consumed frame's audio is written; fast-forward writes the
    // newest frame's alone.
    const bool gather = parts_.transport.rate() < 2 && framesPerWrite > 1;
    // Copied before the loop, because each pop replaces item and its audio.
    if (gather) gatheredAudio_.assign(item.audio.begin(), item.audio.end());
    for (int consumed = 1; consumed < framesPerWrite; ++consumed) {
        DecodedFrame::Kind front;
        int64_t frontFrame = 0;
        // Looks before popping, so that end markers, loop restarts and landings stay queued for
        // the run loop to handle.
        if (!parts_.queue.peekFront(front, frontFrame) || front != DecodedFrame::Kind::Frame) break;
        // The write stays inside the played range.
        if (parts_.transport.pastTrimOut(frontFrame)) break;
        if (!parts_.queue.tryPop(item)) break;
        if (gather) gatheredAudio_.insert(gatheredAudio_.end(), item.audio.begin(), item.audio.end());
    }
    if (gather) {
        audio = gatheredAudio_.empty() ? nullptr : gatheredAudio_.data();
        audioBytes = gatheredAudio_.size();
    } else {
        audio = item.audio.empty() ? nullptr : item.audio.data();
        audioBytes = item.audio.size();
    }
}

// Decides how long this frame waits, and returns true only when it has also written it. The cases
// are tested in order: landing or restart, then the writes that skip the wait, then upsampling,
// then the ordinary slot wait.
bool EmitLoop::pace(const DecodedFrame& item, const uint8_t* audio, size_t audioBytes, Pacing& decision) {
    bool externalSkip = false;
    if (parts_.nextClip.takeSwitch() && device_ != nullptr) {
        const int32_t levelAtSwitch = parts_.nextClip.takeDeviceLevelAtSwitch();
        // After a clip switch the wait is skipped only if the device has drained since: 4 frames
        // now against 6 at the switch skips it, 6 against 6 does not. A negative recorded level
        // always skips it.
        externalSkip = levelAtSwitch < 0 || device_->deviceBufferLevel() < levelAtSwitch;
    }
    const bool deviceReady = device_ != nullptr && device_->isReady();
    const int32_t capacity = deviceReady ? device_->deviceBufferCapacity() : 0;
    // True below a quarter of the capacity: with room for 12 frames, levels 0 to 2 count as an
    // emergency and 3 does not.
    const bool emergency = deviceReady && !upsample_ && capacity > 0 && 4 * device_->deviceBufferLevel() < capacity;
    const bool boundKind = item.kind == DecodedFrame::Kind::LoopRestart || item.kind == DecodedFrame::Kind::AfterSeek;

    // Without a device, a landing or restart falls through to the cases below and can wait for a
    // slot like other frames.
    if (boundKind && device_ != nullptr) {
        decision = Pacing::Bound;
        lastEmitSeconds_ = engineClockSeconds();
        // The count restarts at the landing, after what the run dropped before it is kept.
        parts_.bufferMonitor.countDrops(parts_.sink.takePacingDropsAndResetBaseline());
        return false;
    }
    if (prefillCredit_ > 0 || externalSkip || emergency) {
        decision = externalSkip ? Pacing::ExternalSkip : prefillCredit_ > 0 ? Pacing::Prefill : Pacing::Emergency;
        lastEmitSeconds_ = engineClockSeconds();
        return false;
    }
    if (upsample_ && sourceRate_ > 0) {
        decision = Pacing::Upsample;
        // Repeats are written straight to the device, so without one the frame goes out once,
        // through framePath.
        if (device_ == nullptr) {
            waitForFrameSlot();
            return false;
        }
        writeRepeats(item, audio, audioBytes);
        return true;
    }
    decision = Pacing::VSync;
    if (device_ == nullptr) {
        waitForFrameSlot();
        return false;
    }
    device_->waitForNextFrameTime();
    // After a double wait the next 30 frames wait once each without looking at the level, and the
    // test resumes with the one after.
    if (deviceQueueRest_ >= 1) {
        --deviceQueueRest_;
    } else if (device_->isReady() && device_->deviceBufferCapacity() >= kQueueTestMinCapacity &&
               device_->deviceBufferLevel() >= kQueueTestLevel) {
        // The device is nearly full: give it one more slot to drain, then leave it be.
        device_->waitForNextFrameTime();
        deviceQueueRest_ = kQueueTestRestFrames;
    } else {
        deviceQueueRest_ = 0;
    }
    return false;
}

void EmitLoop::writeRepeats(const DecodedFrame& item, const uint8_t* audio, size_t audioBytes) {
    // The fraction carries over as in decimation: 24 on 60 adds 2.5 each time, so the frames are
    // written 2, 3, 2, 3 times.
    repeatAccumulator_ += (outputRate_ > 0 ? outputRate_ : sourceRate_) / sourceRate_;
    const int repeats = std::max(int(std::floor(repeatAccumulator_)), 1);
    repeatAccumulator_ -= repeats;

    // Converted once and shared by all repeats of the frame.
    const RetainedPixelBuffer converted = parts_.sink.convertForOutput(item.picture, parts_.media.keyFillActive());
    // Each repeat carries its share of the frame's audio; the first ones one sample
    // frame more when it does not divide evenly.
    const size_t sampleFrames = audioBytes / kSinkAudioBytesPerSampleFrame;
    // With 2000 sample frames and 3 repeats, the share is 666 and the remainder 2, so the slices
    // are 667, 667 and 666.
    const size_t share = sampleFrames / size_t(repeats);
    const size_t remainder = sampleFrames % size_t(repeats);
    size_t offset = 0;
    for (int i = 0; i < repeats; ++i) {
        // framePath has already appended and published the first one. The later ones pass false,
        // so the hold after a seek counts source frames and not repeats.
        if (i > 0) {
            appendToDisplayLag(item.frameNumber, item.picture);
            publish(false);
        }
        // Waits before taking the lock, so OUT can still be moved meanwhile. The check after it
        // then drops the remaining repeats and their audio.
        if (device_->deviceBufferLevel() >= kRepeatWaitLevel) device_->waitForNextFrameTime();
        std::lock_guard range(parts_.transport.playedRangeMutex());
        followTrimOutLocked();
        if (withdrawnPastTrimOut(item.frameNumber)) return;
        const size_t sliceBytes = (share + (size_t(i) < remainder ? 1 : 0)) * kSinkAudioBytesPerSampleFrame;
        // Review mode plays fast-forward silent.
        const bool silent = parts_.transport.silencesAudio(false);
        if (!silent && converted) pushMonitorSlice(item, offset, sliceBytes);
        parts_.bufferMonitor.countDrops(
            parts_.sink.writeRepeat(converted, sliceBytes > 0 ? audio + offset : nullptr, sliceBytes, silent));
        noteWritten(item.frameNumber, item.picture, sliceBytes > 0 ? audio + offset : nullptr, sliceBytes);
        // Advances for silent repeats too, so that sound returning midway stays in step with the
        // picture.
        offset += sliceBytes;
    }
}

void EmitLoop::pushMonitorSlice(const DecodedFrame& item, size_t audioOffset, size_t audioBytes) {
    // The same sample frames of the monitor block, when the block holds them all.
    const size_t laneBytes = size_t(std::max(item.monitorLanes, 0)) * sizeof(int32_t);
    // Converts through sample frames, because the two blocks differ in bytes per sample frame.
    // With 2 lanes of 4 bytes, a slice starting at sample frame 667 begins at byte 5336.
    const size_t offset = audioOffset / kSinkAudioBytesPerSampleFrame * laneBytes;
    const size_t bytes = audioBytes / kSinkAudioBytesPerSampleFrame * laneBytes;
    // Zero bytes covers both an empty slice and a block without lanes. A slice reaching past the
    // block is dropped whole, not shortened.
    if (bytes == 0 || offset + bytes > item.monitorAudio.size()) return;
    parts_.monitorAudio.push(reinterpret_cast<const int32_t*>(item.monitorAudio.data() + offset), bytes,
                             item.monitorLanes);
}

void EmitLoop::writeFrameTraceLine(Pacing decision, int framesConsumed, const DecodedFrame& item) {
    const bool boundKind = item.kind == DecodedFrame::Kind::LoopRestart || item.kind == DecodedFrame::Kind::AfterSeek;
    // The first test uses the frame's kind and not the decision, so a landing reads BOUND even
    // when there was no device and it waited for a slot.
    const char* label = pacingLabel(boundKind, decision == Pacing::ExternalSkip, prefillCredit_,
                                    decision == Pacing::Emergency, decision == Pacing::Upsample);
    // On a fixed output, 25 on 50 reads FX-UP, 50 on 25 FX-DN, and 30 on 29.97 FX-MATCH.
    const char* mode = !fixedOutput_                                ? "FOLLOW"
                       : upsample_                                  ? "FX-UP"
                       : sourceRate_ > kDecimateAbove * outputRate_ ? "FX-DN"
                                                                    : "FX-MATCH";
    // For slot-paced and upsampled frames, lastEmitSeconds_ still holds the previous frame's time,
    // so cadMs is the real interval. The paths that skip the wait have just set it in pace, so
    // there cadMs is close to zero.
    const double now = engineClockSeconds();
    log::diagnostic(
        log::switchedOn, "PHASE4",
        log::format("t=%.3f pace=%-7s ffRate=%d ring=%d/%d cadMs=%.1f mode=%s src=%.3f sink=%.3f frame=%lld", now,
                    label, framesConsumed, device_ != nullptr ? device_->deviceBufferLevel() : -1,
                    device_ != nullptr ? device_->deviceBufferCapacity() : -1,
                    lastEmitSeconds_ > 0 ? (now - lastEmitSeconds_) * 1000.0 : 0.0, mode, sourceRate_, outputRate_,
                    static_cast<long long>(parts_.transport.frame())));
}

}  // namespace orvelo::engine
