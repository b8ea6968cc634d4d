/*
 * Owns the one sink that frames go to and passes the engine's calls on to it, holding mutex_ so
 * that the sink cannot be swapped in the middle of a write. Played and single pictures go through
 * convertLocked, which brings them into a form the sink takes, and then to writeFrame; repeats
 * arrive already converted. Calls meant for a device do nothing when the sink in place is not one.
 * The pacing methods work on the device that choosePacingForRun noted, until clearPacing drops it.
 * Methods ending in Locked expect the caller to hold mutex_.
 */
#include "engine/SinkSlot.h"

#include <algorithm>
#include <utility>

#include "engine/DecodedFrame.h"
#include "engine/EngineClock.h"
#include "engine/FourCC.h"
#include "engine/PlaybackDiagnostics.h"
#include "engine/SyntheticClip.h"
#include "engine/V210Converter.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr int32_t kWriteTimingWindow = 120;
constexpr double kSynthBudgetRate = 30.0;
constexpr double kDefaultClipRate = 25.0;

}  // namespace

SinkSlot::SinkSlot(std::unique_ptr<IVideoOutputSink> initial, V210Converter& toV210)
    : sink_(std::move(initial)), toV210_(toV210) {}

SinkSlot::~SinkSlot() = default;

// --- The sink in place -----------------------------------------------------------

void SinkSlot::initialize() {
    std::lock_guard lock(mutex_);
    if (sink_) sink_->initialize();
}

// Puts the new sink in place as given; initialize is not called on it here.
void SinkSlot::install(std::unique_ptr<IVideoOutputSink> next) {
    {
        std::lock_guard lock(mutex_);
        std::swap(sink_, next);
    }
    // After the swap `next` holds the old sink. It is shut down outside the lock, so a slow
    // shutdown does not hold up calls to the new one.
    if (next) next->shutdown();
}

void SinkSlot::release() {
    // Declared before the lock and so destroyed after it: the sink is shut down under the mutex,
    // but its destructor runs once the mutex is free.
    std::unique_ptr<IVideoOutputSink> released;
    std::lock_guard lock(mutex_);
    if (sink_) sink_->shutdown();
    released = std::move(sink_);
}

// Empty when no sink is in place.
std::optional<int> SinkSlot::kind() const {
    std::lock_guard lock(mutex_);
    return sink_ ? std::optional<int>(sink_->kind()) : std::nullopt;
}

bool SinkSlot::isReady() const {
    std::lock_guard lock(mutex_);
    return sink_ && sink_->isReady();
}

// Null both without a sink and with one that is not a device, such as the preview. The pointer is
// owned by sink_ and is good only while that sink stays in place.
IDeviceSink* SinkSlot::deviceLocked() const { return sink_ ? sink_->asDevice() : nullptr; }

// --- Settings --------------------------------------------------------------------

VideoFormatSpec SinkSlot::outputFormat() const {
    std::lock_guard lock(mutex_);
    return outputFormat_;
}

void SinkSlot::setOutputFormat(const VideoFormatSpec& format) {
    std::lock_guard lock(mutex_);
    outputFormat_ = format;
}

// The two values are kept as well as passed on, because configureForClip applies them again for
// each clip that is not synthetic.
void SinkSlot::setKeyFill(bool enabled, bool external) {
    keyEnabled_ = enabled;
    keyExternal_ = external;
    std::lock_guard lock(mutex_);
    if (IDeviceSink* device = deviceLocked()) device->setKeying(enabled, external);
}

bool SinkSlot::canKeyClip() const {
    std::lock_guard lock(mutex_);
    IDeviceSink* device = deviceLocked();
    // The device must offer keying at all and also support the kind last chosen, external or
    // internal.
    return device != nullptr && device->offersKeying() && device->supportsKeying(keyExternal_);
}

SinkSlot::IdlePicture SinkSlot::idlePicture() const {
    std::lock_guard lock(mutex_);
    return idle_;
}

// --- Texts -----------------------------------------------------------------------

std::string SinkSlot::lastError() const {
    // The texts have a mutex of their own, so reading one does not wait for a frame write that
    // holds mutex_.
    std::lock_guard lock(textMutex_);
    return lastError_;
}

std::string SinkSlot::attachedDeviceName() const {
    std::lock_guard lock(textMutex_);
    return attachedDeviceName_;
}

void SinkSlot::setAttachedDeviceName(const std::string& name) {
    std::lock_guard lock(textMutex_);
    attachedDeviceName_ = name;
}

// --- Configuration ---------------------------------------------------------------

bool SinkSlot::configureForClip(const VideoFileInfo& clip, bool synthetic, bool decodesForKeying) {
    std::lock_guard lock(mutex_);
    if (!sink_) return false;
    IDeviceSink* device = deviceLocked();

    // A synthetic clip is shown in the chosen output format as it stands; only its frame budget
    // falls back to 30 fps when that format has no rate.
    VideoFormatSpec format = outputFormat_;
    if (synthetic) {
        frameBudgetRate_ = format.fps > 0 ? format.fps : kSynthBudgetRate;
    } else {
        // Keying is set before configure, so the device already knows it when it is given the
        // format.
        if (device) device->setKeying(keyEnabled_, keyExternal_);
        // The chosen format is kept only for fixed output on a device without decoding for keying.
        // Otherwise the sink follows the clip: a 1280×720 clip that gives no frame rate is
        // configured as 1280×720 at 25 fps.
        if (!(fixedOutputFormat_ && device && !decodesForKeying))
            format = {clip.width, clip.height, clip.frameRate > 0 ? clip.frameRate : kDefaultClipRate,
                      decodesForKeying};
        // The budget follows the clip even when the output is fixed: a 25 fps clip on a 50 fps
        // output gets 40 ms per frame, while configuredRate_ becomes 50.
        frameBudgetRate_ = clip.frameRate > 0 ? clip.frameRate : kDefaultClipRate;
    }

    if (sink_->configure(format)) {
        if (device) {
            // textMutex_ is taken while mutex_ is held. Code that needs both must keep this order,
            // or two threads could block each other.
            std::lock_guard text(textMutex_);
            lastError_.clear();
        }
        configuredRate_ = format.fps;
        return true;
    }
    // The earlier rate must not outlive a refused format, so it goes back to zero.
    configuredRate_ = 0;
    if (!synthetic)
        log::line("SINK", log::format("configure rejected %dx%d @ %.3f fps", format.width, format.height, format.fps));
    // The error text comes from devices only; when another kind of sink refuses, the earlier text
    // stays.
    if (device) {
        std::lock_guard text(textMutex_);
        lastError_ = device->lastError();
    }
    return false;
}

// --- Steering the attached device ------------------------------------------------

void SinkSlot::clearHoldImage() {
    std::lock_guard lock(mutex_);
    if (IDeviceSink* device = deviceLocked()) device->clearHoldImage();
}

void SinkSlot::abortWaits() {
    std::lock_guard lock(mutex_);
    if (sink_) sink_->abortWaits();
}

void SinkSlot::flushPendingFrames() {
    std::lock_guard lock(mutex_);
    if (IDeviceSink* device = deviceLocked()) device->flushPendingFrames();
}

void SinkSlot::resetDropBaseline() {
    std::lock_guard lock(mutex_);
    if (IDeviceSink* device = deviceLocked()) device->resetDropBaseline();
}

void SinkSlot::suppressDropReporting(int frames) {
    std::lock_guard lock(mutex_);
    if (IDeviceSink* device = deviceLocked()) device->suppressDropReportingForFrames(frames);
}

void SinkSlot::armStartupDropGrace(int frames, int tolerance) {
    std::lock_guard lock(mutex_);
    if (IDeviceSink* device = deviceLocked()) device->armStartupDropGrace(frames, tolerance);
}

void SinkSlot::armFpsWarmup(int frames) {
    std::lock_guard lock(mutex_);
    if (IDeviceSink* device = deviceLocked()) device->armFpsWarmupFrames(frames);
}

void SinkSlot::setExtraVideoLatencyMs(int ms) {
    std::lock_guard lock(mutex_);
    if (IDeviceSink* device = deviceLocked()) device->setExtraVideoLatencyMs(ms);
}

bool SinkSlot::writeIdleFrame() {
    std::lock_guard lock(mutex_);
    IDeviceSink* device = deviceLocked();
    return device != nullptr && device->writeIdleFrame();
}

void SinkSlot::setSDITimecodeEmbedEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    if (IDeviceSink* device = deviceLocked()) device->setSDITimecodeEmbedEnabled(enabled);
}

// Hands over both timecodes for the frame to be written next, so it belongs before that frame's
// write.
void SinkSlot::setNextFrameTimecodes(const DecodedFrame& frame) {
    std::lock_guard lock(mutex_);
    if (IDeviceSink* device = deviceLocked()) {
        const auto& tc = frame.sdiTimecode;
        const auto& ltc = frame.analogLtcTimecode;
        device->setNextFrameTimecode(tc[0], tc[1], tc[2], tc[3], frame.sdiDropFrame);
        device->setNextFrameAnalogLTC(ltc[0], ltc[1], ltc[2], ltc[3], frame.analogLtcDropFrame);
    }
}

// --- A run's pacing --------------------------------------------------------------

void SinkSlot::choosePacingForRun() {
    std::lock_guard lock(mutex_);
    IDeviceSink* device = deviceLocked();
    // Only a device that paces by its frame queue is noted here; with any other sink this stays
    // null and the pacing methods below return at once.
    pacing_.device = device != nullptr && device->pacesByFrameQueue() ? device : nullptr;
    pacing_.fallback = sink_.get();
    // Rate and fixed-output choice are copied for the run, so a later setOutputFormat does not
    // change them until pacing is chosen again.
    pacing_.outputRate = outputFormat_.fps;
    pacing_.fixedOutput = fixedOutputFormat_;
}

// Drops only the two pointers, which do not own the sink; the copied rate and fixed-output flag
// keep their values.
void SinkSlot::clearPacing() {
    pacing_.device = nullptr;
    pacing_.fallback = nullptr;
}

void SinkSlot::flushPacingDevice(bool resetAudio) {
    if (pacing_.device == nullptr) return;
    std::lock_guard lock(mutex_);
    pacing_.device->flushPendingFrames();
    if (resetAudio) pacing_.device->resetAudioOutput();
}

// Prepares the pacing device for `frame`: its timecodes go first, then the drop baseline is reset.
// The picture itself is not written here.
void SinkSlot::cuePacingDevice(const DecodedFrame& frame) {
    if (pacing_.device == nullptr) return;
    std::lock_guard lock(mutex_);
    const auto& tc = frame.sdiTimecode;
    const auto& ltc = frame.analogLtcTimecode;
    pacing_.device->setNextFrameTimecode(tc[0], tc[1], tc[2], tc[3], frame.sdiDropFrame);
    pacing_.device->setNextFrameAnalogLTC(ltc[0], ltc[1], ltc[2], ltc[3], frame.analogLtcDropFrame);
    pacing_.device->resetDropBaseline();
}

void SinkSlot::resetPacingDropBaseline() {
    if (pacing_.device == nullptr) return;
    std::lock_guard lock(mutex_);
    pacing_.device->resetDropBaseline();
}

// --- Writing ---------------------------------------------------------------------

const uint8_t* SinkSlot::silenceLocked(std::vector<uint8_t>& scratch, size_t bytes) {
    // The buffer only grows, and new bytes are zero. Callers get a const pointer, so the contents
    // stay silent from one use to the next; a later, larger request may move the buffer and end
    // the pointer's life.
    if (scratch.size() < bytes) scratch.resize(bytes, 0);
    return scratch.data();
}

RetainedPixelBuffer SinkSlot::convertLocked(const RetainedPixelBuffer& picture, bool keyFillActive) {
    if (!picture) return {};
    // The preview takes pictures as decoded.
    if (sink_ && sink_->asDevice() == nullptr) return picture;
    // With key and fill active a BGRA picture goes out unconverted, which keeps its alpha; V210
    // has no place for one.
    if (keyFillActive && picture->pixelFormat() == kPixelFormatBGRA) return picture;
    // Already in the device's format, so the same buffer is passed on with no copy.
    if (picture->pixelFormat() == kPixelFormatV210) return picture;
    RetainedPixelBuffer converted = toV210_.convert(picture.get());
    if (!converted) log::line("PLAYBACK", "to-v210 conversion failed \u2014 dropping frame");
    return converted;
}

// Gives the picture in the form the present sink takes, ready for writeRepeat, which does not
// convert. Without a sink the result is empty.
RetainedPixelBuffer SinkSlot::convertForOutput(const RetainedPixelBuffer& picture, bool keyFillActive) {
    std::lock_guard lock(mutex_);
    return sink_ ? convertLocked(picture, keyFillActive) : RetainedPixelBuffer();
}

void SinkSlot::writePlayedFrame(const RetainedPixelBuffer& picture, const uint8_t* audio, size_t audioBytes,
                                bool silent, bool keyFillActive) {
    if (!picture) return;
    // Held through both conversion and write, so both see the same sink; install waits until the
    // frame is out.
    std::lock_guard lock(mutex_);
    if (!sink_) return;
    // Timing is taken only for traced runs with fixed output on a device; otherwise the clock is
    // not read and the totals stay as they are.
    const bool timed = frameTraceEnabled() && pacing_.fixedOutput && sink_->asDevice() != nullptr;
    const int64_t startNs = timed ? engineClockNs() : 0;

    const RetainedPixelBuffer converted = convertLocked(picture, keyFillActive);
    if (!converted) return;
    const int64_t convertedNs = timed ? engineClockNs() : 0;

    // Silence replaces the audio at the same length instead of leaving it out, so the device still
    // gets as many bytes as the frame calls for.
    const uint8_t* deviceAudio = audio;
    if (audioBytes != 0 && (silent || !deviceAudioEnabled_))
        deviceAudio = silenceLocked(silentPlayedAudio_, audioBytes);
    sink_->writeFrame(converted.get(), deviceAudio, audioBytes);

    if (timed) noteWriteTimingLocked(*picture, *converted, startNs, convertedNs);
}

void SinkSlot::noteWriteTimingLocked(const PixelBuffer& picture, const PixelBuffer& converted, int64_t startNs,
                                     int64_t convertedNs) {
    writeTimingConvertSeconds_ += double(convertedNs - startNs) / 1e9;
    // The clock is read here, after writeFrame has returned, so this part runs from the end of the
    // conversion to the end of the write.
    writeTimingWriteSeconds_ += double(engineClockNs() - convertedNs) / 1e9;
    // Totals gather until 120 frames are in, then one line is logged and they start again. 0.6 s
    // of conversion over 120 frames, for example, is logged as an average of 5.00 ms.
    if (++writeTimingCount_ < kWriteTimingWindow) return;
    const double budgetRate = frameBudgetRate_;
    log::line("FIXED-PERF",
              log::format("src %zux%zu -> %dx%d | over %d frames: convert avg %.2f ms, writeFrame(memcpy+DMA) avg %.2f "
                          "ms, per-frame budget %.2f ms (%.2f fps)",
                          size_t(picture.width()), size_t(picture.height()), converted.width(), converted.height(),
                          writeTimingCount_, writeTimingConvertSeconds_ * 1000.0 / writeTimingCount_,
                          writeTimingWriteSeconds_ * 1000.0 / writeTimingCount_,
                          budgetRate > 0 ? 1000.0 / budgetRate : 0.0, budgetRate));
    writeTimingConvertSeconds_ = 0;
    writeTimingWriteSeconds_ = 0;
    writeTimingCount_ = 0;
}

bool SinkSlot::writeSingle(const RetainedPixelBuffer& picture, const SingleWrite& write, const SyntheticClip& synth,
                           int64_t forGeneration) {
    std::lock_guard lock(mutex_);
    // Asked with the sink's lock held, right before the work, so a picture that became late while
    // waiting for the lock is dropped. False means just that; a missing sink or a failed
    // conversion still returns true.
    if (!synth.stillWanted(forGeneration)) return false;
    if (!sink_) return true;
    const RetainedPixelBuffer converted = convertLocked(picture, write.keyFillActive);
    if (!converted) return true;
    IDeviceSink* device = deviceLocked();
    if (device != nullptr && write.clipAudioAttached) {
        // The flush comes before the write, so it clears what was queued earlier and not this
        // picture.
        if (write.flushFirst) device->flushPendingFrames();
        // Devices that embed audio keep their cadence through single pictures too.
        const uint32_t sampleFrames = device->samplesPerVideoFrame(uint64_t(std::max<int64_t>(write.frame, 0)));
        // A count of zero falls through to the write without audio below.
        if (sampleFrames >= 1) {
            const size_t bytes = size_t(sampleFrames) * kSinkAudioBytesPerSampleFrame;
            sink_->writeFrame(converted.get(), silenceLocked(silentSingleAudio_, bytes), bytes);
            return true;
        }
    }
    sink_->writeFrame(converted.get(), nullptr, 0);
    return true;
}

// Writes a picture that convertForOutput has already prepared, which saves converting it again for
// each repeat.
void SinkSlot::writeRepeat(const RetainedPixelBuffer& converted, const uint8_t* audio, size_t audioBytes, bool silent) {
    std::lock_guard lock(mutex_);
    if (!converted || !sink_) return;
    // Stays null when there is no audio, and the byte count passed on is then zero as well, so the
    // sink never gets a length without data.
    const uint8_t* slice = nullptr;
    if (audioBytes > 0) slice = silent || !deviceAudioEnabled_ ? silenceLocked(silentPlayedAudio_, audioBytes) : audio;
    sink_->writeFrame(converted.get(), slice, slice != nullptr ? audioBytes : 0);
    if (pacing_.device != nullptr) pacing_.device->resetDropBaseline();
}

}  // namespace orvelo::engine
