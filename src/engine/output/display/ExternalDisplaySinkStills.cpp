// The external display's idle and hold pictures: a still over the video, shown once per
// change of what it shows.

#include <utility>

#include "engine/output/IdleImageFit.h"
#include "engine/output/OrveloLogo.h"
#include "engine/output/RgbaBitmap.h"
#include "engine/output/display/ExternalDisplaySink.h"
#include "engine/player_api.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// The still's raster when the screen's size is not known.
constexpr int32_t kFallbackStillWidth = 1920;
constexpr int32_t kFallbackStillHeight = 1080;

// The bitmap helpers draw R, G, B, A; the display takes B, G, R, A.
void swapRedAndBlue(const RgbaBitmap& bitmap) {
    // The inner loop covers width pixels of four bytes and no more, so padding at the end of a row
    // stays untouched. Green and alpha keep their places.
    for (int32_t y = 0; y < bitmap.height; ++y) {
        uint8_t* pixel = bitmap.row(y);
        for (int32_t x = 0; x < bitmap.width; ++x, pixel += 4) std::swap(pixel[0], pixel[2]);
    }
}

}  // namespace

// The text is dropped. A new kind shows at the next writeIdleFrame(), once stillIdentity() gives
// another string.
void ExternalDisplaySink::setIdleContent(DeviceIdleKind kind, const std::string&) {
    std::lock_guard lock(stateMutex_);
    idleKind_ = kind;
}

void ExternalDisplaySink::setIdleImagePath(const std::string& path) {
    std::lock_guard lock(stateMutex_);
    idleImagePath_ = path;
}

void ExternalDisplaySink::setHoldImage(const std::string& path) {
    std::lock_guard lock(stateMutex_);
    holdImagePath_ = path;
}

void ExternalDisplaySink::clearHoldImage() {
    std::lock_guard lock(stateMutex_);
    // An empty path means no hold image, so stillIdentity() and renderStill() go back to the idle
    // settings.
    holdImagePath_.clear();
}

std::string ExternalDisplaySink::stillIdentity() const {
    std::lock_guard lock(stateMutex_);
    // A hold image wins over every idle kind. The prefix keeps one path apart in its two roles:
    // a.png gives "hold:a.png" or "idle:image:a.png", so going from one to the other counts as a
    // change.
    if (!holdImagePath_.empty()) return "hold:" + holdImagePath_;
    switch (idleKind_) {
    case DeviceIdleKind::Image: return "idle:image:" + idleImagePath_;
    case DeviceIdleKind::Text: return "idle:logo";
    case DeviceIdleKind::Black: return "idle:black";
    }
    return {};
}

RetainedPixelBuffer ExternalDisplaySink::renderStill() const {
    std::string path;
    DeviceIdleKind kind;
    {
        // Path and kind are copied under one lock so that they match; the drawing then runs
        // without it and does not hold up the setters.
        std::lock_guard lock(stateMutex_);
        path = holdImagePath_.empty() ? idleImagePath_ : holdImagePath_;
        kind = holdImagePath_.empty() ? idleKind_ : DeviceIdleKind::Image;
    }
    // An image kind without a path ends like black, with an empty result.
    if (kind == DeviceIdleKind::Black || (kind == DeviceIdleKind::Image && path.empty())) return {};

    int32_t width = nativeWidth_.load();
    int32_t height = nativeHeight_.load();
    // One unknown side replaces both: 1280 by 0 becomes 1920 by 1080, not 1280 by 1080.
    if (width < 1 || height < 1) {
        width = kFallbackStillWidth;
        height = kFallbackStillHeight;
    }
    RetainedPixelBuffer still = RetainedPixelBuffer::adopt(PixelBuffer::create(PIXEL_FORMAT_BGRA, width, height));
    if (!still) return {};
    const RgbaBitmap bitmap{still->data(), still->bytesPerRow(), width, height};
    if (kind == DeviceIdleKind::Text) {
        drawOrveloLogoCentered(bitmap);
    } else if (!drawIdleImageFitted(path, bitmap)) {
        return {};
    }
    // This must come after the drawing, since both helpers write red first into a buffer created
    // as BGRA.
    swapRedAndBlue(bitmap);
    return still;
}

bool ExternalDisplaySink::writeIdleFrame() {
    if (!ready_.load()) return false;
    const std::string identity = stillIdentity();
    {
        std::lock_guard lock(stillMutex_);
        // The new identity is recorded in the same locked step as the comparison, so of two
        // callers with the same still only one goes on to draw it.
        if (identity == shownStill_) return true;
        shownStill_ = identity;
    }
    log::line("EXT-DISPLAY", "idle/still -> " + identity);
    // The next video frame must start a fresh grid, not continue slots laid out before the still.
    grid_.reanchor();
    display_->showStill(renderStill());
    return true;
}

}  // namespace orvelo::engine
