// The attached output as the application asks about it: its kind, its capabilities,
// its texts and statistics, and the keying and connector handed to it.

#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"

namespace orvelo::engine {

void VideoFilePlayer::setBMDOutputConnector(int64_t connector) { impl_->sink().setOutputConnector(connector); }

// With no device to ask, the sink hands back the first argument of ask, so a missing device reads
// here as not ready.
bool VideoFilePlayer::isAJADeviceReady() const {
    return impl_->sink().ask(false, [](const IDeviceSink& device) { return device.isReady(); });
}

// Stricter than isAJADeviceReady: the device must report itself ready and also be physically
// present at the moment of the call.
bool VideoFilePlayer::isAJADevicePresentLive() const {
    return impl_->sink().ask(
        false, [](const IDeviceSink& device) { return device.isReady() && device.isDevicePhysicallyPresent(); });
}

// Two sources are asked in turn: the attached device's own error while it is stalled, then the
// last error kept by the sink.
std::string VideoFilePlayer::getLastAJAError() const {
    // A device that stopped taking frames says so for as long as it is attached.
    const std::string stalled = impl_->sink().ask(std::string(), [](const IDeviceSink& device) {
        // An empty text stands for "not stalled", so a stalled device with no error text also
        // falls through to the sink's error.
        return device.isStalled() ? device.lastError() : std::string();
    });
    return stalled.empty() ? impl_->sink().lastError() : stalled;
}

std::string VideoFilePlayer::getAttachedDeviceName() const { return impl_->sink().attachedDeviceName(); }

// With no device attached, the answer is the preview kind.
int VideoFilePlayer::activeOutputKind() const {
    return impl_->sink().ask(int(kSinkKindPreview), [](const IDeviceSink& device) {
        const int kind = device.kind();
        // A kind outside the range from kSinkKindAJA to kSinkKindExternalDisplay is reported as
        // preview, so callers get only a kind in that range or preview. The test relies on the
        // order of the enum values.
        return kind >= kSinkKindAJA && kind <= kSinkKindExternalDisplay ? kind : int(kSinkKindPreview);
    });
}

// The fallback is true, here and in the three queries that follow: with no device attached,
// nothing is ruled out. A true answer therefore does not prove that a device is there.
bool VideoFilePlayer::deviceSupportsAnalogLTCBNC() const {
    return impl_->sink().ask(true, [](const IDeviceSink& device) { return device.supportsAnalogLTCBNC(); });
}

bool VideoFilePlayer::deviceSupportsXLRBreakoutLTC() const {
    return impl_->sink().ask(true, [](const IDeviceSink& device) { return device.supportsAnalogBreakoutLTC(); });
}

bool VideoFilePlayer::deviceSupportsSDIEmbeddedAudio() const {
    return impl_->sink().ask(true, [](const IDeviceSink& device) { return device.supportsSDIEmbeddedAudio(); });
}

bool VideoFilePlayer::deviceSupportsOutputFormat(int width, int height, double fps) const {
    return impl_->sink().ask(true, [&](const IDeviceSink& device) {
        return device.supportsOutputFormat(VideoFormatSpec{width, height, fps, false});
    });
}

// Gives -1 when there is no device to ask; referenceFps is then left unwritten, so the caller must
// look at the result first.
int VideoFilePlayer::referenceLockCheck(double fps, double* referenceFps) const {
    return impl_->sink().ask(-1,
                             [&](const IDeviceSink& device) { return device.referenceLockCheck(fps, referenceFps); });
}

// A result of 0 is also what comes back with no device attached.
int64_t VideoFilePlayer::alignedPlayDeadlineWallNs(double leadMs) const {
    return impl_->sink().ask(int64_t(0),
                             [&](const IDeviceSink& device) { return device.alignedPlayDeadlineWallNs(leadMs); });
}

std::string VideoFilePlayer::getGenlockStatus() const {
    return impl_->sink().ask(std::string(), [](const IDeviceSink& device) { return device.genlockStatus(); });
}

double VideoFilePlayer::getGenlockFramerate() const {
    return impl_->sink().ask(0.0, [](const IDeviceSink& device) { return device.genlockFramerate(); });
}

// Returns false with no device attached and leaves metrics as the caller passed it, so old figures
// stay in it unless the result is checked.
bool VideoFilePlayer::getDeviceMetrics(DeviceMetrics& metrics) const {
    return impl_->sink().ask(false, [&](const IDeviceSink& device) {
        metrics.observedFPS = device.observedFPS();
        metrics.observedSmoothness = device.observedSmoothness();
        metrics.totalFramesWritten = device.totalFramesWritten();
        metrics.currentDeviceFrameIndex = device.currentDeviceFrameIndex();
        metrics.deviceBufferLevel = device.deviceBufferLevel();
        metrics.deviceBufferCapacity = device.deviceBufferCapacity();
        metrics.framesDropped = device.framesDropped();
        return true;
    });
}

void VideoFilePlayer::setKeyFill(bool enabled, bool external) { impl_->sink().setKeyFill(enabled, external); }

// Falls back to false, unlike the other capability queries: keying is offered only when an
// attached device confirms it. supportsKeying is asked only once offersKeying has said yes.
bool VideoFilePlayer::deviceSupportsKeying(bool external) const {
    return impl_->sink().ask(
        false, [&](const IDeviceSink& device) { return device.offersKeying() && device.supportsKeying(external); });
}

}  // namespace orvelo::engine
