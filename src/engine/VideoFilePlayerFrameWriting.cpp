// Writing pictures to the current sink: played frames with their audio, single pictures
// outside the paced loop, the conversion a device needs, and the forwarders that steer
// a device's dropped-frame reporting.

#include <algorithm>

#include "engine/EngineClock.h"
#include "engine/PlaybackDiagnostics.h"
#include "engine/VideoFilePlayer.h"
#include "engine/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// Timed writes per FIXED-PERF report: the 120th logs the averages and restarts the sums, so a
// steady 25 fps gives a line about every 4.8 s.
constexpr int32_t kWriteTimingWindow = 120;

}  // namespace

// The buffer grows to the largest size asked for and never shrinks, and resize() zeroes what it
// adds. It stays silent because callers get a const pointer. A later, larger request on the same
// scratch may move it, so the pointer is for the write at hand.
const uint8_t* VideoFilePlayer::Impl::silenceLocked(std::vector<uint8_t>& scratch, size_t bytes) {
    if (scratch.size() < bytes) scratch.resize(bytes, 0);
    return scratch.data();
}

// Decides whether the current sink may have this picture and touches no pixels: the result is the
// same picture or an empty one. Both emit methods take empty as "write nothing".
RetainedPixelBuffer VideoFilePlayer::Impl::convertForOutputIfNeeded(const RetainedPixelBuffer& picture) {
    if (!picture) return {};
    // The preview takes pictures as decoded.
    if (sink && sink->kind() == kSinkKindPreview) return picture;
    // BGRA passes to a device only while key and fill is active; at other times it fails the next
    // test and the frame is dropped.
    if (keyFillActive && picture->pixelFormat() == kPixelFormatBGRA) return picture;
    if (picture->pixelFormat() != kPixelFormatV210) {
        log::line("PLAYBACK", "to-v210 conversion failed \u2014 dropping frame");
        return {};
    }
    return picture;
}

// The sink mutex is held from the null check through writeFrame, so installSink() and cleanup()
// cannot take the sink away in mid-write.
void VideoFilePlayer::Impl::emitFrameWithAudio(const RetainedPixelBuffer& picture, const uint8_t* audio,
                                               size_t audioBytes, bool afterSeek, const uint8_t*, size_t, int) {
    if (!picture) return;
    std::lock_guard lock(sinkMutex);
    if (!sink) return;
    // Decided once per frame: an untimed frame reads no clock, keeps zeros in both time stamps and
    // returns before the sums.
    const bool timed = phase4DiagnosticsEnabled() && runFixedOutput && sink->kind() != kSinkKindPreview;
    const int64_t beforeConversion = timed ? engineClockNs() : 0;

    const RetainedPixelBuffer converted = convertForOutputIfNeeded(picture);
    if (!converted) return;
    const int64_t afterConversion = timed ? engineClockNs() : 0;

    // Review mode: fast-forward is always silent, and so is a seek's landing frame.
    const bool silent = reviewMode && (playbackRate != 1 || afterSeek);
    const uint8_t* deviceAudio = audio;
    // Silence replaces the samples but keeps their byte count, so the sink still gets the same
    // amount of audio with the picture. Outside review mode the playback rate mutes nothing here.
    if (audioBytes != 0 && (silent || !deviceAudioEnabled)) deviceAudio = silenceLocked(silentPlayedAudio, audioBytes);
    sink->writeFrame(converted.get(), deviceAudio, audioBytes);

    if (!timed) return;
    // Clock differences are nanoseconds and the sums are seconds. A sum of 0.24 s over 120 frames
    // is logged as 2.00 ms.
    writeTimingConvertSeconds += double(afterConversion - beforeConversion) / 1e9;
    writeTimingWriteSeconds += double(engineClockNs() - afterConversion) / 1e9;
    if (++writeTimingCount < kWriteTimingWindow) return;
    // Read once, because another thread may change it between the zero test and the printing. A
    // rate of 50 gives a budget of 20 ms; 0 prints 0.00 and avoids the division.
    const double budgetRate = frameBudgetRate;
    log::line("FIXED-PERF",
              log::format("src %zux%zu -> %dx%d | over %d frames: convert avg %.2f ms, writeFrame(memcpy+DMA) avg %.2f ms, per-frame budget %.2f ms (%.2f fps)",
                         size_t(picture->width()), size_t(picture->height()), converted->width(), converted->height(),
                         writeTimingCount, writeTimingConvertSeconds * 1000.0 / writeTimingCount,
                         writeTimingWriteSeconds * 1000.0 / writeTimingCount, budgetRate > 0 ? 1000.0 / budgetRate : 0.0,
                         budgetRate));
    writeTimingConvertSeconds = 0;
    writeTimingWriteSeconds = 0;
    writeTimingCount = 0;
}

// False means only that the picture belongs to an outdated synth generation. An empty picture, an
// absent sink or a rejected format writes nothing and still returns true. Passing 0 as the
// generation turns the check off.
bool VideoFilePlayer::Impl::emitFrame(const RetainedPixelBuffer& picture, bool flushFirst, int64_t forSynthGeneration) {
    if (!picture) return true;
    const auto stale = [&] { return forSynthGeneration != 0 && forSynthGeneration != synthGeneration; };
    if (stale()) return false;
    std::lock_guard lock(sinkMutex);
    // Asked again because the generation can move on while this thread waits for the mutex; the
    // first check merely saves that wait.
    if (stale()) return false;
    if (!sink) return true;
    const RetainedPixelBuffer converted = convertForOutputIfNeeded(picture);
    if (!converted) return true;
    IDeviceSink* device = deviceSinkLocked();
    if (device != nullptr && clipAudioAttached()) {
        if (flushFirst) device->flushPendingFrames();
        // Devices that embed audio keep their cadence through single pictures too.
        const uint32_t sampleFrames = device->samplesPerVideoFrame(uint64_t(std::max<int64_t>(currentFrame, 0)));
        // A negative current frame was asked about as frame 0, since the unsigned cast would turn
        // it into a huge number. An answer of 0 samples falls through to the write without audio.
        if (sampleFrames >= 1) {
            const size_t bytes = size_t(sampleFrames) * kSinkAudioBytesPerSampleFrame;
            sink->writeFrame(converted.get(), silenceLocked(silentSingleAudio, bytes), bytes);
            return true;
        }
    }
    sink->writeFrame(converted.get(), nullptr, 0);
    return true;
}

// Both tests count: a clip can have a track that no reader configuration could play (-1), and
// released media resets the configuration to 0 but the track to null.
bool VideoFilePlayer::Impl::clipAudioAttached() const { return audioTrack != nullptr && audioReaderConfig >= 0; }

// This and the three forwarders below do nothing for the preview or without a sink. They lock the
// non-recursive sink mutex themselves, so a caller must not already hold it.
void VideoFilePlayer::Impl::resetSinkDropBaseline() {
    std::lock_guard lock(sinkMutex);
    if (IDeviceSink* device = deviceSinkLocked()) device->resetDropBaseline();
}

void VideoFilePlayer::Impl::suppressSinkDropReporting(int frames) {
    std::lock_guard lock(sinkMutex);
    if (IDeviceSink* device = deviceSinkLocked()) device->suppressDropReportingForFrames(frames);
}

void VideoFilePlayer::Impl::armSinkStartupDropGrace(int frames, int tolerance) {
    std::lock_guard lock(sinkMutex);
    if (IDeviceSink* device = deviceSinkLocked()) device->armStartupDropGrace(frames, tolerance);
}

void VideoFilePlayer::Impl::armSinkFpsWarmup(int frames) {
    std::lock_guard lock(sinkMutex);
    if (IDeviceSink* device = deviceSinkLocked()) device->armFpsWarmupFrames(frames);
}

}  // namespace orvelo::engine
