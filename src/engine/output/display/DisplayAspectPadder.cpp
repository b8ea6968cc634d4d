/*
 * Compares the shape a picture has on screen with the screen's own and, where they differ, copies
 * the picture into the middle of a black canvas close to the screen's shape. copyPadded lets
 * planLayout decide from the frame alone, then takes padMutex_, has ensurePool match the pool to
 * the layout and writes the canvas row by row. Its empty result covers pictures that fit, pictures
 * that cannot be padded and a pool with no buffer to give alike. A rebuilt pool raises
 * layoutChanged_, which takeLayoutChange reports once and dropping the pool clears.
 */
#include "engine/output/display/DisplayAspectPadder.h"

#include <cmath>
#include <cstring>
#include <numeric>

#include "engine/base/EngineSettings.h"
#include "engine/base/FourCC.h"

namespace orvelo::engine {

namespace {

constexpr uint8_t kV210BlackGroup[16] = {0x00, 0x02, 0x01, 0x20, 0x40, 0x00, 0x08, 0x04,
                                         0x00, 0x02, 0x01, 0x20, 0x40, 0x00, 0x08, 0x04};
constexpr uint8_t kBgraBlackPixel[4] = {0x00, 0x00, 0x00, 0xFF};
constexpr uint32_t kLumaBlack = 64;
constexpr uint32_t kChromaBlack = 512;
// Pixel aspects beyond these ratios are taken for damaged metadata and read as square.
constexpr double kMinPixelAspect = 0.2;
constexpr double kMaxPixelAspect = 5.0;
// Display aspects this close count as the same: no bars for a rounding difference.
constexpr double kFitTolerance = 0.004;
// Keeps the aspect terms small enough for 64-bit size products.
constexpr int64_t kMaxAspectTerm = 1000000;

struct PixelAspect {
    int64_t horizontal = 1;
    int64_t vertical = 1;
};

// Only the ratio takes part in the layout, so it is reduced to its lowest terms.
PixelAspect readPixelAspect(const PixelBuffer& frame) {
    const int64_t horizontal = frame.attachments().pixelAspectHorizontal;
    const int64_t vertical = frame.attachments().pixelAspectVertical;
    // Zero or negative terms give 1:1, which also keeps the division below away from zero.
    if (horizontal <= 0 || vertical <= 0) return {};
    const double ratio = double(horizontal) / double(vertical);
    if (ratio <= kMinPixelAspect || ratio >= kMaxPixelAspect) return {};
    const int64_t divisor = std::gcd(horizontal, vertical);
    PixelAspect aspect{horizontal / divisor, vertical / divisor};
    // Terms still too large after the reduction become thousandths: 1500001:1000001 turns into
    // 1500:1000. The ratio limits above keep the horizontal term between 200 and 5000 here.
    if (aspect.horizontal > kMaxAspectTerm || aspect.vertical > kMaxAspectTerm) {
        aspect.horizontal = std::llround(ratio * 1000);
        aspect.vertical = 1000;
    }
    return aspect;
}

bool hasCroppedCleanAperture(const PixelBuffer& frame) {
    const CleanAperture& aperture = frame.attachments().cleanAperture;
    // A zero width means no aperture is set, while a zero height alone stands for the full frame
    // height. Differences of up to half a pixel do not count as a crop.
    if (aperture.width == 0) return false;
    const double height = aperture.height == 0 ? frame.height() : aperture.height;
    return std::abs(aperture.width - frame.width()) > 0.5 || std::abs(height - frame.height()) > 0.5;
}

bool isV210(uint32_t format) { return format == kPixelFormatV210; }

// The bytes that hold `pixels` pixels: whole 16-byte groups of six for v210.
size_t rowBytesFor(uint32_t format, int64_t pixels) {
    // For 1280 pixels this gives 214 groups or 3424 bytes in v210, and 5120 bytes in BGRA.
    return isV210(format) ? size_t(pixels + 5) / 6 * 16 : size_t(pixels) * 4;
}

// `count` must be a multiple of the pattern's size, or the last copy runs past the end; sizes from
// rowBytesFor and their differences are. A count of 0 writes nothing, as for a missing side bar.
void paintBlack(uint32_t format, uint8_t* bytes, size_t count) {
    const uint8_t* pattern = isV210(format) ? kV210BlackGroup : kBgraBlackPixel;
    const size_t patternBytes = isV210(format) ? sizeof kV210BlackGroup : sizeof kBgraBlackPixel;
    for (size_t offset = 0; offset < count; offset += patternBytes) std::memcpy(bytes + offset, pattern, patternBytes);
}

// Replaces one 10-bit sample and leaves the other two in its 32-bit word alone. `value` is not
// masked, so anything above 1023 would spill into the bits beside it.
void setSample(uint8_t* group, int word, int shift, uint32_t value) {
    uint32_t packed;
    std::memcpy(&packed, group + word * 4, sizeof packed);
    packed = (packed & ~(0x3FFu << shift)) | (value << shift);
    std::memcpy(group + word * 4, &packed, sizeof packed);
}

}  // namespace

void blackenTail(uint8_t* group, int32_t pictureSamples) {
    struct Position {
        int word;
        int shift;
    };
    static constexpr Position kLuma[6] = {{0, 10}, {1, 0}, {1, 20}, {2, 10}, {3, 0}, {3, 20}};
    static constexpr Position kCb[3] = {{0, 0}, {1, 10}, {2, 20}};
    static constexpr Position kCr[3] = {{0, 20}, {2, 0}, {3, 10}};
    if (pictureSamples < 1 || pictureSamples > 5) return;
    for (int sample = pictureSamples; sample < 6; ++sample)
        setSample(group, kLuma[sample].word, kLuma[sample].shift, kLumaBlack);
    if (pictureSamples == 5) return;
    // Two neighbouring pixels share a chroma pair, so a pair with one picture pixel keeps its
    // colour. With 3 picture samples, luma 3 to 5 go black but only chroma pair 2 does, because
    // pair 1 still serves pixel 2.
    for (int pair = (pictureSamples + 1) / 2; pair < 3; ++pair) {
        setSample(group, kCb[pair].word, kCb[pair].shift, kChromaBlack);
        setSample(group, kCr[pair].word, kCr[pair].shift, kChromaBlack);
    }
}

bool DisplayAspectPadder::paddingEnabledInSettings() {
    // An absent setting reads as false, so padding is on by default.
    return !engineSettings()->readBool(kExtDisplayNoAspectPadKey).value_or(false);
}

DisplayAspectPadder::Plan DisplayAspectPadder::planLayout(const PixelBuffer& frame, int32_t targetWidth,
                                                          int32_t targetHeight, Layout& layout) {
    const uint32_t format = frame.pixelFormat();
    if (format != kPixelFormatV210 && format != kPixelFormatBGRA) return Plan::ShowAsIs;
    const int64_t width = frame.width();
    const int64_t height = frame.height();
    if (width < kMinFrameDimension || width > kMaxDimension || height < kMinFrameDimension || height > kMaxDimension)
        return Plan::ShowAsIs;

    const PixelAspect aspect = readPixelAspect(frame);
    // The two display aspects cross-multiplied, so the bar sizes come from whole numbers: the
    // terms are equal when the shapes match, and the frame's is larger when it is wider than the
    // screen. The limits on sizes and aspect terms keep both within 64 bits.
    const int64_t frameTerm = int64_t(targetHeight) * width * aspect.horizontal;
    const int64_t targetTerm = int64_t(targetWidth) * height * aspect.vertical;
    if (std::abs(double(frameTerm) / double(targetTerm) - 1.0) < kFitTolerance) return Plan::Fits;
    // Checked only after the fit test, so a cropped frame that fits still counts as Fits and lets
    // the caller drop the pool.
    if (hasCroppedCleanAperture(frame)) return Plan::ShowAsIs;

    layout = Layout{format, int32_t(width), int32_t(height), 0, 0};
    if (targetTerm < frameTerm) {
        // Height missing at the frame's full width, halved and rounded down. A square-pixel
        // 1920x1080 frame on a 1920x1200 screen gives (2304000 - 2073600) / 3840 = 60 rows a side.
        const int64_t rows = (frameTerm - targetTerm) / (2 * int64_t(targetWidth) * aspect.vertical);
        if (rows < 1 || height + 2 * rows > kMaxDimension) return Plan::ShowAsIs;
        layout.topBar = int32_t(rows);
        layout.canvasHeight = int32_t(height + 2 * rows);
    } else {
        // Whole v210 groups and even BGRA widths in each bar.
        const int64_t unit = isV210(format) ? 6 : 2;
        // Dividing by the unit before multiplying it back rounds down to whole units. A
        // square-pixel 1280x1080 frame on a 1920x1080 screen gets 320 columns a side in BGRA, but
        // 53 groups or 318 columns in v210.
        const int64_t columns =
            (targetTerm - frameTerm) / (2 * int64_t(targetHeight) * unit * aspect.horizontal) * unit;
        if (columns < 1 || width + 2 * columns > kMaxDimension) return Plan::ShowAsIs;
        layout.leftBar = int32_t(columns);
        layout.canvasWidth = int32_t(width + 2 * columns);
    }
    if (rowBytesFor(format, layout.canvasWidth) * uint64_t(layout.canvasHeight) > kMaxCanvasBytes)
        return Plan::ShowAsIs;
    return Plan::Pad;
}

void DisplayAspectPadder::ensurePool(const Layout& layout, const PixelBuffer& frame) {
    // The source size is part of the match, so a new picture size rebuilds the pool and is
    // reported even when the canvas stays the same.
    if (pool_ && poolFormat_ == layout.format && canvasWidth_ == uint64_t(layout.canvasWidth) &&
        canvasHeight_ == uint64_t(layout.canvasHeight) && sourceWidth_ == uint64_t(frame.width()) &&
        sourceHeight_ == uint64_t(frame.height()))
        return;
    pool_ = std::make_unique<PixelBufferPool>(layout.format, layout.canvasWidth, layout.canvasHeight);
    poolFormat_ = layout.format;
    canvasWidth_ = uint64_t(layout.canvasWidth);
    canvasHeight_ = uint64_t(layout.canvasHeight);
    sourceWidth_ = uint64_t(frame.width());
    sourceHeight_ = uint64_t(frame.height());
    layoutChanged_ = true;
}

RetainedPixelBuffer DisplayAspectPadder::copyPadded(const PixelBuffer* frame, int32_t targetWidth,
                                                    int32_t targetHeight) {
    if (frame == nullptr || targetWidth <= 0 || targetHeight <= 0 || targetWidth > kMaxTargetDimension ||
        targetHeight > kMaxTargetDimension)
        return {};
    Layout layout;
    const Plan plan = planLayout(*frame, targetWidth, targetHeight, layout);
    std::lock_guard lock(padMutex_);
    // Only a fitting frame drops the pool; one shown as it is for another reason leaves it for
    // later frames. The lock is already held, so dropPool() would lock the mutex twice.
    if (plan == Plan::Fits) dropPoolLocked();
    if (plan != Plan::Pad) return {};

    ensurePool(layout, *frame);
    RetainedPixelBuffer canvas = pool_->acquire();
    if (!canvas) return {};
    const uint32_t format = layout.format;
    const size_t pictureBytes = rowBytesFor(format, frame->width());
    const size_t canvasBytes = rowBytesFor(format, layout.canvasWidth);
    const size_t leftBytes = rowBytesFor(format, layout.leftBar);
    // The last test also keeps the right bar's unsigned byte count below from wrapping round.
    if (frame->data() == nullptr || canvas->data() == nullptr || frame->bytesPerRow() < pictureBytes ||
        canvas->bytesPerRow() < canvasBytes || canvasBytes < leftBytes + pictureBytes)
        return {};

    const int32_t pictureSamplesInLastGroup = isV210(format) ? frame->width() % 6 : 0;
    // Row 0 serves as the black template for the other bar rows, so they must be copied before the
    // picture loop, which overwrites row 0 when there is no top bar.
    paintBlack(format, canvas->row(0), canvasBytes);
    for (int32_t line = 1; line < layout.canvasHeight; ++line) {
        const bool barRow = line < layout.topBar || line >= layout.topBar + frame->height();
        if (barRow) std::memcpy(canvas->row(line), canvas->row(0), canvasBytes);
    }
    for (int32_t line = 0; line < frame->height(); ++line) {
        uint8_t* row = canvas->row(layout.topBar + line);
        // In v210 the left bar is a whole number of groups, so the picture can be copied without
        // shifting its samples. For 1280 pixels on a 1916-pixel canvas the row is 848 bytes of
        // bar, 3424 of picture and 848 of bar.
        paintBlack(format, row, leftBytes);
        std::memcpy(row + leftBytes, frame->row(line), pictureBytes);
        // A v210 width that is no multiple of 6 leaves unused samples in the picture's last group,
        // which would show as a stripe beside the bar: 1280 pixels use only 2 of its 6.
        if (pictureSamplesInLastGroup != 0) blackenTail(row + leftBytes + pictureBytes - 16, pictureSamplesInLastGroup);
        paintBlack(format, row + leftBytes + pictureBytes, canvasBytes - leftBytes - pictureBytes);
    }

    PixelBufferAttachments attachments = frame->attachments();
    // The aperture described the source's size, not the canvas's; the other attachments, pixel
    // aspect included, carry over.
    attachments.cleanAperture = {};
    canvas->setAttachments(attachments);
    return canvas;
}

bool DisplayAspectPadder::takeLayoutChange(uint64_t* canvasWidth, uint64_t* canvasHeight) {
    std::lock_guard lock(padMutex_);
    if (!layoutChanged_) return false;
    layoutChanged_ = false;
    if (canvasWidth != nullptr) *canvasWidth = canvasWidth_;
    if (canvasHeight != nullptr) *canvasHeight = canvasHeight_;
    return true;
}

void DisplayAspectPadder::dropPool() {
    std::lock_guard lock(padMutex_);
    dropPoolLocked();
}

// padMutex_ must be held. Clearing the flag keeps takeLayoutChange from reporting a canvas that is
// gone.
void DisplayAspectPadder::dropPoolLocked() {
    pool_.reset();
    poolFormat_ = 0;
    canvasWidth_ = canvasHeight_ = sourceWidth_ = sourceHeight_ = 0;
    layoutChanged_ = false;
}

}  // namespace orvelo::engine
