/*
 * Works out one frame's fade level, publishes it, then blends the picture toward black, converting
 * it first if needed. Publishing comes before the picture work, so the level stands even when that
 * work returns empty.
 */
#include "engine/picture/FadeStage.h"

#include <atomic>

#include "engine/base/FourCC.h"
#include "engine/picture/V210Converter.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

// Said once per process: every frame of such a clip would repeat it.
void noteKeyingClipOnce() {
    static std::atomic<bool> said{false};
    // The exchange lets exactly one caller see false, even when several threads arrive together.
    if (!said.exchange(true)) log::line("FTB", "keying clip \u2014 video fade skipped (audio fades)");
}

}  // namespace

RetainedPixelBuffer FadeStage::apply(PixelBuffer& picture, int64_t frame, const FadeRange& range, bool keyFill) {
    settings_.publishFadeLevel(1.0F);
    const double fadeIn = settings_.fadeInSeconds();
    const double fadeOut = settings_.fadeOutSeconds();
    if ((fadeIn <= 0 && fadeOut <= 0) || !(range.frameRate > 0)) return {};
    const float level = fadeLevelAt(frame, range, fadeIn, fadeOut);
    if (level >= kUnfadedLevel) return {};
    settings_.publishFadeLevel(level);

    // Tested before `keyFill`, so a v210 picture is faded even when that flag is set.
    if (picture.pixelFormat() == kPixelFormatV210) {
        return fadeToBlack_.fadeV210TowardBlack(picture, level);
    }
    if (keyFill) {
        noteKeyingClipOnce();
        return {};
    }
    RetainedPixelBuffer converted = converter_.convert(&picture);
    if (!converted) return {};
    return fadeToBlack_.fadeV210TowardBlack(*converted, level);
}

}  // namespace orvelo::engine
