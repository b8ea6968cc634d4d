#include "engine/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

// Prepares the current sink for the loaded clip: a device keeps the default output format
// in fixed mode, otherwise every sink follows the clip's raster and rate. The preview sink
// paces its frames by the rate configured here.
bool VideoFilePlayer::Impl::configureSinkForCurrentClip() {
    const VideoFileInfo clip = fileInfoSnapshot();
    std::lock_guard lock(sinkMutex);
    if (!sink) return false;
    IDeviceSink* device = deviceSinkLocked();

    VideoFormatSpec format = outputFormat;
    if (isSynthClip) {
        frameBudgetRate = format.fps > 0 ? format.fps : 30.0;
    } else {
        if (device) device->setKeying(keyEnabled, keyExternal);
        const bool decodesForKeying = decodeFormat == kPixelFormatBGRA;
        if (!(fixedOutputFormat && device && !decodesForKeying))
            format = {clip.width, clip.height, clip.frameRate > 0 ? clip.frameRate : 25.0, decodesForKeying};
        frameBudgetRate = clip.frameRate > 0 ? clip.frameRate : 25.0;
    }

    if (sink->configure(format)) {
        if (device) {
            std::lock_guard text(outputTextMutex);
            lastOutputError.clear();
        }
        configuredOutputRate = format.fps;
        return true;
    }
    configuredOutputRate = 0;
    if (!isSynthClip)
        log::line("SINK", log::format("configure rejected %dx%d @ %.3f fps", format.width, format.height, format.fps));
    if (device) {
        std::lock_guard text(outputTextMutex);
        lastOutputError = device->lastError();
    }
    return false;
}

}  // namespace orvelo::engine
