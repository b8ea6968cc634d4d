// The AJA sink's idle and hold pictures: rendered once per change into one card frame,
// then sent as is with every idle frame.

#include "engine/base/EngineClock.h"
#include "engine/output/IdleFrameRenderer.h"
#include "engine/output/aja/AJADeviceSink.h"
#include "log/Log.h"

namespace orvelo::engine {

using namespace devices::aja;

void AJADeviceSink::setIdleContent(DeviceIdleKind kind, const std::string& text) {
    std::lock_guard lock(idleMutex_);
    if (kind == idleKind_ && text == idleText_) return;
    idleKind_ = kind;
    idleText_ = text;
    idleDirty_ = true;
}

void AJADeviceSink::setIdleImagePath(const std::string& path) {
    std::lock_guard lock(idleMutex_);
    if (path == idleImagePath_) return;
    idleImagePath_ = path;
    if (idleKind_ == DeviceIdleKind::Image) idleDirty_ = true;
}

void AJADeviceSink::setHoldImage(const std::string& path) {
    std::lock_guard lock(idleMutex_);
    if (path == holdImagePath_) return;
    holdImagePath_ = path;
    idleDirty_ = true;
}

void AJADeviceSink::clearHoldImage() {
    std::lock_guard lock(idleMutex_);
    if (holdImagePath_.empty()) return;
    holdImagePath_.clear();
    idleDirty_ = true;
}

// idleMutex_ held. Asked for before a configure it leaves the mark, so the first idle
// frame after configuration renders at the raster then in force.
void AJADeviceSink::rebuildIdleBuffer() {
    if (!configured_.load()) return;
    const int height = displayHeight(videoFormat_);
    if (height <= 0) return;
    const IdleFrameRaster raster{displayWidth(videoFormat_), height,
                                 videoActiveSize(videoFormat_, frameBufferFormat_) / uint32_t(height),
                                 videoWriteSize(videoFormat_, frameBufferFormat_)};
    const char* label = renderIdleFrame({idleKind_, idleImagePath_, holdImagePath_}, raster, idleBuffer_);
    idleDirty_ = false;
    log::line("AJA-SINK", log::format("idle buffer rebuilt: %s, %d bytes", label, int(idleBuffer_.size())));
}

bool AJADeviceSink::writeIdleFrame() {
    if (!canTransfer()) return false;
    std::lock_guard lock(idleMutex_);
    if (idleDirty_ || idleBuffer_.empty()) rebuildIdleBuffer();
    if (idleBuffer_.empty()) return false;

    AjaTransfer transfer;
    transfer.video = idleBuffer_.data();
    transfer.videoBytes = uint32_t(idleBuffer_.size());
    const uint32_t samples =
        audioSamplesPerFrame(frameRateOf(videoFormat_), AjaAudioRate::Rate48k, transfersSinceConfigure_.load());
    if (samples > 0) {
        // Silence in the card's own channel count, so its audio ring stays in step.
        const int channels = audioChannels_ > 0 ? audioChannels_ : kSinkAudioChannels;
        const size_t bytes = size_t(samples) * size_t(channels) * sizeof(int32_t);
        if (silence_.size() < bytes) silence_.resize(bytes, 0);
        transfer.audio = silence_.data();
        transfer.audioBytes = uint32_t(bytes);
    }
    transfer.setTimecode(AjaTimecodeIndex::Ltc1, makeRp188(analogLtc_, timecodeFormat()));
    transfersSinceConfigure_.fetch_add(1);

    const TransferOutcome outcome = transferTimed(transfer, true);
    if (outcome.status) meter_.noteIdleStatus(*outcome.status, engineClockSeconds());
    return outcome.ok;
}

}  // namespace orvelo::engine
