/*
 * Derives a synthetic clip's length and fills in the VideoFileInfo shown for it. Neither function
 * keeps state, so a result depends only on the arguments, apart from the fresh id in each
 * description.
 */
#include "engine/playback/SynthClipInfo.h"

#include <algorithm>
#include <cctype>

namespace orvelo::engine {

namespace {

// A still without audio and without a duration of its own.
constexpr double kDefaultStillSeconds = 10.0;

std::string upperCase(std::string text) {
    // The unsigned char parameter matters: std::toupper is undefined for a negative char, which a
    // non-ASCII byte may be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

}  // namespace

double synthClipSeconds(const std::optional<AudioFileProbe>& audio, double stillDuration) {
    // A probe with a duration of 0 counts as no length, so such audio with a still of 5 seconds
    // gives 5.
    return audio && audio->duration > 0 ? audio->duration : stillDuration > 0 ? stillDuration : kDefaultStillSeconds;
}

VideoFileInfo describeSynthClip(const std::string& key, const std::string& imagePath, int32_t imageWidth,
                                int32_t imageHeight, const std::optional<AudioFileProbe>& audio, double rate,
                                int64_t totalFrames, double duration, const VideoFormatSpec& raster, bool live) {
    VideoFileInfo info;
    info.filename = key;
    const std::string extension = upperCase(lowercaseExt(key));
    info.format = (imagePath.empty() ? "Audio " : "Still ") + extension;
    info.containerFormat = extension;
    info.width = imageWidth;
    info.height = imageHeight;
    info.pixelFormat = imagePath.empty() ? "" : "RGB";
    // Overwrites what the key and image gave above, so a page reports the output raster as its
    // size.
    if (live) {
        info.format = "Web Page";
        info.containerFormat = "Web";
        info.width = raster.width;
        info.height = raster.height;
        info.pixelFormat = "RGB";
    }
    info.frameRate = rate;
    info.totalFrames = totalFrames;
    info.duration = duration;
    info.hasAudio = audio.has_value();
    info.audioChannels = audio ? audio->channels : 0;
    info.audioSampleRate = audio ? audio->sampleRate : 0;
    // Describing the same clip twice gives two different ids.
    info.fileInfoVersion = generateUUID();
    return info;
}

}  // namespace orvelo::engine
