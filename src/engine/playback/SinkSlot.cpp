/*
 * Holds the one video sink in place and passes the engine's calls on to it under a mutex, so that
 * the sink is not swapped or reconfigured in the middle of a write. Calls that only a device
 * understands go through the sink's device view and do nothing when it has none, as with the
 * preview. A clip or the idle picture configures the sink first; pictures are then converted to
 * what it takes and written. A playing run chooses its pacing device once and keeps that pointer
 * until it is cleared. The texts have a mutex of their own, taken alone or inside the sink's, not
 * the other way round.
 */
#include "engine/playback/SinkSlot.h"

#include <algorithm>
#include <utility>

#include "engine/base/DecodedFrame.h"
#include "engine/base/EngineClock.h"
#include "engine/base/FourCC.h"
#include "engine/output/preview/PreviewSink.h"
#include "engine/picture/PictureBlack.h"
#include "engine/picture/V210Converter.h"
#include "engine/playback/PlaybackDiagnostics.h"
#include "engine/playback/SyntheticClip.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// Writes averaged into one timing line: 120 of them are four seconds at 30 fps.
constexpr int32_t kWriteTimingWindow = 120;
// Stands in for the rate of a synthetic clip when the output format has none.
constexpr double kSynthBudgetRate = 30.0;
// Every device here can show HD; the idle picture falls back to it.
constexpr int32_t kIdleRetryWidth = 1920;
constexpr int32_t kIdleRetryHeight = 1080;
// Used only when the format that failed has no rate itself; one that failed at 25 fps is retried
// at 25.
constexpr double kIdleRetryRate = 29.97;

// Black leaves the switch for the return below it, which also gives a name to a value outside the
// enum.
const char* idleKindName(DeviceIdleKind kind) {
    switch (kind) {
    case DeviceIdleKind::Text: return "text";
    case DeviceIdleKind::Image: return "image";
    case DeviceIdleKind::Black: break;
    }
    return "black";
}

}  // namespace

// A null `initial` makes an empty slot; the calls below check for that before they use the sink.
SinkSlot::SinkSlot(std::unique_ptr<IVideoOutputSink> initial, V210Converter& toV210)
    : sink_(std::move(initial)), toV210_(toV210) {}

SinkSlot::~SinkSlot() = default;

// --- The sink in place -----------------------------------------------------------

void SinkSlot::install(std::unique_ptr<IVideoOutputSink> next) {
    {
        // After the swap `next` holds the sink that was in place. It is shut down once the mutex
        // is free, so that a slow shutdown does not hold up other callers of the slot.
        std::lock_guard lock(mutex_);
        std::swap(sink_, next);
    }
    if (next) next->shutdown();
}

// The new sink is initialized before it goes in, so that other threads do not find it half ready.
// The old one is shut down only after that, so for a moment both are alive.
void SinkSlot::installOpened(std::unique_ptr<IVideoOutputSink> next) {
    if (next) next->initialize();
    install(std::move(next));
}

void SinkSlot::installPreview() { installOpened(std::make_unique<PreviewSink>()); }

// Leaves the slot empty and hands the sink over without shutting it down; that falls to the
// caller, as in release().
std::unique_ptr<IVideoOutputSink> SinkSlot::takeOut() {
    std::lock_guard lock(mutex_);
    return std::move(sink_);
}

void SinkSlot::release() {
    if (std::unique_ptr<IVideoOutputSink> released = takeOut()) released->shutdown();
}

// An empty slot gives no value, so that it cannot be mistaken for a kind.
std::optional<int> SinkSlot::kind() const {
    std::lock_guard lock(mutex_);
    return sink_ ? std::optional<int>(sink_->kind()) : std::nullopt;
}

bool SinkSlot::isReady() const {
    std::lock_guard lock(mutex_);
    return sink_ && sink_->isReady();
}

// The caller holds the mutex. Null means either an empty slot or a sink without a device view;
// callers that must tell the two apart look at `sink_` as well.
IDeviceSink* SinkSlot::deviceLocked() const { return sink_ ? sink_->asDevice() : nullptr; }

// --- Settings --------------------------------------------------------------------

VideoFormatSpec SinkSlot::outputFormat() const {
    std::lock_guard lock(mutex_);
    return outputFormat_;
}

// Only stores the format: the sink goes on with its present configuration until it is configured
// again.
void SinkSlot::setOutputFormat(const VideoFormatSpec& format) {
    std::lock_guard lock(mutex_);
    outputFormat_ = format;
    // A new format may convert: a failure is reported afresh.
    fixedFailureReported_ = false;
}

// The order counts, since fitOutputFormatTo() takes the first format the device supports.
void SinkSlot::setOutputFormatFallbacks(std::vector<VideoFormatSpec> formats) {
    std::lock_guard lock(mutex_);
    outputFormatFallbacks_ = std::move(formats);
}

// True only when the stored format was changed. False covers both a format the device already
// supports and a list without a match, which leaves the format as it was. With fallbacks at 50 and
// 30 fps and a device that supports only the second, the format becomes the one at 30 fps.
bool SinkSlot::fitOutputFormatTo(const IDeviceSink& device) {
    std::lock_guard lock(mutex_);
    if (device.supportsOutputFormat(outputFormat_)) return false;
    for (const VideoFormatSpec& fallback : outputFormatFallbacks_) {
        if (!device.supportsOutputFormat(fallback)) continue;
        log::line("SINK", log::format("the output device does not list %dx%d @ %.3f fps \u2014 using %dx%d @ %.3f fps, "
                                      "the nearest format it lists",
                                      outputFormat_.width, outputFormat_.height, outputFormat_.fps, fallback.width,
                                      fallback.height, fallback.fps));
        outputFormat_ = fallback;
        fixedFailureReported_ = false;
        return true;
    }
    return false;
}

// The flags are kept even with no device in place; configureForClip() hands them to the device
// found there later.
void SinkSlot::setKeyFill(bool enabled, bool external) {
    keyEnabled_ = enabled;
    keyExternal_ = external;
    std::lock_guard lock(mutex_);
    if (IDeviceSink* device = deviceLocked()) device->setKeying(enabled, external);
}

// Asks about the keying mode last stored, internal or external, so the answer can change with
// setKeyFill().
bool SinkSlot::canKeyClip() const {
    std::lock_guard lock(mutex_);
    IDeviceSink* device = deviceLocked();
    return device != nullptr && device->offersKeying() && device->supportsKeying(keyExternal_);
}

SinkSlot::IdlePicture SinkSlot::idlePicture() const {
    std::lock_guard lock(mutex_);
    return idle_;
}

// With `now` false, or with no device in place, the content is only remembered; configureForIdle()
// hands it over the next time the idle picture is set up.
void SinkSlot::setIdleContent(DeviceIdleKind kind, const std::string& text, bool now) {
    // A kind other than text or image is stored as black, so that the device is handed only these
    // three.
    const bool known = kind == DeviceIdleKind::Text || kind == DeviceIdleKind::Image;
    const DeviceIdleKind stored = known ? kind : DeviceIdleKind::Black;
    log::line("IDLE", log::format("idle content set to %s%s%s", idleKindName(stored), text.empty() ? "" : " \u2014 ",
                                  text.c_str()));
    std::lock_guard lock(mutex_);
    idle_.kind = stored;
    idle_.text = text;
    if (IDeviceSink* device = deviceLocked(); device != nullptr && now) device->setIdleContent(stored, text);
}

void SinkSlot::setIdleImagePath(const std::string& path, bool now) {
    std::lock_guard lock(mutex_);
    idle_.imagePath = path;
    if (IDeviceSink* device = deviceLocked(); device != nullptr && now) device->setIdleImagePath(path);
}

// --- Texts -----------------------------------------------------------------------

std::string SinkSlot::lastError() const {
    // Takes the text mutex alone, so that asking for the text does not wait for a frame being
    // written under the sink's mutex.
    std::lock_guard lock(textMutex_);
    return lastError_;
}

void SinkSlot::setLastError(const std::string& text) {
    std::lock_guard lock(textMutex_);
    lastError_ = text;
}

std::string SinkSlot::attachNotice() const {
    std::lock_guard lock(textMutex_);
    return attachNotice_;
}

void SinkSlot::setAttachNotice(const std::string& text) {
    std::lock_guard lock(textMutex_);
    attachNotice_ = text;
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

VideoFormatSpec SinkSlot::formatForClip(const VideoFileInfo& clip, bool synthetic, bool onDevice,
                                        bool decodesForKeying) const {
    // configureForClip() already holds the mutex when it needs the same answer, hence the variant
    // that does not lock.
    std::lock_guard lock(mutex_);
    return formatForClipLocked(clip, synthetic, onDevice, decodesForKeying);
}

VideoFormatSpec SinkSlot::formatForClipLocked(const VideoFileInfo& clip, bool synthetic, bool onDevice,
                                              bool decodesForKeying) const {
    // A fixed output format wins only on a device and only without keying. With a fixed 1920x1080
    // at 50 fps, a 1280x720 clip at 25 fps gives the device 1920x1080 at 50, but the preview, or a
    // clip decoded for keying, 1280x720 at 25. convertLocked() decides along the same lines, so
    // pictures arrive in the raster configured here.
    if (synthetic || (fixedOutputFormat_ && onDevice && !decodesForKeying)) return outputFormat_;
    return {clip.width, clip.height, clip.frameRate > 0 ? clip.frameRate : kDefaultClipRate, decodesForKeying};
}

bool SinkSlot::configureForClip(const VideoFileInfo& clip, bool synthetic, bool decodesForKeying) {
    std::lock_guard lock(mutex_);
    if (!sink_) return false;
    IDeviceSink* device = deviceLocked();

    const VideoFormatSpec format = formatForClipLocked(clip, synthetic, device != nullptr, decodesForKeying);
    // A new clip may convert: a failure is reported afresh.
    fixedFailureReported_ = false;
    if (synthetic) {
        // The budget is only the yardstick in the timing line. For a real clip it follows the
        // clip's rate, even when a fixed output runs at another.
        frameBudgetRate_ = format.fps > 0 ? format.fps : kSynthBudgetRate;
    } else {
        // Handed over at each clip, since the flags may have been set while another sink, or none,
        // was in place.
        if (device) device->setKeying(keyEnabled_, keyExternal_);
        frameBudgetRate_ = clip.frameRate > 0 ? clip.frameRate : kDefaultClipRate;
    }

    if (sink_->configure(format)) {
        // Only a device's outcome touches the error text; configuring the preview leaves it alone.
        if (device) {
            std::lock_guard text(textMutex_);
            lastError_.clear();
        }
        configuredRate_ = format.fps;
        return true;
    }
    // A rejected format leaves no rate behind, so that an earlier clip's is not taken for this
    // one's.
    configuredRate_ = 0;
    if (!synthetic)
        log::line("SINK", log::format("configure rejected %dx%d @ %.3f fps", format.width, format.height, format.fps));
    if (device) {
        std::lock_guard text(textMutex_);
        lastError_ = device->lastError();
    }
    return false;
}

// Without `useDefaultFormat` the idle picture stays on the raster the device already has, provided
// its width, height and rate are all known; otherwise it uses the output format. The mutex is held
// throughout, so no frame is written through the slot between the attempts.
bool SinkSlot::configureForIdle(bool useDefaultFormat) {
    std::lock_guard lock(mutex_);
    IDeviceSink* device = deviceLocked();
    if (device == nullptr) {
        log::line("IDLE", "engageIdleOutput: no AJA sink attached");
        return false;
    }
    VideoFormatSpec format = outputFormat_;
    if (!useDefaultFormat) {
        const VideoFormatSpec own = device->currentSpec();
        if (own.width > 0 && own.height > 0 && own.fps > 0) format = own;
    }
    format.keyFill = false;
    bool configured = device->configure(format);
    // The test looks at the size alone. 3840x2160 at 50 fps is retried as 1920x1080 at 50, while a
    // failed 1920x1080 is not tried again at another rate.
    if (!configured && !(format.width == kIdleRetryWidth && format.height == kIdleRetryHeight)) {
        log::warning("IDLE", log::format("configure %dx%d@%.3f failed (%s) \u2014 retrying idle at 1080p", format.width,
                                         format.height, format.fps, device->lastError().c_str()));
        format = {kIdleRetryWidth, kIdleRetryHeight, format.fps > 0 ? format.fps : kIdleRetryRate, false};
        configured = device->configure(format);
        if (configured) setLastError({});
    }
    // The reason is that of the last attempt; when a retry was made, the first failure is only in
    // the log.
    if (!configured) {
        const std::string reason = device->lastError();
        setLastError(reason);
        log::error("IDLE", "configure for idle format failed: " + reason);
        return false;
    }
    // Reached only once the device has accepted a format. Content and path stored earlier without
    // being applied get to the device here.
    device->clearHoldImage();
    device->setIdleContent(idle_.kind, idle_.text);
    device->setIdleImagePath(idle_.imagePath);
    return true;
}

// The pointer is used after the mutex is released, so the caller must see to it that the sink
// stays in place meanwhile.
IDeviceSink* SinkSlot::deviceForIdle() const {
    std::lock_guard lock(mutex_);
    return deviceLocked();
}

// Reverse play keeps this pointer for its whole run and waits on the device without the slot's
// mutex, so that other callers get through during the wait. The sink must therefore not be swapped
// before that run has stopped.
IDeviceSink* SinkSlot::frameQueueDevice() const {
    std::lock_guard lock(mutex_);
    IDeviceSink* device = deviceLocked();
    return device != nullptr && device->pacesByFrameQueue() ? device : nullptr;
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

// Count and reset share one lock, so that no other call through the slot resets the baseline
// between them and the same drops are not handed out twice.
uint64_t SinkSlot::takeDropsAndResetBaseline() {
    std::lock_guard lock(mutex_);
    IDeviceSink* device = deviceLocked();
    if (device == nullptr) return 0;
    const uint64_t dropped = device->framesDropped();
    device->resetDropBaseline();
    return dropped;
}

// Reverse play passes the largest int to hold the readout for as long as it needs and 0 to lift it
// again.
void SinkSlot::suppressDropReporting(int frames) {
    std::lock_guard lock(mutex_);
    if (IDeviceSink* device = deviceLocked()) device->suppressDropReportingForFrames(frames);
}

void SinkSlot::armFpsWarmup(int frames) {
    std::lock_guard lock(mutex_);
    if (IDeviceSink* device = deviceLocked()) device->armFpsWarmupFrames(frames);
}

void SinkSlot::setExtraVideoLatencyMs(int ms) {
    std::lock_guard lock(mutex_);
    if (IDeviceSink* device = deviceLocked()) device->setExtraVideoLatencyMs(ms);
}

// False also when no device is in place, so it does not by itself mean that a device failed.
bool SinkSlot::writeIdleFrame() {
    std::lock_guard lock(mutex_);
    IDeviceSink* device = deviceLocked();
    return device != nullptr && device->writeIdleFrame();
}

void SinkSlot::setSDITimecodeEmbedEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    if (IDeviceSink* device = deviceLocked()) device->setSDITimecodeEmbedEnabled(enabled);
}

// Must come before the write it is meant for. The mutex is released in between, so the caller has
// to keep other writes from slipping in.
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
    // The run gets copies of the rate and the fixed flag, so a format set later does not change
    // them under it. The pointers own nothing: the sink has to stay in place until clearPacing().
    std::lock_guard lock(mutex_);
    IDeviceSink* device = deviceLocked();
    pacing_.device = device != nullptr && device->pacesByFrameQueue() ? device : nullptr;
    pacing_.fallback = sink_.get();
    pacing_.outputRate = outputFormat_.fps;
    pacing_.fixedOutput = fixedOutputFormat_;
}

// Takes no lock, and the pacing calls look at the pointer before they lock, so this must not run
// beside them.
void SinkSlot::clearPacing() {
    pacing_.device = nullptr;
    pacing_.fallback = nullptr;
}

// The queue is emptied before the audio is reset, and the audio only when the caller asks for it.
void SinkSlot::flushPacingDevice(bool resetAudio) {
    if (pacing_.device == nullptr) return;
    std::lock_guard lock(mutex_);
    pacing_.device->flushPendingFrames();
    if (resetAudio) pacing_.device->resetAudioOutput();
}

// Without a pacing device there is no queue to flush, hence 0.
int32_t SinkSlot::flushPacingDeviceToRewrite() {
    if (pacing_.device == nullptr) return 0;
    std::lock_guard lock(mutex_);
    return pacing_.device->flushPendingFramesToRewrite();
}

void SinkSlot::cuePacingDevice(const DecodedFrame& frame) {
    if (pacing_.device == nullptr) return;
    std::lock_guard lock(mutex_);
    const auto& tc = frame.sdiTimecode;
    const auto& ltc = frame.analogLtcTimecode;
    pacing_.device->setNextFrameTimecode(tc[0], tc[1], tc[2], tc[3], frame.sdiDropFrame);
    pacing_.device->setNextFrameAnalogLTC(ltc[0], ltc[1], ltc[2], ltc[3], frame.analogLtcDropFrame);
    // Last, so that slots the device repeated before the cued frame do not count as drops of the
    // run.
    pacing_.device->resetDropBaseline();
}

// Unlike takeDropsAndResetBaseline(), this gives 0 for a device that does not pace by its frame
// queue.
uint64_t SinkSlot::takePacingDropsAndResetBaseline() {
    if (pacing_.device == nullptr) return 0;
    std::lock_guard lock(mutex_);
    const uint64_t dropped = pacing_.device->framesDropped();
    pacing_.device->resetDropBaseline();
    return dropped;
}

// --- Writing ---------------------------------------------------------------------

const uint8_t* SinkSlot::silenceLocked(std::vector<uint8_t>& scratch, size_t bytes) {
    // The buffer only grows, and new bytes are zero. Since it is handed out as const, it stays
    // silent without being cleared again: after 6400 bytes, a request for 6408 adds eight zeros
    // and the next for 6400 reuses it. Growing may move the data, so the pointer holds only until
    // a larger request.
    if (scratch.size() < bytes) scratch.resize(bytes, 0);
    return scratch.data();
}

// The caller holds the mutex. An empty result tells it to write nothing for this picture.
RetainedPixelBuffer SinkSlot::convertLocked(const RetainedPixelBuffer& picture, bool keyFillActive) {
    if (!picture) return {};
    // The preview takes pictures as decoded.
    if (sink_ && sink_->asDevice() == nullptr) return picture;
    // V210 has no alpha, so converting would lose the key. This also passes by the fit to a fixed
    // format, in line with formatForClipLocked(), which gives a keyed clip its own raster.
    if (keyFillActive && picture->pixelFormat() == kPixelFormatBGRA) return picture;
    RetainedPixelBuffer v210 = picture;
    if (picture->pixelFormat() != kPixelFormatV210) {
        v210 = toV210_.convert(picture.get());
        if (!v210) {
            log::warning("PLAYBACK", "to-v210 conversion failed \u2014 dropping frame");
            return {};
        }
    }
    // Without a fixed format the device was configured with the clip's own size, so the V210
    // picture already fits.
    if (!fixedOutputFormat_) return v210;
    // The second of two steps: whatever the decoder delivered is V210 by now. A failure here sends
    // black, while one in the first step drops the frame.
    RetainedPixelBuffer fitted = fixedConverter_.convert(v210);
    if (!fitted) return fixedFallbackLocked(*picture);
    if (fixedFailureReported_) fixedConversionWorksLocked();
    return fitted;
}

RetainedPixelBuffer SinkSlot::fixedFallbackLocked(const PixelBuffer& picture) {
    // The raster the device was configured with; the output format before it has one.
    const IDeviceSink* device = deviceLocked();
    // An unconfigured device may have no size yet, and a black picture needs one.
    VideoFormatSpec raster = device != nullptr ? device->currentSpec() : VideoFormatSpec{};
    if (raster.width < 1 || raster.height < 1) raster = outputFormat_;
    // The black picture is kept and made again only when the raster changes, not for each failing
    // frame. If it cannot be created, the empty result makes the caller skip the write.
    if (!fixedFallbackBlack_ || fixedFallbackBlack_->width() != raster.width ||
        fixedFallbackBlack_->height() != raster.height) {
        fixedFallbackBlack_ =
            RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, raster.width, raster.height));
        if (fixedFallbackBlack_) fillPixelBufferWithBlack(*fixedFallbackBlack_);
    }
    // One report for a whole stretch of failures; otherwise a 50 fps clip would log 50 lines a
    // second. A new format, a new clip or the first conversion that works allows the next report.
    if (!fixedFailureReported_) {
        fixedFailureReported_ = true;
        log::warning("FrameConverter",
                     log::format("conversion of %dx%d to the fixed output %dx%d failed \u2014 sending black until it "
                                 "works again",
                                 picture.width(), picture.height(), raster.width, raster.height));
        // Kept beside the shown text, so that fixedConversionWorksLocked() can recognize its own
        // message later.
        fixedFailureText_ = log::format(
            "The %dx%d picture cannot be fitted into the fixed output format %dx%d: the output shows "
            "black",
            picture.width(), picture.height(), raster.width, raster.height);
        std::lock_guard text(textMutex_);
        lastError_ = fixedFailureText_;
    }
    return fixedFallbackBlack_;
}

void SinkSlot::fixedConversionWorksLocked() {
    fixedFailureReported_ = false;
    std::lock_guard text(textMutex_);
    // Cleared only while it is still the conversion's message; an error set since then stays.
    if (lastError_ == fixedFailureText_) lastError_.clear();
}

// For callers that keep the converted picture: writeRepeat() takes one as it is and does not
// convert again.
RetainedPixelBuffer SinkSlot::convertForOutput(const RetainedPixelBuffer& picture, bool keyFillActive) {
    std::lock_guard lock(mutex_);
    return sink_ ? convertLocked(picture, keyFillActive) : RetainedPixelBuffer();
}

void SinkSlot::writePlayedFrame(const RetainedPixelBuffer& picture, const uint8_t* audio, size_t audioBytes,
                                bool silent, bool keyFillActive) {
    if (!picture) return;
    std::lock_guard lock(mutex_);
    if (!sink_) return;
    // Otherwise the clock is not read at all and both times stay 0, which noteWriteTimingLocked()
    // never sees.
    const bool timed = frameTraceEnabled() && pacing_.fixedOutput && sink_->asDevice() != nullptr;
    const int64_t startNs = timed ? engineClockNs() : 0;

    const RetainedPixelBuffer converted = convertLocked(picture, keyFillActive);
    if (!converted) return;
    const int64_t convertedNs = timed ? engineClockNs() : 0;

    const uint8_t* deviceAudio = audio;
    // Silence has the same length as the audio it replaces, so the device gets as many samples per
    // frame as before.
    if (audioBytes != 0 && (silent || !deviceAudioEnabled_))
        deviceAudio = silenceLocked(silentPlayedAudio_, audioBytes);
    sink_->writeFrame(converted.get(), deviceAudio, audioBytes);

    if (timed) noteWriteTimingLocked(*picture, *converted, startNs, convertedNs);
}

void SinkSlot::noteWriteTimingLocked(const PixelBuffer& picture, const PixelBuffer& converted, int64_t startNs,
                                     int64_t convertedNs) {
    // Sums are in seconds, averages in milliseconds: 0.6 s of converting over 120 frames gives 0.6
    // * 1000 / 120 = 5 ms, to be held against a budget of 1000 / 50 = 20 ms at 50 fps.
    writeTimingConvertSeconds_ += double(convertedNs - startNs) / 1e9;
    writeTimingWriteSeconds_ += double(engineClockNs() - convertedNs) / 1e9;
    if (++writeTimingCount_ < kWriteTimingWindow) return;
    const double budgetRate = frameBudgetRate_;
    log::diagnostic(
        log::switchedOn, "FIXED-PERF",
        log::format("src %zux%zu -> %dx%d | over %d frames: convert avg %.2f ms, writeFrame(memcpy+DMA) avg %.2f "
                    "ms, per-frame budget %.2f ms (%.2f fps)",
                    size_t(picture.width()), size_t(picture.height()), converted.width(), converted.height(),
                    writeTimingCount_, writeTimingConvertSeconds_ * 1000.0 / writeTimingCount_,
                    writeTimingWriteSeconds_ * 1000.0 / writeTimingCount_, budgetRate > 0 ? 1000.0 / budgetRate : 0.0,
                    budgetRate));
    // Each window starts from zero, so one slow stretch does not weigh on later averages.
    writeTimingConvertSeconds_ = 0;
    writeTimingWriteSeconds_ = 0;
    writeTimingCount_ = 0;
}

bool SinkSlot::writeSingle(const RetainedPixelBuffer& picture, const SingleWrite& write, const SyntheticClip& synth,
                           int64_t forGeneration) {
    std::lock_guard lock(mutex_);
    // Asked under the mutex, so that a picture that became outdated while waiting for it is not
    // written. This is the only case that returns false: true also covers an empty slot and a
    // failed conversion, and does not prove that a picture went out.
    if (!synth.stillWanted(forGeneration)) return false;
    if (!sink_) return true;
    const RetainedPixelBuffer converted = convertLocked(picture, write.keyFillActive);
    if (!converted) return true;
    IDeviceSink* device = deviceLocked();
    const uint8_t* audio = nullptr;
    size_t audioBytes = 0;
    if (device != nullptr && write.clipAudioAttached) {
        // Only after the conversion has succeeded, so that a picture that cannot be converted does
        // not empty the queue.
        if (write.flushFirst) device->flushPendingFrames();
        // Devices that embed audio keep their cadence through single pictures too.
        const uint32_t sampleFrames = device->samplesPerVideoFrame(uint64_t(std::max<int64_t>(write.frame, 0)));
        // With no samples due for this frame the picture goes out without audio, pointer null and
        // size 0.
        if (sampleFrames >= 1) {
            audioBytes = size_t(sampleFrames) * kSinkAudioBytesPerSampleFrame;
            audio = silenceLocked(silentSingleAudio_, audioBytes);
        }
    }
    sink_->writeFrame(converted.get(), audio, audioBytes);
    // The device repeats a held picture at its slots, so drops are counted afresh from this write.
    if (device != nullptr && write.held) device->resetDropBaseline();
    return true;
}

// Expects a picture that is already converted. Returns the drops since the last baseline and
// starts a new one, so the caller can add up the results; without a pacing device it still writes,
// but returns 0.
uint64_t SinkSlot::writeRepeat(const RetainedPixelBuffer& converted, const uint8_t* audio, size_t audioBytes,
                               bool silent) {
    std::lock_guard lock(mutex_);
    if (!converted || !sink_) return 0;
    const uint8_t* slice = nullptr;
    if (audioBytes > 0) slice = silent || !deviceAudioEnabled_ ? silenceLocked(silentPlayedAudio_, audioBytes) : audio;
    // A null pointer always goes with size 0, even if the caller gave a size without audio.
    sink_->writeFrame(converted.get(), slice, slice != nullptr ? audioBytes : 0);
    if (pacing_.device == nullptr) return 0;
    const uint64_t dropped = pacing_.device->framesDropped();
    pacing_.device->resetDropBaseline();
    return dropped;
}

}  // namespace orvelo::engine
