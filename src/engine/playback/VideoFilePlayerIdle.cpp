// The output format policy and the idle picture: the default output format, fixed or
// follow-source output, the picture a device shows while nothing is loaded, and the
// idle thread that feeds it.

#include <string>

#include "engine/base/FourCC.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

// --- The public operations -------------------------------------------------------

void VideoFilePlayer::setDefaultOutputFormat(int width, int height, double fps) {
    SinkSlot& sink = impl_->sink();
    sink.setOutputFormat(VideoFormatSpec{width, height, fps, false});
    log::line("IDLE", log::format("default output set to %dx%d @ %.3f fps", width, height, fps));
    // The converters take their raster from the sink, so they are set up only after the new format
    // is stored there. With a movie loaded in follow-source mode the format is only stored:
    // neither the converters nor the running output are touched.
    if (sink.fixedOutputFormat()) impl_->configureFrameConverters();
    if (!impl_->media().loaded())
        impl_->engageIdleOutput(true);
    else if (sink.fixedOutputFormat())
        impl_->configureSinkForCurrentClip();
}

void VideoFilePlayer::setOutputFormatFallbacks(std::vector<VideoFormatSpec> formats) {
    impl_->sink().setOutputFormatFallbacks(std::move(formats));
}

void VideoFilePlayer::setAJAOutputMode(bool fixed) {
    SinkSlot& sink = impl_->sink();
    // Setting the mode already in force returns here, so a repeated call neither reconfigures the
    // output nor restarts the idle thread.
    if (sink.fixedOutputFormat() == fixed) return;
    sink.setFixedOutputFormat(fixed);
    log::line("AJA", log::format("output mode -> %s", fixed ? "fixed" : "follow-source"));
    if (fixed) impl_->configureFrameConverters();
    if (impl_->media().loaded())
        impl_->configureSinkForCurrentClip();
    else
        impl_->engageIdleOutput(true);
}

void VideoFilePlayer::setIdleContent(int kind, const std::string& text) {
    impl_->sink().setIdleContent(DeviceIdleKind(kind), text, !impl_->media().loaded());
}

void VideoFilePlayer::setIdleImagePath(const std::string& path) {
    impl_->sink().setIdleImagePath(path, !impl_->media().loaded());
}

bool VideoFilePlayer::engageIdleOutput() { return impl_->engageIdleOutput(true); }

// --- Idle output -------------------------------------------------------------------

bool VideoFilePlayer::Impl::engageIdleOutput(bool useDefaultFormat) {
    if (media_.loaded()) {
        log::line("IDLE", "engageIdleOutput skipped \u2014 a clip is currently loaded");
        return false;
    }
    // The idle thread feeds the sink, so it stops before the sink changes format. When the sink
    // refuses the configuration the thread stays stopped and false is returned.
    idle_.stop();
    if (!sink_.configureForIdle(useDefaultFormat)) return false;
    idle_.start();
    return true;
}

void VideoFilePlayer::Impl::stopIdleThread() { idle_.stop(); }

// --- Fixed output format -------------------------------------------------------------

void VideoFilePlayer::Impl::configureFrameConverters() {
    const VideoFormatSpec format = sink_.outputFormat();
    // Both converters must hold the same raster, because one fits frames written singly and the
    // other those from the decoder. For a 1920x1080 output each is set to 1920 by 1080.
    sink_.fixedFrameConverter().configure(format.width, format.height);
    producerConverter_.configure(format.width, format.height);
}

RetainedPixelBuffer VideoFilePlayer::Impl::convertForOutputProducer(const RetainedPixelBuffer& picture) {
    if (!picture) return {};
    // v210 has no alpha channel, so converting a keying clip's BGRA picture would lose its key.
    if (media_.keyFillActive() && picture->pixelFormat() == kPixelFormatBGRA) return picture;
    RetainedPixelBuffer v210 = picture;
    if (picture->pixelFormat() != kPixelFormatV210) {
        v210 = v210Converter_.convert(picture.get());
        // A failed v210 conversion yields an empty result, unlike a fit that yields nothing, which
        // falls back to the picture as it came in, in its own pixel format.
        if (!v210) return {};
    }
    RetainedPixelBuffer fitted = producerConverter_.convert(v210);
    return fitted ? fitted : picture;
}

}  // namespace orvelo::engine
