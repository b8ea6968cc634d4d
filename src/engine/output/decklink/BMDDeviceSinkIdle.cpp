// The DeckLink sink's idle and hold pictures: rendered once per change into one device
// frame's worth of bytes, then scheduled with the cadence's silence while nothing plays.

#include <algorithm>
#include <cstring>

#include "engine/output/IdleFrameRenderer.h"
#include "engine/output/decklink/BMDDeviceSink.h"
#include "engine/output/decklink/BMDDeviceSinkImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr IdleImageLogText kBmdIdleImageLogText{"BMD-SINK", "idle/hold image: failed to load '",
                                                "' \u2014 keeping black",
                                                "idle/hold image: bitmap context creation failed"};

}  // namespace

// Like the other setters here, it only marks the buffer stale. writeIdleFrame() renders it, so
// several changes between two idle frames cost one rebuild, and none of that work falls on the
// caller.
void BMDDeviceSink::setIdleContent(DeviceIdleKind kind, const std::string& text) {
    std::lock_guard lock(impl_->idleMutex);
    impl_->idleKind = kind;
    impl_->idleText = text;
    impl_->idleBufferDirty = true;
}

void BMDDeviceSink::setIdleImagePath(const std::string& path) {
    std::lock_guard lock(impl_->idleMutex);
    impl_->idleImagePath = path;
    impl_->idleBufferDirty = true;
}

void BMDDeviceSink::setHoldImage(const std::string& path) {
    std::lock_guard lock(impl_->idleMutex);
    impl_->holdImagePath = path;
    impl_->idleBufferDirty = true;
}

// The idle image path is kept separately, so clearing the hold image leaves that choice in place.
void BMDDeviceSink::clearHoldImage() {
    std::lock_guard lock(impl_->idleMutex);
    impl_->holdImagePath.clear();
    impl_->idleBufferDirty = true;
}

void BMDDeviceSinkImpl::buildIdleBuffer() {
    // No raster is known before the first configure; the buffer stays marked stale and is built
    // later.
    if (width == 0) return;
    if (keyingActive) {
        // Zero alpha leaves the keyer's background untouched, so idle and hold pictures are not
        // shown while keying. At 1920x1080 this is 8,294,400 bytes.
        idleBuffer.assign(size_t(width) * size_t(height) * 4, 0);
        idleBufferDirty = false;
        log::line("BMD-SINK", log::format("Idle buffer rebuilt (%dx%d, keying: transparent black)", width, height));
        return;
    }
    const auto rowBytes = uint32_t(BMDDeviceSink::rowBytesFor(width, false));
    const IdleFrameRaster raster{width, height, rowBytes, size_t(rowBytes) * size_t(height)};
    const char* label =
        renderIdleFrame({idleKind, idleImagePath, holdImagePath}, raster, idleBuffer, kBmdIdleImageLogText);
    idleBufferDirty = false;
    log::line("BMD-SINK", log::format("idle buffer rebuilt: %s, %zu bytes", label, idleBuffer.size()));
}

// Takes idleMutex first and timelineMutex inside it; code needing both must keep that order.
// Returns false when nothing was scheduled.
bool BMDDeviceSink::writeIdleFrame() {
    BMDDeviceSinkImpl& s = *impl_;
    if (!s.configured || !s.output) return false;
    std::lock_guard idleLock(s.idleMutex);
    if (s.idleBufferDirty) s.buildIdleBuffer();
    // Doesn't wait: with no frame free the device has enough queued, and the caller can try again
    // later.
    IDeckLinkMutableVideoFrame* frame = s.takeFreeFrame(0);
    if (frame == nullptr) return false;

    void* bytes = nullptr;
    // If the pixels can't be reached, the frame is still scheduled with its old content, which
    // keeps the timeline fed.
    if (frame->GetBytes(&bytes) == S_OK && bytes != nullptr) {
        const size_t frameBytes = size_t(frame->GetRowBytes()) * size_t(frame->GetHeight());
        if (!s.idleBuffer.empty()) std::memcpy(bytes, s.idleBuffer.data(), std::min(s.idleBuffer.size(), frameBytes));
        // Skipped while keying, when the frame holds BGRA instead of v210.
        if (!s.keyingActive)
            s.classifyWire(static_cast<const uint8_t*>(bytes), frame->GetRowBytes(), int32_t(frame->GetHeight()),
                           "writeIdleFrame");
    }
    // Taken only after the copy, so a flush isn't held up by it.
    std::lock_guard timeline(s.timelineMutex);
    if (!s.scheduleOrPrime(frame)) return false;

    // The same five-frame cycle as samplesPerVideoFrame(): with 12 frames written, entry 2
    // applies. Silence follows only a frame that was scheduled, which keeps sound and picture in
    // step.
    const int32_t silentFrames = s.audioCadence[s.framesWritten.load() % 5];
    if (silentFrames > 0 && !s.silence.empty()) s.scheduleAudio(s.silence.data(), uint32_t(silentFrames));
    ++s.framesWritten;
    return true;
}

}  // namespace orvelo::engine
