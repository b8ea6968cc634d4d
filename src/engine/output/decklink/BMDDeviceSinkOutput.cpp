// The DeckLink sink's scheduled output: pacing the emit thread on the frame pool, copying
// each picture into a device frame with its timecodes, scheduling picture and audio on
// the timeline (priming and starting it with the first frame, moving it on when the
// writer fell behind the hardware), the device's completions and what they measure, a
// device that stops taking frames, the wire's content for the log, flushing the timeline
// and restarting the audio.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/EngineClock.h"
#include "engine/base/FourCC.h"
#include "engine/base/PixelBuffer.h"
#include "engine/output/IdleFrameRenderer.h"
#include "engine/output/decklink/BMDDeviceSink.h"
#include "engine/output/decklink/BMDDeviceSinkImpl.h"
#include "engine/picture/V210ContentDetector.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr int64_t kWriteWaitNs = 500'000'000;
// A device that stops completing frames never holds the emit thread for good: the wait
// gives up, the write that follows fails and the stall watch reports the device.
constexpr auto kSlotWaitLimit = std::chrono::nanoseconds(kWriteWaitNs);
constexpr const char* kDeckLinkStalledText =
    "The DeckLink device stopped taking frames \u2014 check the device and Desktop Video, then choose the "
    "output again in Settings \u2192 Output";
constexpr auto kFlushWait = std::chrono::milliseconds(250);
constexpr int kPrimeCopies = 2;
constexpr int64_t kAudioRate = 48000;

void fillBlack(uint8_t* bytes, size_t count, bool keying) {
    if (keying)
        std::memset(bytes, 0, count);
    else
        fillV210Black(bytes, count);
}

}  // namespace

// --- The pool's free frames -------------------------------------------------------

void FreeFrameQueue::pushBack(IDeckLinkMutableVideoFrame* frame) {
    if (count_ == kCapacity) return;
    frames_[size_t((head_ + count_) % kCapacity)] = frame;
    ++count_;
}

IDeckLinkMutableVideoFrame* FreeFrameQueue::popFront() {
    if (count_ == 0) return nullptr;
    IDeckLinkMutableVideoFrame* frame = frames_[size_t(head_)];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return frame;
}

// --- The emit thread's pacing -------------------------------------------------------

void BMDDeviceSink::waitForNextFrameTime() {
    BMDDeviceSinkImpl& s = *impl_;
    if (!s.configured) {
        pacer_.pace(fallbackFps_.load());
        return;
    }
    std::unique_lock lock(s.poolMutex);
    const uint64_t generation = s.abortGeneration;
    s.poolCondition.wait_for(lock, kSlotWaitLimit, [&] {
        if (!s.configured || s.abortGeneration != generation) return true;
        const bool full = s.playbackRunning && s.framesInFlight >= BMDDeviceSinkImpl::kMaxFramesInFlight;
        return !s.freeFrames.empty() && !full;
    });
}

void BMDDeviceSink::abortWaits() {
    {
        std::lock_guard lock(impl_->poolMutex);
        ++impl_->abortGeneration;
    }
    impl_->poolCondition.notify_all();
}

// --- Writing ----------------------------------------------------------------------

bool BMDDeviceSink::writeFrame(const PixelBuffer* picture, const uint8_t* audio, size_t audioBytes) {
    BMDDeviceSinkImpl& s = *impl_;
    if (!s.configured || !s.output) return false;
    IDeckLinkMutableVideoFrame* frame = s.takeFreeFrame(engineClockNs() + kWriteWaitNs);
    if (frame == nullptr) return false;

    const int64_t rowBytes = frame->GetRowBytes();
    const int32_t rows = int32_t(frame->GetHeight());
    void* bytes = nullptr;
    if (frame->GetBytes(&bytes) == S_OK && bytes != nullptr) {
        auto* target = static_cast<uint8_t*>(bytes);
        const uint32_t expected = s.keyingActive ? kPixelFormatBGRA : kPixelFormatV210;
        if (picture != nullptr && picture->pixelFormat() == expected && picture->data() != nullptr) {
            // Rows the picture lacks stay as they were: never read past a smaller picture.
            const int32_t copied = std::min(rows, picture->height());
            const size_t rowCopy = std::min<size_t>(size_t(rowBytes), picture->bytesPerRow());
            for (int32_t row = 0; row < copied; ++row)
                std::memcpy(target + size_t(row) * size_t(rowBytes), picture->row(row), rowCopy);
        } else {
            fillBlack(target, size_t(rowBytes) * size_t(rows), s.keyingActive);
            log::line("BMD-SINK", log::format("unexpected pixel format 0x%x (expected 0x%x) \u2014 outputting black",
                                              picture != nullptr ? picture->pixelFormat() : 0u, expected));
        }
        if (!s.keyingActive) s.classifyWire(target, rowBytes, rows, "writeFrame");
    }
    s.embedTimecodes(frame);
    std::lock_guard timeline(s.timelineMutex);
    if (!s.scheduleOrPrime(frame)) return false;

    if (audio != nullptr && audioBytes >= kSinkAudioBytesPerSampleFrame)
        s.scheduleAudio(audio, uint32_t(audioBytes / kSinkAudioBytesPerSampleFrame));
    ++s.framesWritten;
    int32_t suppress = s.dropReportSuppress.load();
    while (suppress > 0 && !s.dropReportSuppress.compare_exchange_weak(suppress, suppress - 1)) {
    }
    return true;
}

IDeckLinkMutableVideoFrame* BMDDeviceSinkImpl::takeFreeFrame(int64_t deadlineNs) {
    std::unique_lock lock(poolMutex);
    if (deadlineNs > 0) {
        const auto limit = std::chrono::nanoseconds(std::max<int64_t>(deadlineNs - engineClockNs(), 0));
        poolCondition.wait_for(lock, limit, [&] { return !configured || !freeFrames.empty(); });
    }
    if (!configured || freeFrames.empty()) return nullptr;
    return freeFrames.popFront();
}

void BMDDeviceSinkImpl::returnFrames(IDeckLinkMutableVideoFrame* const* frames, int count) {
    {
        std::lock_guard lock(poolMutex);
        for (int i = 0; i < count; ++i) freeFrames.pushBack(frames[i]);
    }
    poolCondition.notify_all();
}

void BMDDeviceSinkImpl::embedTimecodes(IDeckLinkMutableVideoFrame* frame) {
    if (!sdiTimecodeEnabled) return;
    BMDTimecode vitc;
    BMDTimecode ltc;
    {
        std::lock_guard lock(timecodeMutex);
        vitc = vitcTimecode;
        ltc = ltcTimecode;
    }
    for (const auto& [format, timecode] : {std::pair{bmdTimecodeRP188VITC1, vitc}, std::pair{bmdTimecodeRP188LTC, ltc}})
        frame->SetTimecodeFromComponents(format, uint8_t(timecode.hours), uint8_t(timecode.minutes),
                                         uint8_t(timecode.seconds), uint8_t(timecode.frames),
                                         timecode.dropFrame ? bmdTimecodeIsDropFrame : bmdTimecodeFlagDefault);
}

bool BMDDeviceSinkImpl::scheduleOrPrime(IDeckLinkMutableVideoFrame* frame) {
    lastWriteSlots = 1;
    if (!playbackRunning) return primeAndStart(frame);
    resyncScheduleIfBehind();
    const HRESULT result = scheduleFrame(frame, nextScheduleTime);
    if (result != S_OK) {
        log::error("BMD-SINK", log::format("ScheduleVideoFrame failed hr=0x%x", unsigned(result)));
        {
            std::lock_guard lock(poolMutex);
            freeFrames.pushBack(frame);
        }
        poolCondition.notify_one();
        return false;
    }
    nextScheduleTime += frameDuration;
    return true;
}

bool BMDDeviceSinkImpl::primeAndStart(IDeckLinkMutableVideoFrame* frame) {
    IDeckLinkMutableVideoFrame* copies[kPrimeCopies] = {};
    int copyCount = 0;
    const int wantedCopies = primeWithoutCopies ? 0 : kPrimeCopies;
    primeWithoutCopies = false;
    {
        std::lock_guard lock(poolMutex);
        while (copyCount < wantedCopies && !freeFrames.empty()) copies[copyCount++] = freeFrames.popFront();
    }
    for (int i = 0; i < copyCount; ++i) copyFrameBytes(frame, copies[i]);

    nextScheduleTime = 0;
    // A new timeline: what the last one owed is gone with it.
    stallWatch.clear();
    const HRESULT first = scheduleFrame(frame, 0);
    if (first != S_OK) {
        log::error("BMD-SINK", log::format("prime: ScheduleVideoFrame failed hr=0x%x", unsigned(first)));
        returnFrames(&frame, 1);
        returnFrames(copies, copyCount);
        return false;
    }
    nextScheduleTime = frameDuration;
    int primed = 1;
    for (int i = 0; i < copyCount; ++i) {
        if (scheduleFrame(copies[i], nextScheduleTime) != S_OK) {
            returnFrames(&copies[i], 1);
            continue;
        }
        nextScheduleTime += frameDuration;
        ++primed;
    }
    // The first frame's audio plays with the last primed copy, so that the second
    // frame's audio lines up with the second frame.
    audioStreamTime = (nextScheduleTime - frameDuration) * kAudioRate / timeScale;
    const HRESULT started = output->StartScheduledPlayback(0, timeScale, 1.0);
    if (started != S_OK) {
        log::error("BMD-SINK", log::format("prime: StartScheduledPlayback failed hr=0x%x", unsigned(started)));
        return false;
    }
    playbackRunning = true;
    lastWriteSlots = primed;
    log::line("BMD-SINK", log::format("timeline primed (%d frames) and started", primed));
    return true;
}

HRESULT BMDDeviceSinkImpl::scheduleFrame(IDeckLinkMutableVideoFrame* frame, int64_t displayTime) {
    for (size_t i = 0; i < framePool.size(); ++i)
        if (framePool[i].get() == frame) frameEndsNs[i] = ticksToNs(displayTime + frameDuration);
    // Counted and owed before the device has it, so that its completion always comes after.
    ++framesInFlight;
    stallWatch.owe(ticksToNs(displayTime));
    const HRESULT result = output->ScheduleVideoFrame(frame, displayTime, frameDuration, timeScale);
    if (result != S_OK && framesInFlight.fetch_sub(1) <= 1) stallWatch.clear();
    return result;
}

int64_t BMDDeviceSinkImpl::ticksToNs(int64_t ticks) const {
    if (timeScale <= 0) return 0;
    return ticks / timeScale * kNsPerSecond + ticks % timeScale * kNsPerSecond / timeScale;
}

void BMDDeviceSinkImpl::copyFrameBytes(IDeckLinkVideoFrame* from, IDeckLinkVideoFrame* to) {
    void* source = nullptr;
    void* target = nullptr;
    if (from->GetBytes(&source) != S_OK || to->GetBytes(&target) != S_OK || source == nullptr || target == nullptr)
        return;
    std::memcpy(target, source, size_t(from->GetRowBytes()) * size_t(from->GetHeight()));
}

void BMDDeviceSinkImpl::resyncScheduleIfBehind() {
    BMDTimeValue hardware = 0;
    double speed = 0;
    if (output->GetScheduledStreamTime(timeScale, &hardware, &speed) != S_OK) return;
    // Behind once less than half a frame is left before the next slot starts. A frame
    // written right after the timeline re-primed with one frame has most of a slot ahead:
    // moving it on would leave the device a slot to fill with its last frame again.
    if (hardware + frameDuration / 2 < nextScheduleTime) return;
    const int64_t moved = (hardware / frameDuration + 2) * frameDuration;
    // Nothing is scheduled in the slots passed over: the device shows its last frame again
    // in each, and each counts as dropped.
    const int64_t skipped = (moved - nextScheduleTime) / frameDuration;
    slotsSkipped += uint64_t(skipped);
    log::line("BMD-SINK",
              log::format("resync: schedule fell behind hw clock (next=%lld hw=%lld) -> %lld, slots repeated: %lld",
                          static_cast<long long>(nextScheduleTime), static_cast<long long>(hardware),
                          static_cast<long long>(moved), static_cast<long long>(skipped)));
    nextScheduleTime = moved;
    output->FlushBufferedAudioSamples();
    audioStreamTime = moved * kAudioRate / timeScale;
}

void BMDDeviceSinkImpl::scheduleAudio(const void* samples, uint32_t sampleFrames) {
    uint32_t written = 0;
    output->ScheduleAudioSamples(const_cast<void*>(samples), sampleFrames, audioStreamTime, kAudioRate, &written);
    audioStreamTime += sampleFrames;
}

// --- Completions and measurement -------------------------------------------------

HRESULT BMDDeviceSinkImpl::QueryInterface(REFIID, LPVOID*) { return E_NOINTERFACE; }
ULONG BMDDeviceSinkImpl::AddRef() { return ULONG(++refCount); }
ULONG BMDDeviceSinkImpl::Release() { return ULONG(--refCount); }

HRESULT BMDDeviceSinkImpl::ScheduledFrameCompleted(IDeckLinkVideoFrame* completedFrame,
                                                   BMDOutputFrameCompletionResult result) {
    if (result == bmdOutputFrameDisplayedLate || result == bmdOutputFrameDropped) ++lateOrDropped;
    if (result != bmdOutputFrameFlushed) recordFramePaced();
    if (framesInFlight.fetch_sub(1) <= 0) framesInFlight = 0;
    int poolIndex = -1;
    {
        std::lock_guard lock(poolMutex);
        // Only a frame of the pool in force goes back: one of a pool already released is not ours.
        for (size_t i = 0; i < framePool.size(); ++i)
            if (framePool[i] && static_cast<IDeckLinkVideoFrame*>(framePool[i].get()) == completedFrame) {
                freeFrames.pushBack(framePool[i].get());
                poolIndex = int(i);
                break;
            }
    }
    poolCondition.notify_one();
    if (result != bmdOutputFrameFlushed && poolIndex >= 0) noteFrameTaken(poolIndex);
    return S_OK;
}

void BMDDeviceSinkImpl::noteFrameTaken(int poolIndex) {
    // The next frame is owed from the later of this frame's end and the device's present:
    // frames a resuming device hands back late ended long ago, and owing from their ends
    // would find the device stalled again the moment it came back.
    int64_t takenNs = frameEndsNs[size_t(poolIndex)];
    BMDTimeValue nowNs = 0;
    double speed = 0;
    if (output && output->GetScheduledStreamTime(kNsPerSecond, &nowNs, &speed) == S_OK)
        takenNs = std::max<int64_t>(takenNs, nowNs);
    const bool stillOwed = framesInFlight > 0;
    if (stallWatch.took(takenNs, stillOwed)) log::line("BMD-SINK", "the device takes frames again");
    // A frame the writer scheduled meanwhile is owed from here, should its own mark have come first.
    if (!stillOwed && framesInFlight > 0) stallWatch.owe(takenNs);
}

bool BMDDeviceSinkImpl::stalled() {
    if (!stallWatch.owes() || !playbackRunning || !output) return false;
    BMDTimeValue nowNs = 0;
    double speed = 0;
    if (output->GetScheduledStreamTime(kNsPerSecond, &nowNs, &speed) != S_OK) return false;
    if (stallWatch.claimReport(nowNs)) log::error("BMD-SINK", std::string("ERROR: ") + kDeckLinkStalledText);
    return stallWatch.stalledAt(nowNs);
}

const char* BMDDeviceSinkImpl::stalledText() { return kDeckLinkStalledText; }

void BMDDeviceSinkImpl::recordFramePaced() {
    const double now = engineClockSeconds();
    if (measurementResetPending.exchange(false)) {
        meanInterval = 0;
        intervalJitter = 0;
        lastCompletionTime = 0;
    }
    int32_t warmup = fpsWarmupFrames.load();
    if (warmup > 0 && fpsWarmupFrames.compare_exchange_strong(warmup, warmup - 1)) {
        lastCompletionTime = now;
        return;
    }
    if (lastCompletionTime > 0) {
        const double interval = now - lastCompletionTime;
        meanInterval = meanInterval == 0 ? interval : 0.9 * meanInterval + 0.1 * interval;
        intervalJitter = 0.9 * intervalJitter + 0.1 * std::fabs(interval - meanInterval);
        if (meanInterval > 0) {
            observedFPS = 1.0 / meanInterval;
            observedSmoothness = std::max(0.0, 1.0 - 5.0 * intervalJitter / meanInterval);
        }
    }
    lastCompletionTime = now;
}

void BMDDeviceSinkImpl::classifyWire(const uint8_t* pixels, int64_t rowBytes, int32_t rows, const char* via) {
    const PictureContent content = classifyV210Rows(pixels, size_t(std::max<int64_t>(rowBytes, 0)), rows);
    if (content == PictureContent::Unknown) return;
    const auto previous = PictureContent(wireState.exchange(int32_t(content)));
    if (previous == content) return;
    log::line("WIRE",
              log::format("%s -> %s (frame %llu, via %s)", pictureContentName(previous), pictureContentName(content),
                          static_cast<unsigned long long>(framesWritten.load()), via));
}

// --- Flushing and audio restart ----------------------------------------------------

void BMDDeviceSink::flushPendingFrames() { flushTimeline(false); }
int32_t BMDDeviceSink::flushPendingFramesToRewrite() { return flushTimeline(true); }
// Stopping the timeline flushes the frame on screen with those waiting behind it.
bool BMDDeviceSink::flushTakesFrameOnOutput() const { return true; }
int32_t BMDDeviceSink::slotsOfLastWrite() const { return impl_->lastWriteSlots.load(); }

int32_t BMDDeviceSink::flushTimeline(bool rewriteFollows) {
    BMDDeviceSinkImpl& s = *impl_;
    std::lock_guard timeline(s.timelineMutex);
    s.primeWithoutCopies = rewriteFollows;
    if (!s.playbackRunning || !s.output) return 0;
    const int32_t inFlight = std::max(s.framesInFlight.load(), 0);
    BMDTimeValue actualStop = 0;
    s.output->StopScheduledPlayback(0, &actualStop, s.timeScale);
    s.output->FlushBufferedAudioSamples();
    {
        std::unique_lock lock(s.poolMutex);
        s.poolCondition.wait_for(lock, kFlushWait,
                                 [&] { return s.freeFrames.size() >= BMDDeviceSinkImpl::kPoolFrames; });
        s.playbackRunning = false;
        s.nextScheduleTime = 0;
        s.audioStreamTime = 0;
        s.framesInFlight = 0;
    }
    s.poolCondition.notify_all();
    log::line("BMD-SINK", "flush: queue dropped, holding last frame (timeline re-primes on next write)");
    return inFlight;
}

void BMDDeviceSink::resetAudioOutput() {
    BMDDeviceSinkImpl& s = *impl_;
    if (!s.output) return;
    std::lock_guard timeline(s.timelineMutex);
    s.output->FlushBufferedAudioSamples();
    s.audioStreamTime = s.playbackRunning && s.timeScale > 0 ? s.nextScheduleTime * kAudioRate / s.timeScale : 0;
}

}  // namespace orvelo::engine
