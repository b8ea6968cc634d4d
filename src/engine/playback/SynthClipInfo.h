#pragma once

// What a synthetic clip (a still image, an audio-only file or a live page) is told to be:
// its length and the information the application shows for it, the same whether it is
// loaded as the current clip or pre-rolled as the next one.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/media/MediaProbe.h"
#include "engine/media/VideoFileInfo.h"
#include "engine/output/IVideoOutputSink.h"

namespace orvelo::engine {

// The synthetic clips' output raster and rate until a clip sets its own.
inline constexpr int32_t kSynthDefaultWidth = 1920;
inline constexpr int32_t kSynthDefaultHeight = 1080;
inline constexpr double kSynthDefaultFps = 30.0;

// The audio's length when it has one, else `stillDuration` when above 0, else ten seconds.
double synthClipSeconds(const std::optional<AudioFileProbe>& audio, double stillDuration);

// The clip's information as the application shows it; `audio` is the audio that plays with it.
VideoFileInfo describeSynthClip(const std::string& key, const std::string& imagePath, int32_t imageWidth,
                                int32_t imageHeight, const std::optional<AudioFileProbe>& audio, double rate,
                                int64_t totalFrames, double duration, const VideoFormatSpec& raster, bool live);

}  // namespace orvelo::engine
