#pragma once

// The external display's window fits each picture by its stored pixel size and ignores a
// non-square pixel aspect. The padder makes up for that: a picture whose display aspect
// (its size corrected by its pixel aspect) differs from the screen's comes back as a copy
// with black bars above and below or left and right, so that a plain fit shows it with
// the right geometry. Pictures that fit, pictures with a cropped clean aperture and
// pictures that are neither v210 nor BGRA are left to be shown as they are.
//
// One per external display sink, called by its emit thread; every field is guarded by
// padMutex_, held for the whole copy.

#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/base/PixelBuffer.h"
#include "engine/base/PixelBufferPool.h"

namespace orvelo::engine {

// The user-defaults switch that turns padding off for the external display.
inline constexpr const char* kExtDisplayNoAspectPadKey = "ExtDisplayNoAspectPad";

class DisplayAspectPadder {
public:
    // Frames and canvases beyond this many pixels either way are never padded.
    static constexpr int32_t kMaxDimension = 16384;
    static constexpr int32_t kMinFrameDimension = 16;
    // No screen is larger; bounds the size arithmetic.
    static constexpr int32_t kMaxTargetDimension = 65536;
    // A canvas larger than this many bytes is never made.
    static constexpr uint64_t kMaxCanvasBytes = 0x6000000;

    DisplayAspectPadder() = default;
    DisplayAspectPadder(const DisplayAspectPadder&) = delete;
    DisplayAspectPadder& operator=(const DisplayAspectPadder&) = delete;

    // Whether the settings let the external display pad ("ExtDisplayNoAspectPad" not set);
    // the sink reads it once as it starts.
    static bool paddingEnabledInSettings();

    // A padded copy of `frame` for a display of targetWidth x targetHeight pixels, from a
    // pool kept for the frame's size and format; empty when the frame is to be shown as it
    // is. A frame that fits drops the pool.
    RetainedPixelBuffer copyPadded(const PixelBuffer* frame, int32_t targetWidth, int32_t targetHeight);

    // True once after each pool rebuild, with the new canvas size (either pointer may be null).
    bool takeLayoutChange(uint64_t* canvasWidth, uint64_t* canvasHeight);

    // Releases the pool and forgets its sizes and any unreported layout change.
    void dropPool();

private:
    enum class Plan { Fits, Pad, ShowAsIs };
    struct Layout {
        uint32_t format = 0;
        int32_t canvasWidth = 0;
        int32_t canvasHeight = 0;
        int32_t leftBar = 0;
        int32_t topBar = 0;
    };

    // Fits: the frame's display aspect is the target's; ShowAsIs: it is not but cannot or
    // need not be padded; Pad: `layout` holds the canvas and its bars.
    static Plan planLayout(const PixelBuffer& frame, int32_t targetWidth, int32_t targetHeight, Layout& layout);
    void ensurePool(const Layout& layout, const PixelBuffer& frame);
    void dropPoolLocked();

    std::mutex padMutex_;
    std::unique_ptr<PixelBufferPool> pool_;
    uint32_t poolFormat_ = 0;
    uint64_t canvasWidth_ = 0;
    uint64_t canvasHeight_ = 0;
    uint64_t sourceWidth_ = 0;
    uint64_t sourceHeight_ = 0;
    bool layoutChanged_ = false;
};

// Sets the samples of a v210 group from sample `pictureSamples` (1 to 5) on to black:
// the luma beyond the picture and the chroma pairs that no picture pixel uses.
void blackenTail(uint8_t* group, int32_t pictureSamples);

}  // namespace orvelo::engine
